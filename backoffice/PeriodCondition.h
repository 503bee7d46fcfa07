#pragma once

#include "PagedRows.h"

#include <QString>
#include <QVariant>

// The conditions of a period on a document's issue date ("d"), with only
// the ends that are given: a condition an end may leave open
// ("issue_date >= :start OR :start IS NULL") keeps SQLite from finding the
// period by the issue date's index, and it reads every document instead.
class PeriodCondition
{
public:
    // " AND d.issue_date >= <start> AND d.issue_date < <end>" for the ends
    // that are not null, their values appended to `values` under the names.
    static QString of(const QVariant &start, const QVariant &end, PagedRows::Bindings *values,
                      const QString &startName, const QString &endName);
};
