#pragma once

#include "Record.h"
#include "SyncTableTemplate.h"

#include <QAtomicInt>

// A record type of the test table "rt_item" that counts its live objects,
// so tests can see rows being released.
class TestItem : public Record
{
public:
    TestItem() { m_tableName = QStringLiteral("rt_item"); live.ref(); }
    TestItem(const TestItem &other) : Record(other) { live.ref(); }
    ~TestItem() override { live.deref(); }

    static QAtomicInt live;
};

// Rows of "rt_stock", a table without automatic numbering: the ids are the
// central server's.
class TestStock : public TestItem
{
public:
    TestStock() { m_tableName = QStringLiteral("rt_stock"); }
};

// A record type whose validation judges one column.
class CheckedItem : public TestItem
{
public:
    void validate() override
    {
        setError(QStringLiteral("qty"), value(QStringLiteral("qty")).toInt() < 0 ? QVariant(QStringLiteral("negativno"))
                                                                                 : QVariant());
    }
};

class TestItemModel : public SyncTableTemplate<TestItem>
{
    Q_OBJECT

public:
    explicit TestItemModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Reads the whole table in one model reset, as the model classes do.
    bool load();
    // Received rows as the synchronisation hands them over.
    void mergeArray(const QJsonArray &array, bool replace);
};

// A QObject parent that answers as a record, like a document.
class OwnerRecord : public QObject, public Record
{
public:
    bool closed = false;
    bool isReadOnly() const override { return closed; }
    void *qt_metacast(const char *name) override;
};
