// The synchronising core end to end against the central-server stand-in:
// a completed sale pushed and confirmed, a history of sales pushed in
// batches (a failed one ends the push, a stop comes between two), online
// validation, fiscalization
// through the server (answer, refusal, silence), a pulled document taken
// over once, cards, files of a reply kept inside the data folder, and a
// file download that counts the files it did not get.
#include "Card.h"
#include "CentralServer.h"
#include "CoreMessageHandler.h"
#include "Document.h"
#include "FailedJobs.h"
#include "DocumentFixture.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "Fiscal.h"
#include "FileModel.h"
#include "FixedClock.h"
#include "Job.h"
#include "JobCenter.h"
#include "LogCapture.h"
#include "OpenDocumentModel.h"
#include "PaymentTypeModel.h"
#include "PosSync.h"
#include "Sync.h"
#include "SyncSales.h"
#include "TempWorkDir.h"
#include "TestFiscalizer.h"
#include "User.h"

#include <QtTest>

namespace {
QStringList commands(const QList<QJsonObject> &requests)
{
    QStringList seen;
    for (const QJsonObject &r : requests) {
        seen << r.value("command").toString();
        // Every request reached the server with a valid token and envelope.
        if (r.value("auth").toString() != "ok" || r.value("envelope").toString() != "ok")
            seen << "REFUSED:" + r.value("auth").toString() + "/" + r.value("envelope").toString();
    }
    return seen;
}

// The ids a member of each push request carried ("documents", "shifts"),
// or the number it gave ("lines"), as the server saw them.
QList<QVariant> perPush(const QList<QJsonObject> &requests, const char *member)
{
    QList<QVariant> seen;
    for (const QJsonObject &r : requests) {
        if (r.value("command").toString() == "push")
            seen << r.value(QLatin1String(member)).toVariant();
    }
    return seen;
}

QVariantList ids(const QList<int> &values)
{
    QVariantList list;
    for (int value : values)
        list << value;
    return list;
}

// Closed sales of the database that wait for the push, oldest first.
QStringList unsent(DocumentFixture &db)
{
    return db.cli("SELECT id FROM document WHERE status = 'ok' AND remote_id IS NULL ORDER BY id");
}

QStringList texts(const QList<int> &values)
{
    QStringList list;
    for (int value : values)
        list << QString::number(value);
    return list;
}

// What the program's own log handler writes, from every thread.
class ProgramLog
{
public:
    ProgramLog()
        : m_previous(qInstallMessageHandler(nullptr))
        , m_handler(new CoreMessageHandler)
    {
        QObject::connect(
            m_handler, &CoreMessageHandler::onMessage, m_handler,
            [this](const QString &line) {
                QMutexLocker lock(&m_mutex);
                m_lines << line;
            },
            Qt::DirectConnection);
    }
    ~ProgramLog()
    {
        delete m_handler;
        qInstallMessageHandler(m_previous);
    }
    int count(const QString &fragment) const
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_lines.begin(), m_lines.end(),
                                 [&fragment](const QString &line) { return line.contains(fragment); }));
    }

private:
    QtMessageHandler m_previous;
    CoreMessageHandler *m_handler;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Seven closed sales waiting for the push, the stand-in (with its
// arguments, at the path given) and the core that pushes them three at a
// time.
struct PushedHistory {
    explicit PushedHistory(const QStringList &serverArguments = {}, const QString &path = QStringLiteral("/sync"))
        : sales(SyncSales::closedSales(7))
        , server(serverArguments)
    {
        core.setObjectName("pos-sync");
        core.setUrl(server.url(path));
        core.setPushBatchSize(3);
    }
    const QList<int> sales;
    CentralServer server;
    PosSync core;
};
} // namespace

class TestPosSync : public QObject
{
    Q_OBJECT

private slots:
    void init() { SyncSales::signIn(); }

    void cleanup() { User::current()->clearValues(); }

