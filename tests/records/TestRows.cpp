/*
 * Builds test rows from a database query or a JSON array and hands them to the model, which owns
 * and displays them. Both paths gather rows in a map keyed by id first, so the model receives one
 * row per key in ascending id order.
 */
#include "TestRows.h"

#include "Baza.h"

#include <QJsonArray>
#include <QSqlQuery>

QAtomicInt TestItem::live;

TestItemModel::TestItemModel(QObject *parent)
    : SyncTableTemplate<TestItem>(parent)
{
    setObjectName(QStringLiteral("TestItemModel"));
    setIndexedColumns({QStringLiteral("barcode")});
}

int TestItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TestItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const TestItem *row = at(index.row());
    if (!row)
        return QVariant();
    switch (index.column()) {
    case 0: return row->id();
    case 1: return row->name();
    default: return row->value(QStringLiteral("price"));
    }
}

bool TestItemModel::load()
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    // A failed query returns before any current row is touched, so the model keeps its old
    // contents.
    if (!query.exec(QStringLiteral("SELECT * FROM rt_item")))
        return false;
    QMap<int, Record *> byId;
    while (query.next()) {
        auto *row = new TestItem;
        row->fromSqlRecord(query.record());
        byId.insert(row->id(), row);
    }
    beginResetModel();
    QList<Record *> old = rows;
    rowsById = byId;
    rows = byId.values();
    for (Record *row : qAsConst(rows))
        row->addObserver(this);
    endResetModel();
    // Old rows are let go only after the reset ends, when views no longer work from the previous
    // row pointers.
    for (Record *row : qAsConst(old))
        releaseRow(row);
    return true;
}

void TestItemModel::mergeArray(const QJsonArray &array, bool replace)
{
    QMap<int, TestItem *> incoming;
    for (const QJsonValue &v : array) {
        auto *row = new TestItem;
        row->fromJson(v.toObject());
        // The last object with a given id wins: of two with id 7, the first is deleted here. For a
        // new id, value() gives null and delete does nothing.
        delete incoming.value(row->id());
        incoming.insert(row->id(), row);
    }
    mergeRecords(incoming, replace);
}

void *OwnerRecord::qt_metacast(const char *name)
{
    // The cast moves the pointer to the Record base, which is not at the start of the object
    // because QObject comes first.
    if (name && qstrcmp(name, "Record") == 0)
        return static_cast<Record *>(this);
    return QObject::qt_metacast(name);
}
