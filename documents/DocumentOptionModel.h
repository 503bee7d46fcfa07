#pragma once

#include "CachedModel.h"
#include "DocumentOption.h"

#include <QJsonArray>

// Every document option; the sales screen and document review offer its
// rows, and a document reads its option's name from it.
class DocumentOptionModel : public CachedModel<DocumentOption>
{
    Q_OBJECT

public:
    explicit DocumentOptionModel(QObject *parent = nullptr);
    ~DocumentOptionModel() override;

    static DocumentOptionModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

public slots:
    void loadJson(QJsonArray array, bool replace);
};
