#pragma once

#include <QAbstractTableModel>

// Common base of the table models of record types.
class SyncTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SyncTableModel(QObject *parent = nullptr);
};
