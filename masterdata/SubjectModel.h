#pragma once

#include "CachedModel.h"
#include "Subject.h"

// Every subject in memory, indexed by id.
class SubjectModel : public CachedModel<Subject>
{
    Q_OBJECT

public:
    explicit SubjectModel(QObject *parent = nullptr);
    ~SubjectModel() override;

    static SubjectModel *instance();
    // An access client registers its own model while the slot is empty;
    // that one is then not loaded from the database.
    static bool registerInstance(SubjectModel *model);
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Renames a subject (column 1) and saves it at once.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

public slots:
    void loadJson(const QJsonArray &array, bool replace);
};
