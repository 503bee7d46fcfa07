#include "FiscalPending.h"

#include "SqlQuery.h"
#include "StatementCache.h"
#include "StoredTime.h"
#include "TimeSource.h"

#include <QSqlError>
#include <QSysInfo>
#include <QVariant>

namespace {
// The column keeps a number: the statuses a marked row can have.
const char *const markedStatuses[] = {"open", "ok", "deleted"};
}

QString FiscalPending::Mark::storedStatus() const
{
    if (later < 0 || later > 2)
        return QString();
    return QLatin1String(markedStatuses[later]);
}

int FiscalPending::statusCode(const QString &storedStatus)
{
    // A status without a code of its own is written as closed: the result
    // then finds the row changed and is told, never written over it.
    for (int code = 0; code < 3; ++code) {
        if (storedStatus == QLatin1String(markedStatuses[code]))
            return code;
    }
    return 1;
}

bool FiscalPending::insert(const QSqlDatabase &db, int documentId, const QString &reference,
                           const QString &storedStatus, QString *error)
{
    const int later = statusCode(storedStatus);
    // The column `till` names the computer the receipt was started on, for
    // whoever reads the table; nothing chooses rows by it.
    return StatementCache::executed(db,
               QStringLiteral("INSERT INTO fiscal_pending (document_id, till, started_at, reference, later) VALUES (?, ?, ?, ?, ?)"),
               {documentId, QSysInfo::machineHostName().left(64), StoredTime::bound(db, TimeSource::now()),
                reference.isEmpty() ? QVariant(QVariant::String) : QVariant(reference), later},
               error)
           != nullptr;
}

bool FiscalPending::remove(const QSqlDatabase &db, int documentId, bool *found, QString *error)
{
    const auto query = StatementCache::executed(db, QStringLiteral("DELETE FROM fiscal_pending WHERE document_id = ?"), {documentId}, error);
    if (!query)
        return false;
    *found = query->numRowsAffected() > 0;
    return true;
}

bool FiscalPending::exists(const QSqlDatabase &db, int documentId, bool *found, QString *error)
{
    const auto query = StatementCache::executed(db, QStringLiteral("SELECT document_id FROM fiscal_pending WHERE document_id = ?"),
                           {documentId}, error);
    if (!query)
        return false;
    *found = query->next();
    // The cached statement keeps no snapshot.
    query->finish();
    return true;
}

bool FiscalPending::all(const QSqlDatabase &db, QList<Mark> *marks, QString *error)
{
    const auto query = StatementCache::executed(db,
                           QStringLiteral("SELECT document_id, started_at, reference, later FROM fiscal_pending "
                                          "ORDER BY started_at, document_id"),
                           {}, error);
    if (!query)
        return false;
    marks->clear();
    while (query->next()) {
        Mark mark;
        mark.documentId = query->value(0).toInt();
        mark.startedAt = StoredTime::read(db.driverName(), query->value(1));
        mark.reference = query->value(2).toString();
        mark.later = query->value(3).isNull() ? -1 : query->value(3).toInt();
        marks->append(mark);
    }
    return true;
}
