/*
 * Turns database rows into nested JSON: a parent row becomes an object of its columns, and each
 * configured child table adds an array of its own rows to it. Requests enter through recordToJSON
 * or jsonArrayWhere and end in selectRows, which checks the names and runs the statement. The
 * table and the child list are read at the time of the request, so they must be set before it.
 * Failures are logged and reach the caller as empty arrays.
 */
#include "TableJSON.h"

#include "Record.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TableJSON::TableJSON(QObject *parent)
    : QObject(parent)
{
}

void TableJSON::setTable(QString table)
{
    if (table == m_table)
        return;
    m_table = table;
    emit tableChanged(table);
}

void TableJSON::setChildTables(QString childTables)
{
    if (childTables == m_childTables.join(QLatin1Char(',')))
        return;
    m_childTables = childTables.split(QLatin1Char(','));
    emit childTablesChanged(childTables);
}

QString TableJSON::table()
{
    return m_table;
}

QString TableJSON::childTables()
{
    return m_childTables.join(QLatin1Char(','));
}

QString TableJSON::recordToJSON(int id)
{
    // A lookup by id lets the same number serve as the children's foreign key value. The text is
    // an array even for a single record, and "[]" when no row matches or the select fails.
    const QJsonDocument document(jsonArrayWhere(QStringLiteral("id"), id));
    const QByteArray text = document.toJson(QJsonDocument::Compact);
    qDebug() << objectName() << "Kreiran json dokument: " << text;
    return QString::fromUtf8(text);
}

QJsonArray TableJSON::jsonArrayWhere(QString fieldName, int value)
{
    QJsonArray result;
    // Only the part before a colon names the table: "orders:list" reads from orders, and the
    // reference column becomes orders_id.
    const QString parent = m_table.section(QLatin1Char(':'), 0, 0);
    QJsonArray rows;
    if (!selectRows(parent, fieldName, value, objectName(), &rows))
        return result;
    const QString reference = parent + QLatin1String("_id");
    for (const QJsonValue &row : qAsConst(rows)) {
        QJsonObject object = row.toObject();
        for (const QString &entry : qAsConst(m_childTables)) {
            QJsonArray children;
            // An entry may be "table:key": "items:lines" reads items and stores the array under
            // lines, while a plain "items" serves as both. The result is ignored because a failed
            // select leaves children empty, and the key is inserted all the same.
            selectRows(entry.section(QLatin1Char(':'), 0, 0), reference, value, QString(), &children);
            object.insert(entry.section(QLatin1Char(':'), -1), children);
        }
        result.append(object);
    }
    return result;
}

bool TableJSON::selectRows(const QString &tableName, const QString &fieldName, int value,
                           const QString &logName, QJsonArray *rows)
{
    // Names come from configuration: only known tables and columns reach
    // the statement, quoted by the driver; the value is bound.
    if (Record::columns(tableName).isEmpty()) {
        qCritical() << logName << QStringLiteral("Unknown table \"%1\"").arg(tableName);
        return false;
    }
    if (!Record::hasColumn(tableName, fieldName)) {
        qCritical() << logName << QStringLiteral("Unknown column \"%1\" in table \"%2\"").arg(fieldName, tableName);
        return false;
    }
    QSqlQuery query = sqlQuery();
    const QSqlDriver *driver = query.driver();
    if (!driver) {
        qCritical() << logName << "no database connection";
        return false;
    }
    query.prepare(QStringLiteral("select * from %1 where %2 = ?")
                      .arg(driver->escapeIdentifier(tableName, QSqlDriver::TableName),
                           driver->escapeIdentifier(fieldName, QSqlDriver::FieldName)));
    query.addBindValue(value);
    if (!execQuery(query)) {
        qCritical() << logName << query.lastError().text();
        return false;
    }
    // Rows are appended only from here on, so each false return above leaves the caller's array
    // untouched.
    while (query.next()) {
        const QSqlRecord record = query.record();
        QJsonObject object;
        for (int column = 0; column < record.count(); ++column)
            object.insert(record.fieldName(column), QJsonValue::fromVariant(record.value(column)));
        rows->append(object);
    }
    return true;
}
