#pragma once

#include "Object.h"

#include <QDateTime>

#include <functional>

class ActiveIcon;
class Document;

// Whatever makes a sale or a cash operation fiscal: a fiscal printer, the
// e-fiscalization front or the sales data controller client. Results are
// not returned: a fiscalizer writes the document's fiscal row and
// fiscal id, and a failure shows only in lastError.
//
// The process keeps one current fiscalizer: the first one constructed,
// unless a fiscalizer that must own fiscalization takes it over
// (claimCurrent). The pointer is written while components are created on
// the GUI thread and only read afterwards.
class Fiscalizer : public Object
{
    Q_OBJECT

public:
    explicit Fiscalizer(QObject *parent = nullptr);

    static Fiscalizer *instance();
    ActiveIcon *statusIcon() const { return m_statusIcon; }

    // --- a sale whose fiscalization was under way when the program stopped
    // ReceiptNoAnswer: the device did not answer; asked again at the next
    // settlement, the sale is left as it is meanwhile. ReceiptHeld: the
    // device holds the sale's receipt open and cannot close it itself (not
    // paid in full, or a model without such a close); the sale waits the
    // same way until the receipt is finished or cancelled on the device.
    enum Receipt { ReceiptIssued, ReceiptNotIssued, ReceiptUnknown, ReceiptNoAnswer, ReceiptHeld };
    // What this fiscalizer needs later to tell whether it issued the
    // document's receipt; taken just before fiscalize() and stored with the
    // sale's mark. Empty by default. Empty with lastError set: the device
    // does not answer now, and a cash operation is not to be sent.
    virtual QString receiptReference(Document *document);
    // Whether the receipt of the document was issued. `reference` is what
    // receiptReference() gave, `since` when the fiscalization began.
    // ReceiptIssued: the document carries the result as after fiscalize().
    // Otherwise lastError says why. A fiscalizer that cannot look answers
    // ReceiptUnknown, which is the default. The same two serve a cash
    // operation (deposit, withdrawal, end of day) left under way.
    virtual Receipt findReceipt(Document *document, const QString &reference, const QDateTime &since);
    // Whether the last findReceipt() itself settled a receipt the device
    // held open (cancelled it, or closed it as on no document): its reason
    // then says all that is left to do, and the failure before it is
    // settled. Otherwise that failure stays the sale's reason.
    bool settledOpenReceipt() const { return m_settledOpenReceipt; }

    // --- one sale's receipt at a time
    // Why a receipt of this document cannot be made now (another sale's
    // receipt is under way on the device, or may still be open there);
    // empty (the default) when it can. Asked after receiptReference().
    virtual QString receiptRefusal(Document *document);

    // --- a sale's receipt without waiting for the device
    // A sale's completion never waits in an event loop of its own for the
    // device: a box another window opens meanwhile would stand above that
    // loop and hold the sale until it is closed. It goes on from these
    // calls' answers instead, which run on context's thread (context gone:
    // they do not run).
    // The sale asks for its turn on the device: `turn` runs once nothing
    // can start before it (receipts already on the device or waiting go
    // first), before this returns when nothing waits. From then until
    // endTurn() receipts that come later wait behind the sale. The default
    // gives the turn at once.
    virtual void awaitTurn(Document *document, QObject *context, const std::function<void()> &turn);
    // Hands the sale over and returns; `done` runs when the fiscalizer is
    // through with it, the document as fiscalize() leaves it (its result,
    // or lastError says why). sent false: the receipt never left for the
    // device (refused before), so there is nothing to ask the device about
    // it. The default is fiscalize(), then done(true), before this returns.
    virtual void handOver(Document *document, QObject *context, const std::function<void(bool sent)> &done);
    // The sale is through with the device, its read-back included.
    virtual void endTurn(int documentId);
    // receiptReference() and findReceipt() for a sale's completion, which
    // goes on from their answers: `done` runs with what they answer, on
    // context's thread (context gone: it does not run). The defaults ask
    // them and answer before returning; a fiscalizer whose device answers
    // later answers from the device's answer.
    virtual void takeReference(Document *document, QObject *context, const std::function<void(QString)> &done);
    virtual void readBack(Document *document, const QString &reference, const QDateTime &since, QObject *context,
                          const std::function<void(Receipt)> &done);

    // --- what a sale may carry
    // Why this fiscalizer cannot issue a sale with a tax exemption; empty
    // (the default) when it can. The sales screen asks before it sets an
    // exemption, so that the cashier learns it before taking the payment.
    virtual QString taxExemptRefusal() const;

public slots:
    virtual void fiscalize(Document *document) = 0;
    virtual void deposit(double amount) = 0;
    virtual void withdraw(double amount) = 0;
    virtual void openDrawer() = 0;
    virtual void sumReport(QDateTime dtStart, QDateTime dtStop) = 0;
    virtual void getTaxRates();

protected:
    // For fiscalizers that take over whatever was configured before them.
    static void claimCurrent(Fiscalizer *fiscalizer);
    // fiscalize() of a fiscalizer whose hand-over goes on from its
    // service's answer: the hand-over, awaited in a local loop.
    void awaitHandOver(Document *document);
    // Such a hand-over's end: `done` runs while the caller's context lives,
    // with sent true (the service was asked, or lastError says why not:
    // the completion looks at the document either way).
    static std::function<void()> handOverEnd(QObject *context, const std::function<void(bool)> &done);
    void setSettledOpenReceipt(bool settled) { m_settledOpenReceipt = settled; }

private:
    ActiveIcon *m_statusIcon = nullptr;
    bool m_settledOpenReceipt = false;
};