    // A completed sale of a synchronised type is pushed at once and takes
    // the server's id; a refused one stays pending for the next push.
    void saleIsPushedAndConfirmed_data() { DbFixture::addEngineRows(); }

    void saleIsPushedAndConfirmed()
    {
        SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        CentralServer server;
        TestFiscalizer fiscal;
        PosSync core;
        core.setObjectName("pos-sync");
        core.setUrl(server.url());

        QScopedPointer<Document> sale(SyncSales::sale(1));
        LogCapture log;
        QVERIFY(core.completeDocument(sale.data()));
        core.waitForJob();
        QCOMPARE(commands(server.requests(1)), QStringList{"push"});
        QVERIFY2(core.lastError().isEmpty(), qPrintable(core.lastError()));
        // The pool thread keeps to its own connection, also as it lets go
        // of its statements.
        QVERIFY(!log.contains("does not belong to the calling thread"));
        QVERIFY(core.pendingDocuments.isEmpty());
        QVERIFY(core.pendingShifts.isEmpty());
        QCOMPARE(db.cli("SELECT remote_id > 10000 FROM document WHERE status = 'ok'"), QStringList{"1"});
        QCOMPARE(db.cli("SELECT remote_id > 10000, remote_version > 0 FROM shift"), QStringList{"1|1"});

        // Refused by the server: counted, kept, sent again by the next push.
        QScopedPointer<Document> refused(SyncSales::sale(1, "odbij"));
        QVERIFY(core.completeDocument(refused.data()));
        core.waitForJob();
        QCOMPARE(core.pendingDocuments.keys(), QList<int>{refused->id()});
        core.push(false);
        core.waitForJob();
        const QList<QJsonObject> seen = server.requests(3);
        QCOMPARE(commands(seen), (QStringList{"push", "push", "push"}));
        QCOMPARE(core.pendingDocuments.keys(), QList<int>{refused->id()});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE status = 'ok' AND remote_id IS NULL"), QStringList{"1"});
    }

    // A history of closed sales goes in batches of bounded size, oldest
    // first, shifts with them: the server gets every sale and shift once,
    // each whole with its lines, and each it takes is marked. Only one
    // batch is held: a sale the server refused in the first is not kept in
    // memory to the end, it waits in the database for the next push. The
    // log notes a batch, not the loading of every sale.
    void historyIsPushedInBatches_data() { DbFixture::addEngineRows(); }

