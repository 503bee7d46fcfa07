#pragma once

#include "PosStock.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class Document;
class ItemStockModel;
class QSqlDatabase;

// The transactions that complete a sale. A sale the fiscalizer has to
// make fiscal is stored twice: before the fiscalizer is asked (begin: its
// number, the document with its lines and payments, still "open", and the
// mark that its fiscalization is under way) and after it answered (finish:
// the fiscal result, "ok", the stock movement and the period total, and
// the mark goes). A sale without a fiscalizer call is stored once (close).
//
// A commit whose answer was lost (the connection dropped while the server
// stored it) is told from a failed one by what the database holds
// afterwards; when that cannot be read either, the step is uncertain and
// the caller must not repeat it blindly.
class SaleCommit
{
public:
    enum Result { Stored, Failed, AlreadyDone };

    SaleCommit(ItemStockModel *stock, const QString &logName);

    Result begin(Document *document, bool numbered, const QString &reference);
    // fiscal: the period's total grows by the sale's cash.
    Result finish(Document *document, bool fiscal);
    Result close(Document *document, bool numbered, bool fiscal);
    // The mark goes and the document stays open: its receipt was not made.
    Result reopen(Document *document);

    QString error() const { return m_error; }
    // A failed step whose commit may have been stored after all, and the
    // id the document had in it.
    bool uncertain() const { return m_uncertain; }
    int uncertainId() const { return m_uncertainId; }

    // What the database holds of a document's completion: 1 yes, 0 no,
    // -1 not known (the database does not answer).
    static int isMarked(int documentId);
    static int isClosed(int documentId);

    // A sale stored closed and fiscalized later: its mark is written
    // before the fiscalizer is asked (stamp) and goes together with the
    // document as the fiscalizer left it (release). Its stock and period
    // were counted when it closed and are not touched again.
    // The mark keeps the status the row was read with (closed, or marked
    // deleted), which release expects to find.
    static bool stamp(Document *document, const QString &reference, const QString &storedStatus, QString *error);
    Result release(Document *document, const QString &expectedStatus);
    // 1: the document is stored closed (a mark on it is a later
    // fiscalization), 0: not, -1: not known.
    static int isStoredClosed(int documentId);
    // 1: the document's row is stored, 0: it is not, -1: not known.
    static int exists(int documentId);
    // 1: the row is stored (its status, and whether its mark is there, in
    // status and marked; with receipt, the fiscal result it holds), 0: it
    // is not, -1: not known.
    struct StoredReceipt {
        int fiscalId = 0;
        QString signature;
    };
    static int storedRow(int documentId, QString *status, bool *marked, StoredReceipt *receipt = nullptr);

private:
    bool saveClosed(Document *document, bool fiscal, const QSqlDatabase &db);
    // The number drawn (numbered and none yet) and stored with the other
    // columns the caller left for the end, in one update of the row.
    bool numberLast(Document *document, bool numbered, const QSqlDatabase &db,
                    QList<QPair<QString, QVariant>> columns = {});
    // Columns written by this transaction's last statements (fixed names),
    // stored in memory as the row holds them.
    bool storeColumns(Document *document, const QSqlDatabase &db, const QList<QPair<QString, QVariant>> &columns);
    void periodCommitted();
    // The sale's mark goes (Stored), was gone already (AlreadyDone), or the
    // query failed.
    Result removeMark(Document *document, const QSqlDatabase &db);
    // The mark goes with the document as the fiscalizer left it (reopen:
    // stored open again), written while its row has expectedStatus, in one
    // transaction.
    Result dropMark(Document *document, bool reopen, const QString &expectedStatus);
    Result failed(Document *document, const QString &what, const QString &reason, bool saving);

    PosStock m_stock;
    QString m_logName;
    QString m_error;
    bool m_uncertain = false;
    int m_uncertainId = 0;
    // The period the sale's cash went to, read back after the commit.
    int m_periodId = 0;
};
