#include "SaleCommit.h"

#include "Baza.h"
#include "Document.h"
#include "Fiscal.h"
#include "FiscalClosure.h"
#include "FiscalClosureModel.h"
#include "FiscalPending.h"
#include "SqlQuery.h"
#include "StatementCache.h"
#include "SqlTransaction.h"

#include <QDebug>
#include <QSqlError>
#include <QThread>

#include <functional>

namespace {
const QString open = QStringLiteral("open");
const QString ok = QStringLiteral("ok");

// A lost connection answers the first query after it with an error and is
// opened again for the next: the question is asked a few times.
int ask(const std::function<int(const QSqlDatabase &)> &question)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int answer = question(Baza::instance()->database());
        if (answer >= 0)
            return answer;
        QThread::msleep(100 * (attempt + 1));
    }
    return -1;
}
}

SaleCommit::SaleCommit(ItemStockModel *stock, const QString &logName)
    : m_stock(stock, logName)
    , m_logName(logName)
{
}

int SaleCommit::isMarked(int documentId)
{
    return ask([documentId](const QSqlDatabase &db) {
        bool found = false;
        QString error;
        if (!FiscalPending::exists(db, documentId, &found, &error))
            return -1;
        return found ? 1 : 0;
    });
}

int SaleCommit::isClosed(int documentId)
{
    QString status;
    bool marked = false;
    const int stored = storedRow(documentId, &status, &marked);
    if (stored != 1)
        return stored;
    return status == ok && !marked ? 1 : 0;
}

int SaleCommit::isStoredClosed(int documentId)
{
    return ask([documentId](const QSqlDatabase &db) {
        QSqlQuery query = sqlQuery(db);
        query.prepare(QStringLiteral("SELECT status FROM document WHERE id = ?"));
        query.addBindValue(documentId);
        if (!execQuery(query))
            return -1;
        if (!query.next())
            return 0;
        return query.value(0).toString() == ok ? 1 : 0;
    });
}

int SaleCommit::exists(int documentId)
{
    return ask([documentId](const QSqlDatabase &db) {
        QSqlQuery query = sqlQuery(db);
        query.prepare(QStringLiteral("SELECT 1 FROM document WHERE id = ?"));
        query.addBindValue(documentId);
        if (!execQuery(query))
            return -1;
        return query.next() ? 1 : 0;
    });
}

int SaleCommit::storedRow(int documentId, QString *status, bool *marked, StoredReceipt *receipt)
{
    return ask([documentId, status, marked, receipt](const QSqlDatabase &db) {
        QSqlQuery query = sqlQuery(db);
        query.prepare(receipt ? QStringLiteral("SELECT d.status, p.document_id, d.fiscal_id, f.signature FROM document d "
                                               "LEFT JOIN fiscal_pending p ON p.document_id = d.id "
                                               "LEFT JOIN fiscal f ON f.id = d.id WHERE d.id = ?")
                              : QStringLiteral("SELECT d.status, p.document_id FROM document d LEFT JOIN fiscal_pending p "
                                               "ON p.document_id = d.id WHERE d.id = ?"));
        query.addBindValue(documentId);
        if (!execQuery(query))
            return -1;
        if (!query.next())
            return 0;
        *status = query.value(0).toString();
        *marked = !query.value(1).isNull();
        if (receipt) {
            receipt->fiscalId = query.value(2).toInt();
            receipt->signature = query.value(3).toString();
        }
        return 1;
    });
}

bool SaleCommit::stamp(Document *document, const QString &reference, const QString &storedStatus, QString *error)
{
    return FiscalPending::insert(Baza::instance()->database(), document->id(), reference, storedStatus, error);
}

SaleCommit::Result SaleCommit::release(Document *document, const QString &expectedStatus)
{
    return dropMark(document, false, expectedStatus);
}

SaleCommit::Result SaleCommit::failed(Document *document, const QString &what, const QString &reason, bool saving)
{
    m_error = reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
    qCritical().noquote() << m_logName << m_error << document->id();
    if (saving)
        document->endSave(false);
    m_stock.rolledBack();
    m_periodId = 0;
    return Failed;
}