    void historyIsPushedInBatches()
    {
        SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        QVERIFY(db.exec("INSERT INTO shift (id, user_id, active_user_id, start) VALUES "
                        "(2, 7, 7, '2026-03-01 09:00:00'), (3, 7, 7, '2026-03-01 09:10:00'), "
                        "(4, 7, 7, '2026-03-01 09:20:00'), (5, 7, 7, '2026-03-01 09:30:00')"));
        PushedHistory history;
        const QList<int> &sales = history.sales;
        PosSync &core = history.core;
        QCOMPARE(sales.size(), 7);
        QVERIFY(db.exec(QString("UPDATE document SET note = 'odbij' WHERE id = %1").arg(sales.first())));
        {
            ProgramLog log;
            core.push(false);
            QTRY_VERIFY_WITH_TIMEOUT(!core.jobRunning(), 30000);
            QCOMPARE(log.count(QString::fromUtf8("Učitavanje stavki za dokument")), 0);
            QCOMPARE(log.count("Ucitavanje dokumenata za sinhronizaciju, paket"), 3);
        }
        const QList<QJsonObject> seen = history.server.requests(4, 2000);
        QCOMPARE(commands(seen), (QStringList{"push", "push", "push"}));
        QCOMPARE(perPush(seen, "documents"),
                 (QList<QVariant>{ids(sales.mid(0, 3)), ids(sales.mid(3, 3)), ids(sales.mid(6))}));
        QCOMPARE(perPush(seen, "shifts"), (QList<QVariant>{QVariantList{1, 2, 3}, QVariantList{4, 5}, QVariantList{}}));
        QCOMPARE(perPush(seen, "lines"), (QList<QVariant>{3, 3, 1}));
        QCOMPARE(perPush(seen, "repeated"), (QList<QVariant>{QVariantList{}, QVariantList{}, QVariantList{}}));
        QCOMPARE(unsent(db), texts(sales.mid(0, 1)));
        QCOMPARE(db.cli("SELECT COUNT(DISTINCT remote_id) FROM document WHERE status = 'ok'"), QStringList{"6"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM shift WHERE remote_version IS NULL"), QStringList{"0"});
        QVERIFY(core.pendingDocuments.isEmpty());
        QVERIFY(core.pendingShifts.isEmpty());

        core.push(false);
        QTRY_VERIFY_WITH_TIMEOUT(!core.jobRunning(), 10000);
        const QList<QJsonObject> again = history.server.requests(4);
        QCOMPARE(commands(again), (QStringList{"push", "push", "push", "push"}));
        QCOMPARE(perPush(again, "documents").last(), QVariant(ids(sales.mid(0, 1))));
        QCOMPARE(perPush(again, "shifts").last(), QVariant(QVariantList()));
    }

    // A batch the server refuses ends the push: the batches after it are
    // not sent, and everything from the refused one on waits for the next
    // push, which sends it.
    void refusedBatchEndsThePush()
    {
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TempWorkDir dir;
        FailedJobs failed;
        PushedHistory history({"--fail-push", "2"});
        const QList<int> &sales = history.sales;
        PosSync &core = history.core;
        QCOMPARE(sales.size(), 7);
        LogCapture log;
        log.setQuiet(true);
        core.push(false);
        QTRY_VERIFY_WITH_TIMEOUT(!core.jobRunning(), 30000);
        QList<QJsonObject> seen = history.server.requests(3, 1500);
        QCOMPARE(perPush(seen, "documents"), (QList<QVariant>{ids(sales.mid(0, 3)), ids(sales.mid(3, 3))}));
        QCOMPARE(unsent(db), texts(sales.mid(3)));
        QCOMPARE(failed.all(), QStringList{"pos-sync: Push sinhronizacija: Server trenutno ne prima dokumente"});

        core.push(false);
        QTRY_VERIFY_WITH_TIMEOUT(!core.jobRunning(), 30000);
        seen = history.server.requests(5, 1500);
        QCOMPARE(perPush(seen, "documents").mid(2), (QList<QVariant>{ids(sales.mid(3, 3)), ids(sales.mid(6))}));
        QCOMPARE(unsent(db), QStringList());
        QCOMPARE(failed.all().size(), 1);
    }

    // A push asked to stop (its job cancelled, as the program's end asks
    // too) stops between batches: the batch under way is sent and marked,
    // the rest waits unsent.
    void stoppedPushEndsBetweenBatches()
    {
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TempWorkDir dir;
        PushedHistory history({"--delay", "1"}, "/slow");
        const QList<int> &sales = history.sales;
        PosSync &core = history.core;
        QCOMPARE(sales.size(), 7);
        QSettings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat).setValue("jobcenter/gui", false);
        JobCenter::instance();
        QMutex lock;
        std::shared_ptr<JobPresence> push;
        const QMetaObject::Connection created = connect(
            JobCenter::current(), &JobCenter::jobCreated, this,
            [&](Job *job) {
                QMutexLocker locker(&lock);
                if (job->name().endsWith(QStringLiteral("Push sinhronizacija")))
                    push = job->presence();
            },
            Qt::DirectConnection);
        core.push(false);
        // The first batch waits for the slow server's answer.
        QCOMPARE(history.server.requests(1).size(), 1);
        {
            QMutexLocker locker(&lock);
            QVERIFY(push);
            std::lock_guard<std::mutex> alive(push->lock);
            QVERIFY(push->job);
            push->job->setTerminate(true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!core.jobRunning(), 10000);
        disconnect(created);
        QCOMPARE(history.server.requests(2, 1500).size(), 1);
        QCOMPARE(unsent(db), texts(sales.mid(3)));
    }

    // A type that is always validated online is not completed when the
    // server refuses it, and nothing is numbered or fiscalized.
    void onlineValidationGuardsCompletion_data() { DbFixture::addEngineRows(); }

    void onlineValidationGuardsCompletion()
    {
        SYNC_FIXTURE(db);
        CentralServer server;
        PosSync core;
        core.setUrl(server.url());
        QScopedPointer<Document> refused(SyncSales::sale(15, "odbij"));
        QVERIFY(!core.completeDocument(refused.data()));
        QCOMPARE(refused->status(), QStringLiteral("open"));
        QCOMPARE(core.lastError(), QStringLiteral("Dokument nije odobren"));
        QScopedPointer<Document> accepted(SyncSales::sale(15));
        QVERIFY(core.completeDocument(accepted.data()));
        core.waitForJob();
        QCOMPARE(commands(server.requests(3)), (QStringList{"checkout", "checkout", "push"}));
        QCOMPARE(db.cli("SELECT type_id, status FROM document WHERE status = 'ok'"), QStringList{"15|ok"});
    }

    void fiscalizeThroughServer_data() { DbFixture::addEngineRows(); }

    void fiscalizeThroughServer()
    {
        SYNC_FIXTURE(db);
        CentralServer server;
        PosSync core;
        core.setUrl(server.url());
        QScopedPointer<Document> sale(SyncSales::sale(1));
        sale->setStatus("ok");
        QVERIFY(sale->dbSave());
        const int id = sale->id();
        core.autoPrintDocument(sale.data());
        QCOMPARE(core.pendingPrintId(), id);
        QSignalSpy prints(&core, &PosCore::doPrintDocumentId);

        QVERIFY(core.fiscalizeDocumentJob(sale.data()));
        QCOMPARE(sale->fiscal()->signature(), QStringLiteral("SIG-S"));
        QCOMPARE(prints.count(), 1);
        QCOMPARE(prints.at(0), (QVariantList{id, true, false}));
        QCOMPARE(core.pendingPrintId(), 0);
        // Only the document's own columns come from the reply: never its
        // id, status or type, and no column the table does not have.
        QCOMPARE(db.cli(QString("SELECT id, status, type_id, number, fiscal_id FROM document WHERE id = %1").arg(id)),
                 QStringList{QString("%1|ok|1|12|%1").arg(id)});
        QCOMPARE(db.cli("SELECT signature, code, number, url FROM fiscal"),
                 QStringList{"SIG-S|IKOF-S|12/2026|https://efi.example/ic?iic=1"});
        QVERIFY(!sale->contains("unknown_column"));

        const QDateTime at(QDate(2026, 3, 1), QTime(8, 0));
        QCOMPARE(core.fiscalizeDepositJob(150, at), QStringLiteral("DEP-1"));
        QCOMPARE(core.fiscalizeWithdrawJob(90, at), QString());
        const QList<QJsonObject> seen = server.requests(3);
        QCOMPARE(commands(seen), (QStringList{"fiscalize", "fiscalize", "fiscalize"}));
        QCOMPARE(seen.at(1).value("keys").toArray().contains("deposit"), true);

        // A refusal is a failure and leaves the document as it was.
        QScopedPointer<Document> other(SyncSales::sale(1));
        core.setUrl(server.url("/error"));
        QVERIFY(!core.fiscalizeDocumentJob(other.data()));
        QCOMPARE(core.lastError(), QStringLiteral("Server odbija zahtjev"));
        QVERIFY(other->fiscal()->signature().isEmpty());
        QCOMPARE(other->number(), 0);
    }

    // The job slots are reachable by name, as the loader calls them: while
    // a push runs on the pool, a push or a full download asked by name is
    // refused, never run beside it on the same pending documents.
    void jobSlotsByNameWhileAJobRuns()
    {
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        CentralServer server({"--delay", "1"});
        TestFiscalizer fiscal;
        PosSync core;
        core.setObjectName("pos-sync");
        core.setUrl(server.url("/slow"));
        QScopedPointer<Document> sale(SyncSales::sale(1));
        QVERIFY(core.completeDocument(sale.data()));
        QVERIFY(core.jobRunning());
        for (const char *slot : {"pushJob", "cloneJob", "pullStockJob"}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pos-sync Job is allready running"));
            QVERIFY(QMetaObject::invokeMethod(&core, slot, Qt::DirectConnection));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pos-sync Job is allready running"));
        core.push(true);
        core.waitForJob();
        QVERIFY(!core.jobRunning());
        QCOMPARE(commands(server.requests(2, 1500)), QStringList{"push"});
        // Once it has ended, a push by name runs.
        QVERIFY(QMetaObject::invokeMethod(&core, "pushJob", Qt::DirectConnection, Q_ARG(bool, false)));
        QCOMPARE(commands(server.requests(2)), (QStringList{"push", "push"}));
    }

    // A silent server costs the till no more than the time-out.
    void silentServerTimesOut()
    {
        SQLITE_SYNC_FIXTURE(db);
        CentralServer server;
        PosSync core;
        core.setUrl(server.url("/silent"));
        Sync::instance()->setTimeout(400);
        QScopedPointer<Document> sale(SyncSales::sale(1));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!core.fiscalizeDocumentJob(sale.data()));
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY2(core.lastError().contains("nije odgovorio"), qPrintable(core.lastError()));
        QCOMPARE(core.fiscalizeDepositJob(10, QDateTime::currentDateTime()), QString());
        // The card look-up falls back to the local table.
        core.findCard("123");
        QVERIFY(core.currentCard());
        QCOMPARE(core.currentCard()->name(), QStringLiteral("Lokalna"));
        delete core.currentCard();
    }

    void pulledDocumentIsTakenOverOnce_data() { DbFixture::addEngineRows(); }

    void pulledDocumentIsTakenOverOnce()
    {
        SYNC_FIXTURE(db);
        CentralServer server;
        PosSync core;
        core.setUrl(server.url());
        Document *current = core.currentDocument();
        QVERIFY(current);
        core.pullDocumentJob("invoice", 17);
        QCOMPARE(current->documentItemModel()->rowCount(), 1);
        QCOMPARE(current->documentItemModel()->at(0)->quantity(), 2.0);
        QCOMPARE(current->documentGraphModel()->rowCount(), 1);
        QCOMPARE(current->documentGraphModel()->at(0)->name(), QStringLiteral("17:1:P-17"));
        QCOMPARE(current->code(), QStringLiteral("P-17"));
        QVERIFY(current->note().endsWith("sa servera"));
        QCOMPARE(db.cli(QString("SELECT name FROM document_graph WHERE parent_id = %1").arg(current->id())),
                 QStringList{"17:1:P-17"});

        core.pullDocumentJob("invoice", 17);
        QCOMPARE(core.lastError(), QStringLiteral("Dokument 17 je već pridružen"));
        QCOMPARE(current->documentItemModel()->rowCount(), 1);
        QCOMPARE(current->documentItemModel()->at(0)->quantity(), 2.0);
        QCOMPARE(current->documentGraphModel()->rowCount(), 1);
    }

    void cardFromServer_data() { DbFixture::addEngineRows(); }

    void cardFromServer()
    {
        SYNC_FIXTURE(db);
        CentralServer server;
        PosSync core;
        core.setUrl(server.url());
        QSignalSpy cards(&core, &PosCore::currentCardChanged);
        core.findCard("777");
        QCOMPARE(cards.count(), 1);
        QCOMPARE(core.currentCard()->code(), QStringLiteral("777"));
        QCOMPARE(db.cli("SELECT id, code, subject_id FROM card WHERE code = '777'"), QStringList{"7|777|2"});
        // An unknown card is a server error; the local table answers then.
        core.findCard("nema");
        QCOMPARE(core.lastError(), QStringLiteral("Greska citanja kartice: Kartica nije pronadjena"));
        QCOMPARE(cards.count(), 1);
        delete core.currentCard();
    }

    // The window of a document taken from the server names what the cashier
    // asked for (the menu's "Učitaj račun", a type), not the server's key.
    void pullWindowNamesWhatWasAsked()
    {
        SQLITE_SYNC_FIXTURE(db);
        TempWorkDir dir;
        CentralServer server;
        PosSync core;
        core.setObjectName(QStringLiteral("PosSync"));
        core.setUrl(server.url());
        QSettings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat).setValue("jobcenter/gui", false);
        JobCenter::instance();
        QStringList titles;
        const QMetaObject::Connection created = connect(JobCenter::current(), &JobCenter::jobCreated, this,
                                                        [&titles](Job *job) { titles << job->name(); });
        LogCapture log;
        log.setQuiet(true);
        core.pullDocumentJob("invoice", 17);
        core.pullDocumentJob("service", 18);
        const DocumentType *estimate = PosCore::documentTypes()->type(4);
        QVERIFY(estimate);
        core.pullDocumentJob(QString(), 0, 4, 2);
        disconnect(created);
        QCOMPARE(titles.filter("Sinhronizacija dokumenta"),
                 (QStringList{QString::fromUtf8("PosSync: Sinhronizacija dokumenta račun"),
                              QString::fromUtf8("PosSync: Sinhronizacija dokumenta nalog za servis"),
                              QStringLiteral("PosSync: Sinhronizacija dokumenta ") + estimate->name()}));
    }

    // The file download counts the files the server did not give: its job
    // ends failed with the server's reason, not as if all had come.
    void lazyDownloadCountsMissingFiles()
    {
        SQLITE_SYNC_FIXTURE(db);
        TempWorkDir dir;
        QVERIFY(db.exec("INSERT INTO file (id, name, size, path, version, updated) VALUES "
                        "(901, 'a.png', 0, 'a.png', 1, 0), (902, 'b.png', 0, 'b.png', 1, 0)"));
        FileModel::instance()->load();
        CentralServer server;
        PosSync core;
        core.setUrl(server.url());
        QSettings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat).setValue("jobcenter/gui", false);
        JobCenter::instance();
        int errors = -1;
        QString reason;
        const QMetaObject::Connection created = connect(JobCenter::current(), &JobCenter::jobCreated, this, [&](Job *job) {
            connect(job, &Job::finished, this, [&errors, &reason, job] {
                errors = job->errorCount();
                reason = job->lastError();
            });
        });
        core.startLazy();
        disconnect(created);
        QCOMPARE(errors, 2);
        QVERIFY2(reason.contains("Fajl nije pronadjen"), qPrintable(reason));
    }

