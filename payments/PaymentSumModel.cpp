/*
 * Adds up a period's payments per payment type with one grouped query, prepared once and bound
 * anew on each load.
 */
#include "PaymentSumModel.h"

#include "SqlQuery.h"
#include "StoredTime.h"
#include "WholeResult.h"

#include <QDebug>

PaymentSumModel::PaymentSumModel(QObject *parent)
    : QSqlQueryModel(parent)
    , m_query(sqlQuery())
{
    // Two payments of one type, 10 and 20, on one receipt count as one receipt and 30; a receipt
    // split between two types counts under both.
    m_query.prepare(QStringLiteral(
        "SELECT pt.name As Vrsta, count(DISTINCT d.id) as Racuna ,SUM(p.price) as Ukupno FROM payment p "
        "INNER JOIN document d ON d.id = p.document_id INNER JOIN payment_type pt ON pt.id = p.payment_type_id "
        "INNER JOIN document_type dt ON dt.id = d.type_id where (d.issue_date >= :minDate or :minDate IS NULL) "
        "AND (d.issue_date < :maxDate or :maxDate IS NULL) AND ((d.supplier_id = :homeId) OR ((:homeId=0)) ) "
        "AND (dt.fiscal = 3) AND d.status = 'ok' GROUP BY pt.id, pt.name"));
}

void PaymentSumModel::load(QDateTime start, QDateTime stop, int homeId)
{
    m_query.bindValue(QStringLiteral(":minDate"), StoredTime::bound(m_query.driver(), start));
    m_query.bindValue(QStringLiteral(":maxDate"), StoredTime::bound(m_query.driver(), stop));
    m_query.bindValue(QStringLiteral(":homeId"), homeId);
    if (!execQuery(m_query))
        qWarning() << "Greska pretrage modela sume placanja za period" << m_query.executedQuery();
    // Set after a failure too: the inactive query empties the model, so no rows of an earlier
    // period remain.
    setQuery(m_query);
    readWholeResult(this);
}
