/*
 * Sums sales by tax rate and exemption code with one statement, prepared in the constructor and
 * run again by load with new bounds. The model shows the result of the latest load.
 */
#include "TaxSumModel.h"

#include "SqlQuery.h"
#include "StoredTime.h"
#include "WholeResult.h"

#include <QDebug>

// A line of 2 pieces at 10 with discount 1 and tax_amount 3 adds 20 - 1 = 19 to the base and 3 to
// the tax. The same line with an exemption adds 19 - 3 = 16 and 0, under rate 0.
TaxSumModel::TaxSumModel(QObject *parent)
    : QSqlQueryModel(parent)
    , m_query(sqlQuery())
{
    // Exempt lines keep the full-rate tax in tax_amount; it is no tax of
    // theirs, so it leaves their base and their tax column.
    m_query.prepare(QStringLiteral(
        "select (CASE WHEN di.tax_exempt_id IS NULL then tax.percent ELSE 0 END) as Stopa, te.code as `Oslob. PDV`, "
        "sum(di.quantity*di.price - di.discount - (CASE WHEN di.tax_exempt_id IS NULL THEN 0 ELSE di.tax_amount END)) "
        "as Osnovica, sum( CASE WHEN di.tax_exempt_id IS NULL then tax_amount ELSE 0 END) as Porez from document_item di "
        "left join document d on d.id = di.document_id left join tax on tax.id = di.tax_id left join tax_exempt te on "
        "te.id = di.tax_exempt_id left JOIN document_type dt ON dt.id = d.type_id where 1 = 1 AND (d.issue_date >= "
        ":minDate or :minDate IS NULL) AND (d.issue_date < :maxDate or :maxDate IS NULL)  AND ((d.supplier_id = "
        ":homeId)  OR ((:homeId=0)) )  AND (dt.fiscal = 3) AND d.status = 'ok' group by te.code, (CASE WHEN "
        "di.tax_exempt_id IS NULL then tax.percent ELSE 0 END)"));
}

void TaxSumModel::load(const QDateTime &start, const QDateTime &stop, int homeId)
{
    // The statement names each bound twice, once to compare and once to test for NULL; binding by
    // name serves both places.
    m_query.bindValue(QStringLiteral(":minDate"), StoredTime::bound(m_query.driver(), start));
    m_query.bindValue(QStringLiteral(":maxDate"), StoredTime::bound(m_query.driver(), stop));
    m_query.bindValue(QStringLiteral(":homeId"), homeId);
    if (!execQuery(m_query))
        qWarning() << "Greska pretrage modela poreza za period" << m_query.executedQuery();
    setQuery(m_query);
    readWholeResult(this);
}
