/*
 * Walks the shift and document tables side by side, each with its own id cursor and done flag, so
 * one can run out while the other goes on. next() is repeated until atEnd(); the caller must free
 * the shifts it receives, since clearing the list deletes none.
 */
#include "PendingRows.h"

#include "Shift.h"
#include "SqlQuery.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// A batch size of 0 would read nothing and never count as short, so the walk would not end; it is
// raised to 1.
PendingRows::PendingRows(const QSqlDatabase &db, bool all, int batchSize)
    : m_db(db)
    , m_all(all)
    , m_batchSize(qMax(1, batchSize))
{
}

bool PendingRows::next(QList<Shift *> *shifts, QList<int> *documentIds)
{
    shifts->clear();
    documentIds->clear();
    if (!m_shiftsDone && !nextShifts(shifts)) {
        m_shiftsFailed = true;
        return false;
    }
    if (!m_documentsDone && !nextDocuments(documentIds)) {
        // The shift cursor already lies past these rows, so this object will not read them again.
        qDeleteAll(*shifts);
        shifts->clear();
        return false;
    }
    return true;
}

bool PendingRows::nextShifts(QList<Shift *> *shifts)
{
    QSqlQuery query = sqlQuery(m_db);
    query.setForwardOnly(true);
    // Seeking by id rather than by offset skips no row when sent ones drop out of the filter
    // between batches.
    query.prepare(m_all ? QStringLiteral("SELECT * FROM shift WHERE id > ? ORDER BY id LIMIT ?")
                        : QStringLiteral("SELECT * FROM shift WHERE remote_version IS NULL AND id > ? "
                                         "ORDER BY id LIMIT ?"));
    query.addBindValue(m_lastShift);
    query.addBindValue(m_batchSize);
    if (!execQuery(query)) {
        m_error = query.lastError().text();
        return false;
    }
    while (query.next()) {
        auto *shift = new Shift;
        shift->fromSqlRecord(query.record());
        shifts->append(shift);
    }
    query.finish();
    if (!shifts->isEmpty())
        m_lastShift = shifts->last()->id();
    // With batches of 100, 40 rows end the walk at once; exactly 100 need one more, empty read.
    m_shiftsDone = shifts->size() < m_batchSize;
    return true;
}

bool PendingRows::nextDocuments(QList<int> *ids)
{
    QSqlQuery query = sqlQuery(m_db);
    query.setForwardOnly(true);
    // The inner join leaves out documents without a matching type.
    QString text = QStringLiteral("SELECT document.id FROM document INNER JOIN document_type ON document.type_id = "
                                  "document_type.id WHERE document.status = 'ok' AND document_type.sync != 0");
    if (!m_all)
        text += QStringLiteral(" AND document.remote_id IS NULL");
    text += QStringLiteral(" AND document.id > ? ORDER BY document.id LIMIT ?");
    query.prepare(text);
    query.addBindValue(m_lastDocument);
    query.addBindValue(m_batchSize);
    if (!execQuery(query)) {
        m_error = query.lastError().text();
        return false;
    }
    while (query.next())
        ids->append(query.value(0).toInt());
    query.finish();
    if (!ids->isEmpty())
        m_lastDocument = ids->last();
    m_documentsDone = ids->size() < m_batchSize;
    return true;
}
