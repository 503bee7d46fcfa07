#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class QSqlDatabase;

// What kind of value each column of a table holds, read from the types the
// schema declares (SQLite keeps any value in any column, and the MariaDB
// driver turns a word into 0 without a word): rows that come from outside
// (the central server's tables, rows it sends back) are checked against
// them before anything of them is written. Numbers must be numbers, dates
// dates, whole numbers whole; a row's own id is a positive whole number.
// References may be negative: stores are subjects under negative ids.
class ColumnKinds
{
public:
    enum Kind { Text, Whole, Number, Date, DateTime, Time, Bytes };

    // Why `row` cannot be written to `table` ("kolona quantity: ..."),
    // empty when every member that names a column holds a value of its
    // kind. Members that name no column are left to the record.
    static QString problem(const QString &table, const QJsonObject &row);
    // The reason one value is not of `kind` for `column`; empty when it is.
    static QString valueProblem(const QString &column, Kind kind, const QJsonValue &value, bool wide = false);

    // The kind a declared column type ("FLOAT(10, 3)", "datetime") stands for.
    static Kind kindOf(const QString &declaredType);
    // The declared type of every column of a table as the connection's
    // database reports it now (SQLite's declaration, MariaDB's COLUMN_TYPE);
    // empty for a table it does not have.
    static QHash<QString, QString> declaredTypes(const QString &table, const QSqlDatabase &db);
};
