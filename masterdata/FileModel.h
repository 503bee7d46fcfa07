#pragma once

#include "CachedModel.h"
#include "File.h"

// Every stored file with its content, for look-ups by id (not for views).
class FileModel : public CachedModel<File>
{
    Q_OBJECT

public:
    explicit FileModel(QObject *parent = nullptr);
    ~FileModel() override;

    static FileModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void loadJson(const QJsonArray &array, bool replace);
};