    // The push a sale starts runs on the pool: its failure is its job's
    // (the status area shows it), never the core's outcome, which the sales
    // screen reads when the next sale is closed.
    void pushOnThePoolKeepsItsFailureToItsJob()
    {
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TempWorkDir dir;
        FailedJobs failed;
        TestFiscalizer fiscal;
        PosSync core;
        core.setObjectName(QStringLiteral("pos-sync"));
        core.setUrl(QStringLiteral("http://127.0.0.1:1/sync"));
        LogCapture log;
        log.setQuiet(true);
        QScopedPointer<Document> sale(SyncSales::sale(1));
        QVERIFY(core.completeDocument(sale.data()));
        // Waited for without a wait on its future, which may run a job not
        // yet started in the waiting thread itself.
        QTRY_VERIFY_WITH_TIMEOUT(!core.jobRunning(), 10000);
        QCOMPARE(core.lastError(), QString());
        QCOMPARE(failed.all().size(), 1);
        QVERIFY2(failed.all().first().startsWith(QStringLiteral("pos-sync: Push sinhronizacija: NetworkError: ")),
                 qPrintable(failed.all().first()));
        // The next sale's outcome is its own.
        core.setLastError(QStringLiteral("Račun nije odštampan"));
        core.push(false);
        QTRY_VERIFY_WITH_TIMEOUT(!core.jobRunning(), 10000);
        QCOMPARE(core.lastError(), QStringLiteral("Račun nije odštampan"));
        QCOMPARE(failed.all().size(), 2);
    }

