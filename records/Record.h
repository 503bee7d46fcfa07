#pragma once

#include "Observable.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

class QSqlQuery;
class SqlCondition;

// One table row: stored column values as last read from or written to the
// table, pending changes on top of them, validation messages and the
// persistence state. Record types only name their table and add typed
// accessors over value()/setValue().
class Record : public Observable
{
public:
    enum State { New = 0, InStep = 1, Changed = 2 };

    Record() = default;
    Record(const Record &other) = default;
    Record &operator=(const Record &other) = default;

    // --- values, pending changes, errors and state
    virtual bool isModified() const;
    virtual ~Record();
    virtual void setStatus(const QString &status);
    virtual int id() const;
    virtual QString name() const;
    virtual int version() const;
    virtual void assign(const Record &other);
    virtual bool differsFrom(const Record &other) const;
    virtual void setValue(const QString &column, const QVariant &value);
    virtual void fromJson(const QJsonObject &object);
    virtual QJsonObject toJson() const;
    // A row as a driver gives it; date-time columns become local time.
    virtual Record *fromSqlRecord(const QSqlRecord &row);
    virtual void dbLoad(int id);
    virtual void dbLoadLast();
    virtual bool dbDelete();
    virtual bool dbInsert(QSqlQuery *prepared = nullptr);
    virtual bool dbUpdate();
    // The update of dbUpdate that holds only while the stored row still
    // has `expected` in `guardColumn` (no column: dbUpdate itself): another
    // till may have moved the row on since it was read. The condition
    // rides in the UPDATE's own WHERE, so the check costs no statement of
    // its own. False when the row moved on or is gone (*movedOn true, the
    // reason in lastError, and *storedNow what the column holds now, or
    // invalid for a row that is gone) or the write failed (*movedOn
    // false). A row with nothing pending still writes the guard column
    // onto itself, so that the check is made.
    bool dbUpdateWhile(const QString &guardColumn, const QVariant &expected, bool *movedOn = nullptr,
                       QVariant *storedNow = nullptr);
    virtual void dbDetach();
    virtual void dbLoadWhere(const QString &condition);
    virtual bool dbSave();
    virtual bool isReadOnly() const { return m_readOnly; }
    virtual bool hasErrors();
    virtual void validate() {}

    QVariant value(const QString &column, const QVariant &defaultValue = QVariant()) const;
    void removeValue(const QString &column);
    bool contains(const QString &column) const { return m_values.contains(column); }
    int count() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    QStringList keys() const { return m_values.keys(); }
    void discardChanges() { m_changes.clear(); }

