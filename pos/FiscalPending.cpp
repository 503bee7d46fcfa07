#include "FiscalPending.h"

#include "SqlQuery.h"
#include "StatementCache.h"
#include "StoredTime.h"
#include "TimeSource.h"

#include <QSqlError>
#include <QVariant>

bool FiscalPending::insert(const QSqlDatabase &db, int documentId, const QString &till, const QString &reference,
                           QString *error)
{
    return StatementCache::executed(db,
               QStringLiteral("INSERT INTO fiscal_pending (document_id, till, started_at, reference) VALUES (?, ?, ?, ?)"),
               {documentId, till, StoredTime::bound(db, TimeSource::now()),
                reference.isEmpty() ? QVariant(QVariant::String) : QVariant(reference)},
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

bool FiscalPending::ofTill(const QSqlDatabase &db, const QString &till, QList<Mark> *marks, QString *error)
{
    const auto query = StatementCache::executed(db,
                           QStringLiteral("SELECT document_id, started_at, reference FROM fiscal_pending WHERE till = ? "
                                          "ORDER BY started_at, document_id"),
                           {till}, error);
    if (!query)
        return false;
    marks->clear();
    while (query->next()) {
        Mark mark;
        mark.documentId = query->value(0).toInt();
        mark.startedAt = StoredTime::read(db.driverName(), query->value(1));
        mark.reference = query->value(2).toString();
        marks->append(mark);
    }
    return true;
}
