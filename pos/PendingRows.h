#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class Shift;

// The shifts and documents a push still has to send, found a batch at a
// time, oldest first: each call reads the rows after those of the last
// batch (by id) with statements of bounded size that are finished before
// it returns. A year of sales is never read at once, and nothing stays
// open on the push's connection while the server is asked: on SQLite a
// statement left active would hold its read snapshot, keep the WAL from
// being checkpointed and lock the till's own writes out.
//
// Pending are the shifts without a `remote_version` and the completed
// documents of synchronised types without a `remote_id`; with `all`, every
// shift and every completed document of those types.
class PendingRows
{
public:
    PendingRows(const QSqlDatabase &db, bool all, int batchSize);

    // The next batch: up to batchSize shifts, read whole, and the ids of up
    // to batchSize documents. False, with the reason in error(), when a
    // statement failed; the shifts read are then freed.
    bool next(QList<Shift *> *shifts, QList<int> *documentIds);
    // Whether the last batch was the last: fewer rows than a batch of both.
    bool atEnd() const { return m_shiftsDone && m_documentsDone; }
    QString error() const { return m_error; }
    // Which statement failed: the shifts' or the documents'.
    bool shiftsFailed() const { return m_shiftsFailed; }

private:
    bool nextShifts(QList<Shift *> *shifts);
    bool nextDocuments(QList<int> *ids);

    QSqlDatabase m_db;
    bool m_all = false;
    int m_batchSize = 1;
    int m_lastShift = 0;
    int m_lastDocument = 0;
    bool m_shiftsDone = false;
    bool m_documentsDone = false;
    bool m_shiftsFailed = false;
    QString m_error;
};