SaleCommit::Result SaleCommit::begin(Document *document, bool numbered, const QString &reference)
{
    m_error.clear();
    m_uncertain = false;
    const Record::Snapshot before = document->snapshot();
    auto undo = [&](Result result) {
        document->restore(before);
        return result;
    };
    if (numbered)
        document->prepareNumber();
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return undo(failed(document, QStringLiteral("Transakcija nije započeta"), transaction.error(), false));
    // Stored open: until its result is stored the sale is not closed for
    // anyone who reads the table (reports, the push to the server).
    const QString statusBefore = document->status();
    document->setStatus(open);
    // A new sale names its fiscal period last: the reference makes the
    // database lock the period row for reading until the commit, and every
    // till's period total waits for that lock.
    const int period = document->id() == 0 ? document->fiscalClosureId() : 0;
    if (period != 0)
        document->setFiscalClosureId(0);
    if (!document->dbSaveInTransaction())
        return undo(failed(document, QStringLiteral("Dokument nije sačuvan"), document->lastError(), true));
    QString error;
    if (!FiscalPending::insert(db, document->id(), reference, QStringLiteral("open"), &error))
        return undo(failed(document, QStringLiteral("Oznaka fiskalizacije nije upisana"), error, true));
    // The period goes into the statement that stores the number: one
    // update of the row, the last before the commit.
    QList<QPair<QString, QVariant>> last;
    if (period != 0)
        last << qMakePair(QStringLiteral("fiscal_closure_id"), QVariant(period));
    if (!numberLast(document, numbered, db, last)) {
        // The draw leaves no reason of its own; a failed update does.
        const QString what = m_error.isEmpty() ? QStringLiteral("Dokument nije numerisan")
                             : numbered        ? QStringLiteral("Broj i fiskalni period dokumenta nisu upisani")
                                               : QStringLiteral("Fiskalni period dokumenta nije upisan");
        return undo(failed(document, what, m_error, true));
    }
    const int id = document->id();
    if (!transaction.commit()) {
        const int marked = isMarked(id);
        if (marked != 1) {
            m_uncertain = marked < 0;
            m_uncertainId = id;
            return undo(failed(document, QStringLiteral("Dokument nije upisan (commit)"), transaction.error(), true));
        }
        qWarning().noquote() << m_logName << "Odgovor na commit izgubljen, dokument je upisan" << id;
    }
    document->endSave(true);
    document->setStatus(statusBefore);
    // The fiscalizer's from here until its result is stored.
    document->setFiscalPending(true);
    return Stored;
}

bool SaleCommit::saveClosed(Document *document, bool fiscal, const QSqlDatabase &db)
{
    document->setStatus(ok);
    if (!document->dbSaveInTransaction()) {
        failed(document, QStringLiteral("Dokument nije sačuvan"), document->lastError(), true);
        return false;
    }
    // The document writes its fiscal row only with a result; the mark of
    // a sale closed without one is written here, so that it can be found
    // and fiscalized later.
    Fiscal *row = document->fiscal();
    if (fiscal && row && !row->isFiscalized() && !row->error().isEmpty()) {
        row->setDocumentId(document->id());
        bool stored;
        if (row->id() == 0) {
            row->setId(document->id());
            stored = row->dbInsert();
        } else {
            stored = row->dbSave();
        }
        if (!stored) {
            failed(document, QStringLiteral("Fiskalni podaci dokumenta nisu sačuvani"), row->lastError(), true);
            return false;
        }
    }
    if (!m_stock.apply(document, db)) {
        failed(document, QStringLiteral("Zalihe nisu azurirane"), QString(), true);
        return false;
    }
    m_periodId = 0;
    if (fiscal && document->fiscalClosureId() != 0) {
        const int period = document->fiscalClosureId();
        // Last before the commit: every till waits for this row's lock.
        bool prepared = false;
        const std::shared_ptr<QSqlQuery> query = StatementCache::prepared(
            db, QStringLiteral("UPDATE fiscal_closure SET total = COALESCE(total, 0) + ? WHERE id = ?"), &prepared);
        query->bindValue(0, document->totalCash());
        query->bindValue(1, period);
        if (!prepared || !execQuery(*query)) {
            failed(document, QStringLiteral("Promet fiskalnog perioda nije upisan"), query->lastError().text(), true);
            return false;
        }
        m_periodId = period;
    }
    return true;
}

bool SaleCommit::numberLast(Document *document, bool numbered, const QSqlDatabase &db,
                            QList<QPair<QString, QVariant>> columns)
{
    // Drawn last, just before the commit: every other till waits for the
    // counter's lock from the draw to this transaction's end, so the draw
    // comes when nothing else is left to write.
    m_error.clear();
    if (numbered && document->number() <= 0) {
        if (!document->generateNumberInTransaction(db))
            return false;
        if (document->number() > 0)
            columns << qMakePair(QStringLiteral("number"), QVariant(document->number()))
                    << qMakePair(QStringLiteral("code"), QVariant(document->code()));
    }
    return columns.isEmpty() || storeColumns(document, db, columns);
}

