#pragma once

#include "PosCore.h"

#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>

#include <atomic>

class ActiveIcon;
class Shift;

// The point-of-sale core of an installation that works against the
// central server: it pushes shifts and completed documents, downloads
// master data, checks documents and discounts online, fetches documents,
// cards, files and stock, fiscalizes through the server, and applies
// every reply to the local tables.
//
// Push, full download and stock refresh run on the global thread pool, one
// at a time; every other command runs in its caller's thread and waits for
// the reply in the transport's local event loop.
class PosSync : public PosCore
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(int remoteId READ remoteId WRITE setRemoteId NOTIFY remoteIdChanged)

public:
    Q_INVOKABLE explicit PosSync(QObject *parent);
    Q_INVOKABLE PosSync();
    ~PosSync() override;

    QString url() const;
    QString token() const { return m_token; }
    int remoteId() const { return m_remoteId; }
    void setRemoteId(int remoteId);

    ActiveIcon *syncIcon() const { return m_syncIcon; }
    ActiveIcon *uploadIcon() const { return m_uploadIcon; }
    ActiveIcon *downloadIcon() const { return m_downloadIcon; }
    ActiveIcon *filesIcon() const { return m_filesIcon; }

    // Documents and shifts sent and not yet confirmed, by local id: the
    // batch a push sends now, or the unconfirmed rest of the last one. The
    // push job fills and sends them, and the confirmations of any push
    // reply (also one read in another thread) empty them: both under
    // pendingMutex.
    QMap<int, Document *> pendingDocuments;
    QMap<int, Shift *> pendingShifts;
    QMutex pendingMutex;
    QList<int> lazyFiles;

    // How many documents, and how many shifts, one push request carries at
    // most. A push loads and holds one batch at a time: its memory does not
    // grow with the history a till that works alone keeps unsent, and a
    // server that does not answer costs it one batch's loading.
    static constexpr int pushBatchLimit = 100;
    int pushBatchSize() const { return m_pushBatchSize.load(); }
    // Smaller batches for tests and benchmarks; not a setting of the till.
    void setPushBatchSize(int size);

    int pendingPrintId() const;
    void setPendingPrintId(int id);
    // Takes the waiting print when it is this document's; 0 otherwise.
    int takePendingPrint(int documentId);
    // Whether a job (push, full download, stock) runs now, on the pool or
    // called by name.
    bool jobRunning() const;
    // Waits for the running pool job (tests, shutdown).
    void waitForJob();
    // How many files the file download would fetch now.
    int lazyFileCount();
    // Why the newest exchange with the server got no answer (the
    // transport's reason); empty once the server answered, or before any
    // exchange. Any thread's exchange counts: the push after every sale runs
    // in the pool.
    QString unansweredReason() const;
    QString lazyError() const { return m_lazyError; }

    using PosCore::findCard;

signals:
    void urlChanged(QString url);
    void tokenChanged(QString token);
    void remoteIdChanged();

public slots:
    void setUrl(QString url);
    void setToken(QString token);

    QJsonObject jsonObjectInit();
    QJsonObject getResponse(QJsonObject request);
    int sync(QJsonObject request);
    int simulateResponse(QByteArray data, QString command);

    // push(), pull() and refreshStock() run their job on the thread pool,
    // pushJob(), cloneJob() and pullStockJob() in the caller's thread; each
    // of them refuses with a warning while another of them runs.
    void push(bool all = false);
    void pushJob(bool all = false);
    void pull();
    void timepull(int from, int to);
    void cloneJob();
    int pullDocumentJob(QString type = QString(), int id = 0, int typeId = 0, int customerId = 0);
    int pullCardJob(QString code, QString type = QStringLiteral("barcode"));
    int pullFileJob(int id);
    void prepareLazy();
    // Downloads every file whose content is missing or out of date; returns
    // how many the server did not give (lazyError() says why the last did not).
    int startLazy();
    void stopLazy();
    void pullStockJob();
    bool pushSubjectJob(Subject *s);
    bool pushItemBarcodeJob(ItemBarcode *ibc);

    bool fiscalizeDocumentJob(Document *document);
    QString fiscalizeDepositJob(double amount, QDateTime at);
    QString fiscalizeWithdrawJob(double amount, QDateTime at);

    void loadDocumentFromJson(Document *doc, QJsonObject e);
    int readResponse(QJsonObject jo, QString command);
    void loadResponseFile();

    bool insertSubject(Subject *s) override;
    void refreshStock() override;
    void findCard(QString code, QString type) override;
    bool checkoutDiscountJob(Discount *discount) override;
    bool checkoutDocumentJob(Document *document) override;
    bool insertItemBarcode(ItemBarcode *ibc) override;
    void autoPrintDocument(Document *d) override;
    bool completeDocument(Document *d) override;

private:
    // The one entry of every job: a job runs only while it holds the
    // object's job claim, taken here (false, with the warning, when another
    // job holds it) and given back when the job ends. On the pool the claim
    // is taken before the job is queued.
    bool claimJob();
    void releaseJob();
    bool runJob(void (PosSync::*body)(bool), bool all = false);
    bool startJob(void (PosSync::*body)(bool), bool all = false);
    // The job bodies: never slots, so nothing reaches them by name.
    void pushBody(bool all);
    // One request of a push: the shifts and documents of the batch (their
    // documents loaded here) sent and their confirmations stored. The
    // reply's count of failures, 1 for an exchange without an answer;
    // *answered tells whether the server took the request at all.
    int pushBatch(int batch, const QList<Shift *> &shifts, const QList<int> &documentIds, bool *answered);
    void cloneBody(bool);
    void stockBody(bool);
    QString fiscalizeCash(const QString &member, const QString &jobName, double amount, const QDateTime &at);
    // The "fiscal" member of a fiscalization answer that may be stored: an
    // object without "error", its texts as texts, with a signature.
    static bool isFiscalResult(const QJsonValue &fiscal);
    // sync() that also hands back the reply (empty when there was none).
    int exchange(const QJsonObject &request, QJsonObject *reply);
    void clearPending();

    QString m_url;
    QString m_token;
    int m_remoteId = 0;
    ActiveIcon *m_syncIcon = nullptr;
    ActiveIcon *m_uploadIcon = nullptr;
    ActiveIcon *m_downloadIcon = nullptr;
    ActiveIcon *m_filesIcon = nullptr;
    QFuture<void> m_jobFuture;
    std::atomic<bool> m_jobClaimed{false};
    std::atomic<int> m_pushBatchSize{pushBatchLimit};
    mutable QMutex m_printMutex;
    int m_pendingPrintId = 0;
    bool m_lazyStopped = false;
    QString m_lazyError;
    mutable QMutex m_answerMutex;
    QString m_unanswered;
};
