#pragma once

#include "ShiftUser.h"
#include "SyncTableTemplate.h"

// The users of one shift; each shift owns its own. Never merged from the
// central server: the shift's JSON carries the rows up.
class ShiftUserModel : public SyncTableTemplate<ShiftUser>
{
    Q_OBJECT

public:
    explicit ShiftUserModel(QObject *parent = nullptr);

    void load(int shiftId);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