    void setId(int id);
    void setName(const QString &name);
    void setVersion(int version);
    void setActive(int active);

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }

    void setError(const QString &column, const QVariant &message);
    QVariant error(const QString &column) const { return m_errors.value(column); }
    const QMap<QString, QVariant> &errors() const { return m_errors; }

    QVariant jsonProperty(const QString &key, const QVariant &defaultValue = QVariant());

    QString tableName() const { return m_tableName; }
    void setTableName(const QString &table) { m_tableName = table; }
    QString lastError() const { return m_lastError; }
    void setLastError(const QString &error) { m_lastError = error; }
    const QMap<QString, QVariant> &storedValues() const { return m_values; }
    const QMap<QString, QVariant> &pendingChanges() const { return m_changes; }

    // --- undoing writes in memory: a save whose transaction was rolled
    // back puts its rows back as they were before it wrote them.
    struct Snapshot
    {
        QMap<QString, QVariant> values;
        QMap<QString, QVariant> changes;
        int state = New;
    };
    Snapshot snapshot() const { return Snapshot{m_values, m_changes, m_state}; }
    void restore(const Snapshot &snapshot);

    // --- JSON, comparison and copying
    QByteArray toJsonBytes(QJsonDocument::JsonFormat format = QJsonDocument::Indented) const;
    void fillMissing(const Record &other);

    // --- loading with bound values: the condition holds "?" placeholders
    // that are filled from values, in order. Outside text goes this way.
    void dbLoadWhere(const QString &condition, const QVariantList &values);
    void dbLoadWhere(const SqlCondition &condition);

    // --- writing
    QSqlQuery *prepareInsert() const;
    // The pending columns an insert or update of this row writes, in
    // column-name order.
    QStringList writtenColumns() const;
    // Whether the row writes exactly these columns (in column-name order):
    // the batch insert asks it for every row, so it builds no list.
    bool writesColumns(const QStringList &columns) const;
    // The DELETE of dbDelete without forgetting the row's values, for a
    // batch that may still be rolled back while views show the row.
    bool deleteFromTable();
    // Forgets every stored value and pending change.
    void clearValues();

    // --- schema cache (process-wide)
    static void registerColumnType(const QString &table, const QString &column, int type);
    static void loadTableSchema(const QString &table);
    static void loadSchema();
    static QStringList columns(const QString &table);
    static int columnType(const QString &table, const QString &column);
    static bool hasColumn(const QString &table, const QString &column);
    // The columns of a table that hold date-times (declared DATETIME or
    // TIMESTAMP, or registered as date-times): written and read through
    // StoredTime.
    static QSet<QString> dateTimeColumns(const QString &table);
    static void clearColumnCache();

    // The row as compact JSON with secret columns masked, for log lines.
    QByteArray logText() const;

protected:
    QString m_tableName;
    QString m_lastError;
    int m_state = New;
    bool m_readOnly = false;
    QMap<QString, QVariant> m_values;
    QMap<QString, QVariant> m_changes;
    QMap<QString, QVariant> m_errors;
    QJsonObject m_property;

public:
    // A typed column whose name is Latin-1: JSON members are looked up by
    // it without making a key string per member and row.
    struct LatinColumn
    {
        QString name;
        QByteArray latin1;
        int type = 0;
    };
    // What the cache knows of one table, taken under one lock.
    struct TableSchema
    {
        QStringList columns;
        QSet<QString> columnSet;
        QHash<QString, int> types;
        // The typed columns with Latin-1 names, in column-name order.
        QVector<LatinColumn> latinColumns;
        QSet<QString> dateTimeColumns;
    };

private:
    static TableSchema tableSchema(const QString &table, bool needColumns = true);
    // Column names and JSON keys in Latin-1 take the quick look-up paths.
    static bool isLatin1(const QString &text);
    QStringList writtenColumns(const TableSchema &schema) const;
    // Pending changes become the stored values (after a write).
    void storeChanges();
    // Lets equal pending changes and stored values share one map.
    void shareEqualChanges();
    // fromJson for a row without columns: what setValue makes of each
    // member, done in one go (no record type overrides setValue; one that
    // does must override fromJson too). False when a member needs the
    // general way.
    bool fillEmpty(const QJsonObject &object, const TableSchema &schema);
    // The value an insert or update binds for a column: date-time columns
    // go through StoredTime. A date-time column given something that is no
    // date-time gets the reason in *error instead.
    static QVariant writeValue(const QString &driverName, const QString &column, const QVariant &value,
                               const TableSchema &schema, QString *error);
    // A value that cannot be written: nothing is executed, the row keeps its
    // pending changes.
    bool refuseWrite(const QString &error);

    void loadFirstRow(QSqlQuery &query, bool executed, const QString &what, const QString &statement);
    void reportWriteFailure(const QSqlQuery &query) const;
    void warnWriteFailure(const QString &error) const;
};

QDebug operator<<(QDebug debug, const Record *record);

// Whether debug lines are wanted at all; lines that format whole rows check
// it first so that silenced debug output costs nothing.
bool recordDebugEnabled();

// A QObject that is also a row lists Record in Q_INTERFACES, so that it
// answers qt_metacast("Record"): table models find their owning row so.
Q_DECLARE_INTERFACE(Record, "Record")
