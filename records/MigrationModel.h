#pragma once

#include "Migration.h"
#include "SyncTableTemplate.h"

// The applied database versions, in version order. The table's key is the
// version text, so the rows are kept by version rather than by id.
class MigrationModel : public SyncTableTemplate<Migration>
{
    Q_OBJECT

public:
    explicit MigrationModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row of a version, or null.
    Migration *version(const QString &version) const;

public slots:
    void load();
};
