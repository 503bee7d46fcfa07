#include "PeriodDocumentCommit.h"

#include "Baza.h"
#include "Document.h"
#include "Fiscal.h"
#include "FiscalClosureModel.h"
#include "FiscalPending.h"
#include "Record.h"
#include "SaleCommit.h"
#include "SqlTransaction.h"
#include "TimeSource.h"

#include <QDebug>
#include <QSqlDatabase>

#include <functional>

PeriodDocumentCommit::PeriodDocumentCommit(const QString &logName)
    : m_logName(logName)
{
}

bool PeriodDocumentCommit::isPeriodDocument(const Document *document)
{
    return document && (document->typeId() == depositTypeId || document->typeId() == withdrawalTypeId);
}

PeriodDocumentCommit::Result PeriodDocumentCommit::failed(Document *document, const QString &what,
                                                          const QString &reason, bool saving)
{
    m_error = reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
    qCritical().noquote() << m_logName << m_error << document->id();
    if (saving)
        document->endSave(false);
    return Failed;
}

void PeriodDocumentCommit::periodCommitted()
{
    // The table decides what the period holds, other tills' changes
    // included; should it not answer now, the model reads it at next use.
    FiscalClosureModel::instance()->load();
}

bool PeriodDocumentCommit::storeAmount(Document *document)
{
    // The amount and the time live in the fiscal row, which a document
    // writes itself only once it carries a fiscal result.
    Fiscal *row = document->fiscal();
    row->setDocumentId(document->id());
    if (row->id() == 0) {
        row->setId(document->id());
        return row->dbInsert();
    }
    return row->dbSave();
}

PeriodDocumentCommit::Result PeriodDocumentCommit::removeMark(Document *document, const QSqlDatabase &db)
{
    bool found = false;
    QString error;
    if (!FiscalPending::remove(db, document->id(), &found, &error))
        return failed(document, QStringLiteral("Oznaka fiskalizacije nije uklonjena"), error, false);
    return found ? Stored : AlreadyDone;
}

PeriodDocumentCommit::Result PeriodDocumentCommit::inTransaction(
    const char *what, Document *document, const std::function<Result(const QSqlDatabase &, SqlTransaction &)> &attempt)
{
    Result result = Failed;
    SqlTransaction::retryingLocks(
        [&](const QSqlDatabase &db, SqlTransaction &transaction) {
            m_error.clear();
            result = attempt(db, transaction);
            // A step that failed on the lock may name only itself; the
            // retry and the final failure name the server's reason too.
            const QString lock = transaction.lockError();
            if (result == Failed && transaction.lockConflict() && !lock.isEmpty() && !m_error.contains(lock))
                m_error += QStringLiteral(": ") + lock;
            return result != Failed;
        },
        [&](int n) {
            qWarning().noquote() << m_logName << what << document->id()
                                 << "- transakcija vraćena zbog zaključavanja, pokušaj" << n << m_error;
        });
    return result;
}

PeriodDocumentCommit::Result PeriodDocumentCommit::begin(Document *document,
                                                         const QString &reference)
{
    return inTransaction("Upis dokumenta", document, [&](const QSqlDatabase &db, SqlTransaction &transaction) {
        return beginIn(document, reference, db, transaction);
    });
}

PeriodDocumentCommit::Result PeriodDocumentCommit::beginIn(Document *document,
                                                           const QString &reference, const QSqlDatabase &db,
                                                           SqlTransaction &transaction)
{
    const Record::Snapshot before = document->snapshot();
    auto undo = [&](Result result) {
        document->restore(before);
        return result;
    };
    if (!transaction.isActive())
        return undo(failed(document, QStringLiteral("Transakcija nije započeta"), transaction.error(), false));
    // Open and without a number until the device took it: nobody counts it
    // meanwhile, and a refusal leaves no gap in the numbers.
    const QString statusBefore = document->status();
    document->setStatus(QStringLiteral("open"));
    if (!document->dbSaveInTransaction())
        return undo(failed(document, QStringLiteral("Dokument nije sačuvan"), document->lastError(), true));
    if (!storeAmount(document))
        return undo(failed(document, QStringLiteral("Iznos dokumenta nije sačuvan"), document->fiscal()->lastError(),
                           true));
    QString error;
    if (!FiscalPending::insert(db, document->id(), reference, QStringLiteral("open"), &error))
        return undo(failed(document, QStringLiteral("Oznaka fiskalizacije nije upisana"), error, true));
    // Should the commit's answer be lost, what the table holds decides; a
    // mark stored after all is settled from the device at the next start.
    if (!transaction.commit() && SaleCommit::isMarked(document->id()) != 1)
        return undo(failed(document, QStringLiteral("Dokument nije upisan (commit)"), transaction.error(), true));
    document->endSave(true);
    document->setStatus(statusBefore);
    return Stored;
}

