#pragma once

#include "Fiscalizer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class Document;

// A fiscalizer that answers at once: on success it signs the document's
// fiscal row (and gives it a fiscal id), on failure it leaves only its
// lastError. It takes over as the current fiscalizer while it lives.
//
// With a journal it is a device that keeps what it issued: every receipt
// is a line of the journal file, synced to the disk before fiscalize()
// returns, and findReceipt() answers from that file, as a fiscal device
// answers from its memory after the till stopped.
class TestFiscalizer : public Fiscalizer
{
    Q_OBJECT

public:
    explicit TestFiscalizer(QObject *parent = nullptr);
    ~TestFiscalizer() override;

    // Empty: fiscalize succeeds; otherwise the error every call leaves.
    QString failWith;
    QList<int> fiscalized;
    // The journal file; none when empty.
    QString journal;
    // findReceipt() cannot look: a device that does not answer (blind), or
    // one that answers but cannot tell (unsure).
    bool blind = false;
    bool unsure = false;
    // findReceipt() finds the receipt held open on the device, not paid in
    // full: it waits there for the cashier.
    bool held = false;
    // What receiptReference() gave, and what findReceipt() was handed.
    QList<QString> references;
    QString inquired;
    // Runs at the start of every fiscalize(), while the completion waits.
    std::function<void(Document *)> during;
    // Runs at the start of every findReceipt(), while the settlement waits.
    std::function<void(Document *)> duringFind;

    // The receipts of the journal: document id, code and signature. The
    // lines that hold no record (cut by a kill) go to `unread`, numbered.
    struct Issued
    {
        int documentId = 0;
        QString code;
        QString signature;
    };
    static QList<Issued> readJournal(const QString &path, QStringList *unread = nullptr);

    QString receiptReference(Document *document) override;
    Receipt findReceipt(Document *document, const QString &reference, const QDateTime &since) override;

    // A device that answers a sale's hand-over later: with answerLater the
    // hand-over keeps the document until answerNow() fiscalizes it and
    // answers (fiscalize() itself still answers at once).
    bool answerLater = false;
    void handOver(Document *document, QObject *context, const std::function<void(bool sent)> &done) override;
    bool holding() const { return bool(m_done); }
    void answerNow();

public slots:
    void fiscalize(Document *document) override;
    void deposit(double) override {}
    void withdraw(double) override {}
    void openDrawer() override {}
    void sumReport(QDateTime, QDateTime) override {}

private:
    QPointer<Document> m_held;
    QPointer<QObject> m_context;
    std::function<void(bool)> m_done;
};
