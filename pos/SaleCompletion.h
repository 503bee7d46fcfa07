#pragma once

#include "FiscalPending.h"
#include "Fiscalizer.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Document;
class DocumentType;
class PosCore;
class SaleCommit;

// A completed sale's way through the fiscal device and back, for one
// point-of-sale core: the checks and the numbering of the close, the
// transaction that stores the sale with the mark that its receipt is under
// way, the fiscalizer's answer (asked again when it was lost), the
// transaction that stores the result, and the settlement of every sale
// whose receipt was left under way (a device that did not answer, a stopped
// program). It owns the state of that way: the sales it is completing now,
// and how far each got.
//
// The settlement works on the sale as stored: it reads the sale again from
// the database (its row, lines, payments, relations, customer, shift and
// issue date) and writes on it only what the device decided: the fiscal id,
// the status and the number, and the period's sum. Between its mark and its
// settlement a sale's row, lines and payments do not change. A row that is
// not the one marked when the result is to be written (deleted, closed by
// another program, or its mark gone, also while the device was being asked)
// is never written: its mark goes and, in the same settlement, the cashier
// is told which receipt the device made of it, from the answer the device
// gave (never asked twice). A mark found gone is never taken for a sale
// settled without looking at the row.
//
// Only the completion that stored a sale with its mark hands it to the
// fiscalizer: while it waits for the device, any other call to fiscalize
// that sale is refused.
//
// A completion never waits for the device in an event loop of its own: a
// box or window another part of the program opens meanwhile runs its own
// loop above that one, and the sale could not end until it was closed. It
// asks for the device's turn and hands the sale over, and goes on from the
// fiscalizer's answers (Fiscalizer::awaitTurn, handOver), wherever the
// program's events are handled then. Callers that need the outcome in hand
// wait for its end signal; the sale is stored and told by then, whatever
// holds up their return.
class SaleCompletion : public QObject
{
    Q_OBJECT

public:
    explicit SaleCompletion(PosCore *core);

    // Begins the sale's completion; completed() tells its end, before this
    // returns when nothing waits for the device.
    void begin(Document *d);
    // The core's completeDocument and fiscalizeDocument: the same, with the
    // end awaited for the caller.
    bool complete(Document *d);
    void fiscalize(Document *d);
    // A stored sale fiscalized again (the document search); its end is
    // awaited for the caller, fiscalizedLater() tells it.
    void fiscalizeLater(Document *d);

    // Settles every sale left under way; `then` gets false when one could
    // not be. It goes on from the device's answers, so a box opened
    // meanwhile holds up nothing; settlePending() awaits it in a local loop
    // for the callers that need the outcome in hand (the start-up check,
    // the fiscal period).
    void settlePending(const std::function<void(bool)> &then);
    bool settlePending();
    // The same once at start-up when the main window shows.
    void settleAtStart();

    // A fiscal period document asking the device: the settlement leaves it
    // to the caller meanwhile, and no other receipt is asked for.
    void hold(int documentId);
    void release(int documentId);
    // Why the fiscalizer cannot be asked for this document's receipt now:
    // it is busy with another one (an F10 printing, a sale fiscalized from
    // the review, a deposit), and nothing is queued behind it. Empty when
    // it can.
    QString askingRefusal(int documentId) const;
    // The fiscalizer is asked for a receipt, or the settlement runs.
    bool asking() const { return m_asking != 0 || m_settling; }

