/*
 * Builds a half-open range as SQL text plus its bindings, so a document at midnight belongs only
 * to the later of two adjoining periods.
 */
#include "PeriodCondition.h"

QString PeriodCondition::of(const QVariant &start, const QVariant &end, PagedRows::Bindings *values,
                            const QString &startName, const QString &endName)
{
    QString conditions;
    if (!start.isNull()) {
        conditions += QStringLiteral(" AND d.issue_date >= ") + startName;
        values->append({startName, start});
    }
    if (!end.isNull()) {
        conditions += QStringLiteral(" AND d.issue_date < ") + endName;
        values->append({endName, end});
    }
    return conditions;
}
