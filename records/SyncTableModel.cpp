/*
 * Constructs the non-template base that carries Q_OBJECT, which moc rejects in class templates.
 */
#include "SyncTableModel.h"

SyncTableModel::SyncTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}