    // After a failed fiscalization: whether the device made the receipt (or
    // moved the cash) after all; the document then carries the result.
    // Awaited in a local loop, for the fiscal period's caller;
    // askIssuedAfterAll() goes on from the device's answer.
    Fiscalizer::Receipt issuedAfterAll(Document *d, const QString &reference);
    void askIssuedAfterAll(Document *d, const QString &reference,
                           const std::function<void(Fiscalizer::Receipt)> &then);
    // What the cashier reads of a sale that waits for its device.
    QString waitingText(int id, Fiscalizer::Receipt answer, const QString &reason) const;
    static bool waitsForDevice(Fiscalizer::Receipt answer);
    static QString closedElsewhereText(const Document *document);
    // After a commit of the device's answer that wrote nothing or found no
    // mark: when the row is no longer the one marked (deleted, closed by
    // another program, its mark gone), the lost-row way with the answer the
    // device gave: nothing is written, the mark goes, and notices get which
    // receipt (or cash) is on no document; *settledLost false when the mark
    // stays. false: the row is still the one marked, or the database cannot
    // say, and nothing was done.
    // expectedStatus: the status the row had when it was marked.
    bool lostAfterAnswer(int documentId, const QString &reference, const QString &expectedStatus, Document *answered,
                         Fiscalizer::Receipt answer, const QString &reason, QStringList *notices, bool *settledLost);

signals:
    // The start-up settlement: what it waits for, then what it found.
    void settling(QString notice);
    // A completion begun by begin() ended: ok as complete() returns it, the
    // core's lastError says what the cashier reads.
    void completed(Document *document, bool ok);
    void fiscalizedLater(Document *document);

private:
    QString name() const;
    // complete()'s steps up to the device's turn; *underWay: the rest goes
    // on from the fiscalizer's answers and ends with completed().
    bool startCompletion(Document *d, bool *underWay);
    // Its steps once the sales left under way are settled (step: where an
    // earlier completion of the sale left it; waited: the sale waited for
    // its device).
    bool afterSettlement(Document *d, int step, bool waited, bool *underWay);
    // Runs `go` in the sale's turn on the device (the fiscalizer asking
    // for none: at once); the sale is the one asking meanwhile. A document
    // gone before its turn ends the completion.
    void inTurn(Document *d, const std::function<void(Document *)> &go);
    // In its turn: the sale's reference, asked of the device; from its
    // answer the commit that stores the sale with its mark, then the
    // hand-over.
    void beginInTurn(Document *d, int typeId, const QString &statusBefore, bool numbered);
    void referenceTaken(Document *d, int typeId, const QString &statusBefore, bool numbered,
                        const QString &reference);
    // The steps after the sale is stored with its mark: the hand-over, and
    // from its answer the rest: the read-back where the answer leaves it
    // open (afterHandOver), and from what the device says the commit of
    // the result (storeAnswer).
    void fiscalizeStored(Document *d, int typeId, const QString &reference = QString());
    void afterHandOver(Document *d, int typeId, const QString &reference, bool sent);
    void storeAnswer(Document *d, int typeId, const QString &reference, bool sent, Fiscalizer::Receipt answer);
    // The device's turn is over for the document (its read-back included).
    void endTurn(int documentId);
    // The document is gone before the fiscalizer's answer reached it (its
    // mark, if any, stays for the settlement).
    void documentGone(Document *raw, int id, bool later);
    // A fiscalizer's answer that goes on with the document, or ends its
    // completion (later: its fiscalization from the review) when the
    // document went meanwhile.
    template <typename Answer>
    std::function<void(Answer)> guarded(Document *d, bool later, const std::function<void(Document *, Answer)> &go);
    // fiscalizeLater()'s steps, as startCompletion()'s.
    void startLater(Document *d, bool *underWay);
    // Once the sales left under way are settled (marked: this one was one
    // of them).
    void laterSettled(Document *d, bool marked, bool settled, bool *underWay);
    void laterInTurn(Document *d);
    void laterReferenceTaken(Document *d, const QString &reference);
    void laterAnswered(Document *d, const QString &reference, const QString &storedStatus, bool sent);
    void storeLaterAnswer(Document *d, const QString &reference, const QString &storedStatus,
                          Fiscalizer::Receipt answer);
    // Ends fiscalizeLater() before anything was sent, the cashier told why.
    void laterRefused(Document *d, const QString &text);
    // The answer's first question: made, not made, or asked of the device,
    // which only a receipt that left for it is; `then` takes it.
    void answerOf(Document *d, const QString &reference, bool sent,
                  const std::function<void(Fiscalizer::Receipt)> &then);
    // What the device's read-back tells of the failure before it (reason):
    // the fiscalizer's lastError set for the cashier, and the answer.
    Fiscalizer::Receipt readBackAnswer(Document *d, const QString &reason, Fiscalizer::Receipt answer);
    bool finishCompletion(Document *d, DocumentType *type);
    // The device made the sale's receipt, but the stored sale is no longer
    // there to take it (deleted, or closed elsewhere, its mark with it):
    // nothing is written, the cashier is told which receipt is on no sale.
    // unknown: the database did not say.
    bool receiptLost(Document *d, bool unknown);
    bool completionFailed(Document *d, const SaleCommit &commit, int uncertainStep);
    void afterCompletion(Document *d, DocumentType *type);
    struct Settlement;
    // The next sale of the settlement, or its end.
    void settleNext(const std::shared_ptr<Settlement> &run);
    // markGone: the mark of a sale this program held as waiting went with
    // its row. `then` gets whether the sale was settled, from the device's
    // answer (settleAnswered: what is stored of it).
    void settle(const FiscalPending::Mark &mark, bool markGone, QStringList *notices,
                const std::function<void(bool)> &then);
    bool settleAnswered(const FiscalPending::Mark &mark, Document *d, const QString &expected,
                        Fiscalizer::Receipt answer, const QString &reason, QStringList *notices);
    // The row is no longer the one marked (deleted, or closed by another
    // program) before the device was asked: the device is asked what it
    // made of it, then as after an answer. stored: the row as read, or none.
    void settleLost(const FiscalPending::Mark &mark, const std::shared_ptr<Document> &stored, QStringList *notices,
                    const std::function<void(bool)> &then);
    // What the database holds of a marked document now: found 1 yes, 0 no,
    // -1 not known.
    struct StoredRow {
        int found = -1;
        QString status;
        bool marked = false;
        static StoredRow read(int documentId);
    };
    bool answeredForLostRow(int id, const QString &reference, const QString &expectedStatus, const StoredRow &row,
                            Document *answered, Fiscalizer::Receipt answer, const QString &reason,
                            QStringList *notices);
    // What the device made of a marked sale, and why not issued (`then`).
    void askDevice(Document *d, const FiscalPending::Mark &mark,
                   const std::function<void(Fiscalizer::Receipt, QString)> &then);
    // The sale's mark is settled: the copy held among the open documents
    // takes what was stored, and leaves them once closed.
    void settled(int id, bool closed = true);
    // A completion left the sale waiting for its device (storedStatus: the
    // status its mark expects).
    void leftWaiting(Document *d, const QString &reference, const QString &storedStatus);
    // The status a mark's result expects to find: the one it was written
    // with, or (an earlier version's mark) the one the row has.
    static QString expectedStatus(const FiscalPending::Mark &mark, const QString &rowStatus);
    // The status bar's standing notice of what waits, or of what the last
    // settlement found (empty: nothing); done: only sales settled.
    void postWaiting(const QString &text, bool done = false);
    bool settlePeriodDocument(const FiscalPending::Mark &mark, Document *d, Fiscalizer::Receipt answer,
                              const QString &reason, QStringList *notices);
    static QString waitingSource();
    // The status bar's source of what the start-up check settled, apart
    // from what waits: those sales are done.
    static QString settledSource();

    PosCore *m_core;
    // Documents whose completion this core began and has not stored whole:
    // settlement leaves them to the completion that holds them.
    QSet<int> m_completing;
    // The document whose receipt the fiscalizer handles now, from the
    // hand-over to the read-back of what the device did (0: none). The
    // device holds one receipt at a time: any other is refused meanwhile.
    int m_asking = 0;
    bool m_settling = false;
    // The marks of the sales this program knows to wait, so that one whose
    // mark went with its row is still told.
    QHash<int, FiscalPending::Mark> m_waiting;
    // What the start-up settlement settled, told besides what went wrong;
    // in short for the status bar's line.
    QStringList m_found;
    QStringList m_settledShort;
    // The status bar shows what still waits for the device.
    bool m_waitingPosted = false;
};
