#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The durable marks of sales whose fiscalization is under way (table
// "fiscal_pending"): one row per sale, written in the transaction that
// stores the sale before the fiscalizer is asked and removed in the one
// that stores its result. The rows left when the program stopped in
// between are what it settles when it starts again: every row of the
// database, which is one installation and one till.
class FiscalPending
{
public:
    struct Mark
    {
        int documentId = 0;
        QDateTime startedAt;
        QString reference;
        // 0: its completion stored it open with the mark; 1: it was stored
        // closed when it was marked (fiscalized later); 2: it was stored
        // marked deleted then (fiscalized later all the same); -1: a mark
        // an earlier version wrote, which does not say.
        int later = -1;

        // The status the row had when it was marked, which the result's
        // write expects to find; empty when the mark does not say.
        QString storedStatus() const;
    };

    // What the column `later` keeps of a status.
    static int statusCode(const QString &storedStatus);

    // Each answers false with the reason in error when a query fails.
    // storedStatus: the status the sale's row has as it is marked.
    static bool insert(const QSqlDatabase &db, int documentId, const QString &reference, const QString &storedStatus,
                       QString *error);
    // found: whether there was a mark to remove.
    static bool remove(const QSqlDatabase &db, int documentId, bool *found, QString *error);
    static bool exists(const QSqlDatabase &db, int documentId, bool *found, QString *error);
    // Every mark, oldest first.
    static bool all(const QSqlDatabase &db, QList<Mark> *marks, QString *error);
};