bool PeriodDocumentCommit::storeClosed(Document *document, const QSqlDatabase &db)
{
    Fiscal *row = document->fiscal();
    const QDateTime at = row->issueDate().isValid() ? row->issueDate() : TimeSource::now();
    // First in the transaction: the period row's lock. The document names
    // its period through a key, and saving it holds that row for reading;
    // a till that held it so and then asked to change it deadlocked with
    // another till that did the same, or that waited for the row to start
    // its day. Locked first, the row makes every period change take turns
    // until its commit. The deposit is set in the period the day opened
    // with it (a deposit registered again counts once); a withdrawal adds
    // to the newest period in the table, whatever this till's memory shows.
    FiscalClosureModel *periods = FiscalClosureModel::instance();
    QString error;
    const int periodId = document->typeId() == depositTypeId
                             ? periods->depositIn(db, document->fiscalClosureId(), row->amount(), at, &error)
                             : periods->withdrawalIn(db, row->amount(), at, &error);
    if (periodId == 0) {
        failed(document, QStringLiteral("Fiskalni period nije promijenjen"), error, false);
        return false;
    }
    // The document belongs to the period that counted it.
    document->setFiscalClosureId(periodId);
    document->setStatus(QStringLiteral("ok"));
    if (!document->generateNumberInTransaction(db)) {
        failed(document, QStringLiteral("Dokument nije numerisan"), QString(), false);
        return false;
    }
    if (!document->dbSaveInTransaction()) {
        failed(document, QStringLiteral("Dokument nije sačuvan"), document->lastError(), true);
        return false;
    }
    if (!storeAmount(document)) {
        failed(document, QStringLiteral("Iznos dokumenta nije sačuvan"), row->lastError(), true);
        return false;
    }
    return true;
}

PeriodDocumentCommit::Result PeriodDocumentCommit::finish(Document *document)
{
    return closeAndNumber(document, true);
}

PeriodDocumentCommit::Result PeriodDocumentCommit::close(Document *document)
{
    return closeAndNumber(document, false);
}

PeriodDocumentCommit::Result PeriodDocumentCommit::closeAndNumber(Document *document, bool marked)
{
    document->prepareNumber();
    return inTransaction("Zaključenje dokumenta", document, [&](const QSqlDatabase &db, SqlTransaction &transaction) {
        return closeAndNumberIn(document, marked, db, transaction);
    });
}

PeriodDocumentCommit::Result PeriodDocumentCommit::closeAndNumberIn(Document *document, bool marked,
                                                                    const QSqlDatabase &db,
                                                                    SqlTransaction &transaction)
{
    const Record::Snapshot before = document->snapshot();
    if (!transaction.isActive())
        return failed(document, QStringLiteral("Transakcija nije započeta"), transaction.error(), false);
    // Only the one that removes the mark closes the document: a second
    // settlement of the same deposit changes nothing.
    if (marked) {
        const Result mark = removeMark(document, db);
        if (mark != Stored) {
            document->restore(before);
            return mark;
        }
    }
    if (!storeClosed(document, db)) {
        document->restore(before);
        return Failed;
    }
    const int id = document->id();
    if (!transaction.commit() && SaleCommit::isClosed(id) != 1) {
        failed(document, QStringLiteral("Dokument nije upisan (commit)"), transaction.error(), true);
        document->restore(before);
        // Not known whether the server stored it: memory follows the table.
        periodCommitted();
        return Failed;
    }
    document->endSave(true);
    periodCommitted();
    return Stored;
}

PeriodDocumentCommit::Result PeriodDocumentCommit::drop(Document *document, const QString &reason)
{
    return inTransaction("Odbacivanje dokumenta", document, [&](const QSqlDatabase &db, SqlTransaction &transaction) {
        return dropIn(document, reason, db, transaction);
    });
}

PeriodDocumentCommit::Result PeriodDocumentCommit::dropIn(Document *document, const QString &reason,
                                                          const QSqlDatabase &db, SqlTransaction &transaction)
{
    const Record::Snapshot before = document->snapshot();
    if (!transaction.isActive())
        return failed(document, QStringLiteral("Transakcija nije započeta"), transaction.error(), false);
    const Result mark = removeMark(document, db);
    if (mark != Stored) {
        document->restore(before);
        return mark;
    }
    // Kept, with the reason, as what the cashier asked for: neither closed
    // nor numbered, so no report, push or period counts it.
    document->setStatus(QStringLiteral("deleted"));
    document->fiscal()->setError(QStringLiteral("NIJE FISKALIZOVAN ") + reason);
    if (!document->dbSaveInTransaction()) {
        failed(document, QStringLiteral("Dokument nije sačuvan"), document->lastError(), true);
        document->restore(before);
        return Failed;
    }
    if (!storeAmount(document)) {
        failed(document, QStringLiteral("Iznos dokumenta nije sačuvan"), document->fiscal()->lastError(), true);
        document->restore(before);
        return Failed;
    }
    if (!transaction.commit() && SaleCommit::isMarked(document->id()) != 0) {
        failed(document, QStringLiteral("Dokument nije upisan (commit)"), transaction.error(), true);
        document->restore(before);
        return Failed;
    }
    document->endSave(true);
    return Stored;
}
