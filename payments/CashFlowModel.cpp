#include "CashFlowModel.h"

#include "SqlQuery.h"
#include "StoredTime.h"
#include "TimeSource.h"
#include "WholeResult.h"

#include <QDebug>
#include <QSqlError>

CashFlowModel::CashFlowModel(QObject *parent)
    : QSqlQueryModel(parent)
    , m_query(sqlQuery())
{
    m_query.prepare(statement());
}

QString CashFlowModel::statement()
{
    // A deposit or withdrawal counts once its device or service registered
    // it. A fiscal printer leaves no code: its confirmation gives the
    // document its fiscal id, as the e-fiscal services do besides their
    // code (rows stored with a code alone count as well). A refused one is
    // kept "deleted", one under way "open" with its mark in fiscal_pending:
    // neither is closed, and a mark keeps even a closed one out until it is
    // settled.
    const QString registered = QStringLiteral(
        "AND (f.code is not null OR COALESCE(d.fiscal_id, 0) <> 0) "
        "AND NOT EXISTS (select 1 from fiscal_pending fp where fp.document_id = d.id) ");
    // Only the newest deposit counts: a corrected deposit replaces the
    // earlier one of the day rather than adding to it.
    return QStringLiteral(
        "select * from( select 'Uplata' as Naziv, f.amount as Iznos from document d "
        "left join fiscal f on f.document_id = d.id left JOIN document_type dt ON dt.id = d.type_id "
        "where 1 = 1 AND (d.issue_date >= :minDate or :minDate IS NULL) AND (d.issue_date < :maxDate or :maxDate IS NULL) "
        "AND ((d.supplier_id = :homeId) OR ((:homeId=0)) ) AND (dt.fiscal = 1) AND d.status = 'ok' ")
        + registered
        + QStringLiteral(
            "order by f.id desc limit 1) uplata "
            "union all select * from (SELECT case when p.price >= 0 then 'Prodaja' else 'Povrati' end as Naziv, "
            "SUM(p.price) as Iznos FROM payment p INNER JOIN document d ON d.id = p.document_id "
            "INNER JOIN payment_type pt ON pt.id = p.payment_type_id INNER JOIN document_type dt ON dt.id = d.type_id "
            "where 1 = 1 AND (d.issue_date >= :minDate or :minDate IS NULL) AND (d.issue_date < :maxDate or :maxDate IS NULL) "
            "AND ((d.supplier_id = :homeId) OR ((:homeId=0)) ) AND (dt.fiscal =3) AND (pt.fiscal_id = 0) "
            "AND d.status = 'ok' GROUP BY case when p.price >= 0 then 'Prodaja' else 'Povrati' end) promet "
            "union all select * from ( select 'Isplate' as Naziv, sum(-f.amount) as Iznos from document d "
            "left join fiscal f on f.document_id = d.id left JOIN document_type dt ON dt.id = d.type_id "
            "where 1 = 1 AND (d.issue_date >= :minDate or :minDate IS NULL) AND (d.issue_date < :maxDate or :maxDate IS NULL) "
            "AND ((d.supplier_id = :homeId) OR ((:homeId=0)) ) AND (dt.fiscal = 2) AND d.status = 'ok' ")
        + registered + QStringLiteral(") isplata");
}

void CashFlowModel::load(QDateTime start, QDateTime stop, int homeId)
{
    if (!stop.isValid())
        stop = TimeSource::now();
    m_query.bindValue(QStringLiteral(":minDate"), StoredTime::bound(m_query.driver(), start));
    m_query.bindValue(QStringLiteral(":maxDate"), StoredTime::bound(m_query.driver(), stop));
    m_query.bindValue(QStringLiteral(":homeId"), homeId);
    if (!execQuery(m_query))
        qWarning() << "Greska pretrage toka gotivine za period" << m_query.lastError().text()
                   << m_query.lastQuery();
    setQuery(m_query);
    readWholeResult(this);
}