    // A full download that gets no answer counts one failure and says the
    // server did not answer, with the reason; never "-1 records". The
    // failure is logged once, by its source (the transport), not again by
    // the core that copies it nor by the job that shows it.
    void cloneWithoutAnswerSaysSo()
    {
        SQLITE_SYNC_FIXTURE(db);
        TempWorkDir dir;
        PosSync core;
        core.setObjectName(QStringLiteral("Sinhronizacija"));
        core.setUrl(QStringLiteral("http://127.0.0.1:1/sync"));
        QSettings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat).setValue("jobcenter/gui", false);
        JobCenter::instance();
        int errors = -2;
        QString reason;
        const QMetaObject::Connection created = connect(JobCenter::current(), &JobCenter::jobCreated, this, [&](Job *job) {
            if (!job->name().endsWith(QStringLiteral("Clone sinhronizacija")))
                return;
            connect(job, &Job::finished, this, [&errors, &reason, job] {
                errors = job->errorCount();
                reason = job->lastError();
            });
        });
        LogCapture log;
        core.cloneJob();
        disconnect(created);
        QCOMPARE(errors, 1);
        QStringList said;
        for (const LogCapture::Line &line : log.lines()) {
            if (line.type == QtCriticalMsg && line.text.contains(QStringLiteral("Connection refused")))
                said << line.text;
        }
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(QStringLiteral("\"Sync\" \"NetworkError: ")), qPrintable(said.first()));
        QCOMPARE(core.lastError(), Sync::instance()->lastError());
        QVERIFY2(reason.startsWith(QStringLiteral("Nema odgovora servera: NetworkError: ")), qPrintable(reason));
        QVERIFY2(!reason.contains(QStringLiteral("-1")), qPrintable(reason));
    }

    // Files of a reply are written only inside the folder of the server's
    // files; a refused one is a failure of the reply.
    void pulledFilesStayInDataFolder()
    {
        SQLITE_SYNC_FIXTURE(db);
        TempWorkDir dir;
        PosSync core;
        const QByteArray data = QByteArray("sadrzaj").toBase64();
        const QString reply = QString(R"({"file": {"id": %1, "path": "%2", "name": "f", "version": 2,
                                       "mime": "text/plain", "data": "%3"}})");
        QCOMPARE(core.simulateResponse(reply.arg(50).arg("../izvan.txt").arg(QString(data)).toUtf8(), "pull"), 1);
        QVERIFY2(core.lastError().startsWith("Fajl 50 nije sacuvan: "), qPrintable(core.lastError()));
        QVERIFY(!QFile::exists(dir.path() + "/../izvan.txt"));
        QVERIFY(!QFile::exists("izvan.txt"));
        QCOMPARE(core.simulateResponse(reply.arg(51).arg("data/slike/u.txt").arg(QString(data)).toUtf8(), "pull"), 0);
        QFile written("data/files/slike/u.txt");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("sadrzaj"));
        QVERIFY(!QFile::exists("data/slike/u.txt"));

        // Paths that name the program's own files under the data folder
        // (settings, a fiscal journal) leave them as they are.
        QVERIFY(QDir().mkpath("data/fiscal/journal"));
        const QStringList own{"data/settings.ini", "data/fiscal/journal/41.json"};
        for (const QString &path : own) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("vlastiti");
        }
        int id = 60;
        for (const QString &path : own) {
            QCOMPARE(core.simulateResponse(reply.arg(id++).arg(path).arg(QString(data)).toUtf8(), "pull"), 0);
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("vlastiti"));
            QFile server("data/files/" + path.mid(5));
            QVERIFY(server.open(QIODevice::ReadOnly));
            QCOMPARE(server.readAll(), QByteArray("sadrzaj"));
        }
    }
};

QTEST_MAIN(TestPosSync)
#include "tst_possync.moc"
