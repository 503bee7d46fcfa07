/*
 * Fills the object from one table row: dbLoad() selects by id and passes the record to
 * fromSqlRecord(), which turns SQL NULL into JSON null. If the query fails or finds nothing, the
 * members stay unchanged.
 */
#include "JsonRecord.h"

#include "Baza.h"

#include <QJsonValue>
#include <QSqlQuery>

void JsonRecord::dbLoad(int id)
{
    QSqlQuery query = sqlQuery(QString(), QSqlDatabase());
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ID = ") + QString::number(id))
        && query.next())
        fromSqlRecord(query.record());
}

void JsonRecord::fromSqlRecord(const QSqlRecord &row)
{
    for (int i = 0; i < row.count(); ++i)
        insert(row.fieldName(i), QJsonValue::fromVariant(row.isNull(i) ? QVariant() : row.value(i)));
}