bool SaleCommit::storeColumns(Document *document, const QSqlDatabase &db, const QList<QPair<QString, QVariant>> &columns)
{
    QStringList sets;
    for (const auto &column : columns)
        sets << column.first + QStringLiteral(" = ?");
    bool prepared = false;
    const std::shared_ptr<QSqlQuery> query = StatementCache::prepared(
        db, QStringLiteral("UPDATE document SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))), &prepared);
    int at = 0;
    for (const auto &column : columns)
        query->bindValue(at++, column.second);
    query->bindValue(at, document->id());
    if (!prepared || !execQuery(*query) || query->numRowsAffected() < 1) {
        m_error = query->lastError().text();
        return false;
    }
    // The row holds them now: stored, nothing left to write.
    Record::Snapshot state = document->snapshot();
    for (const auto &column : columns) {
        state.values.insert(column.first, column.second);
        state.changes.remove(column.first);
    }
    document->restore(state);
    return true;
}

void SaleCommit::periodCommitted()
{
    if (m_periodId == 0)
        return;
    // What the period holds now, other tills' sales included; read after
    // the commit, when no till waits for the row. Should the read fail, the
    // model reads the table again at its next use rather than guess.
    FiscalClosureModel::instance()->refreshRow(m_periodId);
    m_periodId = 0;
}

SaleCommit::Result SaleCommit::removeMark(Document *document, const QSqlDatabase &db)
{
    bool found = false;
    QString error;
    if (!FiscalPending::remove(db, document->id(), &found, &error))
        return failed(document, QStringLiteral("Oznaka fiskalizacije nije uklonjena"), error, false);
    if (!found) {
        // Settled or given up already: whatever the sale was, it no longer
        // waits for the device.
        document->setFiscalPending(false);
        return AlreadyDone;
    }
    return Stored;
}

SaleCommit::Result SaleCommit::finish(Document *document, bool fiscal)
{
    m_error.clear();
    m_uncertain = false;
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return failed(document, QStringLiteral("Transakcija nije započeta"), transaction.error(), false);
    // Only the completion that removes the mark stores the result: a second
    // one (a repeated attempt whose first commit was stored after all)
    // finds none and changes nothing.
    const Result mark = removeMark(document, db);
    if (mark != Stored)
        return mark;
    if (!saveClosed(document, fiscal, db))
        return Failed;
    if (!transaction.commit() && isClosed(document->id()) != 1) {
        m_uncertain = true;
        m_uncertainId = document->id();
        return failed(document, QStringLiteral("Dokument nije upisan (commit)"), transaction.error(), true);
    }
    document->setFiscalPending(false);
    document->endSave(true);
    m_stock.committed();
    periodCommitted();
    return Stored;
}

SaleCommit::Result SaleCommit::close(Document *document, bool numbered, bool fiscal)
{
    m_error.clear();
    m_uncertain = false;
    const Record::Snapshot before = document->snapshot();
    if (numbered)
        document->prepareNumber();
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return failed(document, QStringLiteral("Transakcija nije započeta"), transaction.error(), false);
    if (!saveClosed(document, fiscal, db)) {
        document->restore(before);
        return Failed;
    }
    if (!numberLast(document, numbered, db)) {
        failed(document, QStringLiteral("Dokument nije numerisan"), m_error, true);
        document->restore(before);
        return Failed;
    }
    const int id = document->id();
    if (!transaction.commit()) {
        const int closed = isClosed(id);
        if (closed != 1) {
            m_uncertain = closed < 0;
            m_uncertainId = id;
            failed(document, QStringLiteral("Dokument nije upisan (commit)"), transaction.error(), true);
            document->restore(before);
            return Failed;
        }
        qWarning().noquote() << m_logName << "Odgovor na commit izgubljen, dokument je upisan" << id;
    }
    document->endSave(true);
    m_stock.committed();
    periodCommitted();
    return Stored;
}

SaleCommit::Result SaleCommit::reopen(Document *document)
{
    return dropMark(document, true, open);
}

SaleCommit::Result SaleCommit::dropMark(Document *document, bool reopen, const QString &expectedStatus)
{
    m_error.clear();
    m_uncertain = false;
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return failed(document, QStringLiteral("Transakcija nije započeta"), transaction.error(), false);
    const Result mark = removeMark(document, db);
    if (mark != Stored)
        return mark;
    if (reopen)
        document->setStatus(open);
    // The row is written only while it has the status it had when it was
    // marked, in the update itself: a row deleted or changed meanwhile by
    // another program takes no result.
    if (!document->dbSaveInTransactionWhile(expectedStatus))
        return failed(document, QStringLiteral("Dokument nije sačuvan"), document->lastError(), true);
    // The row that marked the sale as not fiscalized is not rewritten by
    // the document for a device's number alone: its error goes with it here.
    Fiscal *row = document->fiscal();
    if (row && row->id() != 0 && !row->dbSave())
        return failed(document, QStringLiteral("Fiskalni podaci dokumenta nisu sačuvani"), row->lastError(), true);
    if (!transaction.commit() && isMarked(document->id()) != 0)
        return failed(document, QStringLiteral("Dokument nije upisan (commit)"), transaction.error(), true);
    document->setFiscalPending(false);
    document->endSave(true);
    return Stored;
}
