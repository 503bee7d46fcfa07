// The synchronisation menu's four loaders against the central-server
// stand-in: what each asks the server for, from the customer on the
// document or the id the cashier types, what a document that is not empty
// refuses, and what is taken over into the document being sold.
#include "CentralServer.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "FileModel.h"
#include "FixedClock.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentTypeModel.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PosSync.h"
#include "PosSyncMenu.h"
#include "Sync.h"
#include "SyncSales.h"
#include "TempWorkDir.h"
#include "User.h"

#include <QInputDialog>
#include <QtTest>

namespace {

// Types in the id dialog and confirms it, or cancels it.
void typeId(const QString &text, bool cancel = false)
{
    ModalHelper::onNextModal([text, cancel](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        QVERIFY(dialog);
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog->cancelButtonText(), QStringLiteral("Odustani"));
        if (cancel) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

// What the last request pulled: the member of that kind, as the server saw it.
QJsonValue pulled(CentralServer &server, int count, const QString &kind)
{
    const QList<QJsonObject> requests = server.requests(count);
    if (requests.size() < count)
        return QJsonValue(QStringLiteral("only %1 requests").arg(requests.size()));
    const QJsonObject last = requests.last();
    if (last.value("command").toString() != "pull" || last.value("auth").toString() != "ok")
        return QJsonValue(QStringLiteral("refused or not a pull"));
    return last.value(kind);
}

QAction *action(PosSyncMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

class TestPosSyncMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }

    void init() { SyncSales::signIn(); }

    void cleanup() { User::current()->clearValues(); }

    void loaders_data() { DbFixture::addEngineRows(); }

    void loaders()
    {
        SYNC_FIXTURE(db);
        QVERIFY2(db.exec("INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, "
                         "code, report, fiscal, sync) VALUES (7, 'Revers', 'trial', NULL, 0, 0, 1, 0, 0, 7, 0, 0, 0), "
                         "(8, 'Realizacija reversa', 'invoice', NULL, 0, 0, 1, 0, 1, 1, 0, 0, 0)"),
                 qPrintable(db.error()));
        DocumentTypeModel::instance()->load();
        CentralServer server;
        PosSync core;
        core.setUrl(server.url());
        Object::registerObject(QStringLiteral("/pos-sync-menu-test"), &core);
        PosSyncMenu menu;
        menu.setObjectName(QStringLiteral("Sinhronizacija"));
        menu.setPosSync(QStringLiteral("/pos-sync-menu-test"));
        QCOMPARE(menu.core(), &core);
        OpenDocumentModel *open = core.openDocumentModel();
        int requests = 0;

        // An invoice by id: the menu's action, and text that is no number
        // asks for invoice 0.
        typeId("abc");
        menu.getInvoice();
        QCOMPARE(pulled(server, ++requests, "invoice"), QJsonValue(0));
        typeId("17");
        action(menu, "Učitaj račun")->trigger();
        QCOMPARE(pulled(server, ++requests, "invoice"), QJsonValue(17));
        Document *current = core.currentDocument();
        QCOMPARE(current->documentItemModel()->rowCount(), 1);
        QCOMPARE(current->code(), QStringLiteral("P-17"));
        typeId(QString(), true);
        menu.getInvoice();

        // Estimates and trials want an empty document: the one with the
        // invoice's line is refused before any request.
        LogCapture log;
        const int boxes = DialogAnswerer::instance()->answered().count("posSyncMessage");
        menu.getProinvoice();
        menu.getTrial();
        QCOMPARE(log.count(QtCriticalMsg, "Prije preuzimanja dokument mora biti prazan"), 2);
        // The cashier reads the refusal, not only the log.
        QCOMPARE(DialogAnswerer::instance()->answered().count("posSyncMessage"), boxes + 2);
        QCOMPARE(current->typeId(), 1);

        // An estimate for the customer already on the document: no dialog,
        // the document becomes an invoice and takes the estimate's line.
        open->newDocument();
        current = core.currentDocument();
        current->setCustomerId(2);
        menu.getProinvoice();
        QCOMPARE(pulled(server, ++requests, "document"), QJsonValue(QJsonObject{{"type", 4}, {"customer_id", 2}}));
        QCOMPARE(current->typeId(), 1);
        QCOMPARE(current->documentItemModel()->rowCount(), 1);
        QCOMPARE(current->documentItemModel()->at(0)->quantity(), 3.0);

        // Without a customer and without a subject search the id decides:
        // 41 asks for it, 0 asks for nothing.
        open->newDocument();
        current = core.currentDocument();
        typeId("41");
        menu.getProinvoice();
        QCOMPARE(pulled(server, ++requests, "document"), QJsonValue(QJsonObject{{"id", 41}, {"type", 4}}));
        open->newDocument();
        typeId("0");
        log.clear();
        menu.getProinvoice();
        QVERIFY(log.contains("Nije odabran subjekat za kojeg se traze predračuni"));

        // A service order the server does not have: the document stays as it
        // was and is checked again.
        current = core.currentDocument();
        typeId("31");
        QSignalSpy validated(current, &Document::validated);
        menu.getService();
        QCOMPARE(pulled(server, ++requests, "service"), QJsonValue(31));
        QCOMPARE(current->documentItemModel()->rowCount(), 0);
        QVERIFY(validated.count() >= 1);

        // A trial: with the customer on the document the trials of that
        // customer are asked for, into a stored trial invoice.
        current->setCustomerId(2);
        menu.getTrial();
        QCOMPARE(pulled(server, ++requests, "document"), QJsonValue(QJsonObject{{"type", 7}, {"customer_id", 2}}));
        QCOMPARE(current->typeId(), 8);
        QVERIFY(current->id() > 0);
        QCOMPARE(db.cli(QString("SELECT type_id FROM document WHERE id = %1").arg(current->id())), QStringList{"8"});
        open->newDocument();
        typeId("9");
        menu.getTrial();
        QCOMPARE(pulled(server, ++requests, "document"), QJsonValue(QJsonObject{{"id", 9}}));
    }

    // Cancelling "Učitaj revers" (the subject search, then the id dialog)
    // or confirming no id leaves the open sale as it was: its type, its
    // issue date and its stored row; nothing is asked of the server and,
    // on a till without the trial invoice type, nothing fails.
    void trialCancelledChangesNothing_data() { DbFixture::addEngineRows(); }
    void trialCancelledChangesNothing()
    {
        SYNC_FIXTURE(db);
        CentralServer server;
        PosSync core;
        core.setUrl(server.url());
        Object::registerObject(QStringLiteral("/pos-sync-menu-trial"), &core);
        PosSyncMenu menu;
        menu.setObjectName(QStringLiteral("Sinhronizacija"));
        menu.setPosSync(QStringLiteral("/pos-sync-menu-trial"));
        Document *current = core.currentDocument();
        QVERIFY(current->id() > 0);
        const int type = current->typeId();
        const QStringList row = db.cli(QString("SELECT type_id, issue_date FROM document WHERE id = %1").arg(current->id()));
        const QDateTime opened(QDate(2026, 2, 27), QTime(8, 15));
        current->setIssueDate(opened);

        LogCapture log;
        typeId(QString(), true);
        action(menu, "Učitaj revers")->trigger();
        // Only the subject search this test run lacks may complain.
        QCOMPARE(log.count(QtCriticalMsg, QString()), log.count(QtCriticalMsg, "Pretraga klijenata nije dostupna"));
        const int boxes = DialogAnswerer::instance()->answered().count("posSyncMessage");
        typeId("0");
        menu.getTrial();
        QVERIFY(log.contains(QtCriticalMsg, "Nije unesen id reversa"));
        QCOMPARE(DialogAnswerer::instance()->answered().count("posSyncMessage"), boxes + 1);

        QCOMPARE(current->typeId(), type);
        QCOMPARE(current->issueDate(), opened);
        QCOMPARE(db.cli(QString("SELECT type_id, issue_date FROM document WHERE id = %1").arg(current->id())), row);
        QCOMPARE(server.requests(1, 100).size(), 0);
    }

    // "Preuzimanje fajlova" says on the screen why it fetches nothing: no
    // server, nothing waiting (and that the server did not answer the last
    // exchange, where it did not), or files the server did not give.
    void fileDownloadTellsWhy()
    {
        SQLITE_SYNC_FIXTURE(db);
        TempWorkDir dir;
        CentralServer server;
        PosSync core;
        Object::registerObject(QStringLiteral("/pos-sync-menu-files"), &core);
        PosSyncMenu menu;
        menu.setObjectName(QStringLiteral("Sinhronizacija"));
        menu.setPosSync(QStringLiteral("/pos-sync-menu-files"));
        QAction *files = action(menu, "Preuzimanje fajlova");
        QVERIFY(files);
        // The text as the box showed it, which the menu also logs.
        const auto told = [files] {
            LogCapture log;
            const int boxes = DialogAnswerer::instance()->answered().count("posSyncMessage");
            files->trigger();
            if (DialogAnswerer::instance()->answered().count("posSyncMessage") != boxes + 1)
                return QStringLiteral("no box");
            QString text = QStringLiteral("no line");
            const QList<LogCapture::Line> lines = log.lines();
            for (const LogCapture::Line &line : lines) {
                if (line.text.startsWith(QStringLiteral("Sinhronizacija ")))
                    text = line.text.mid(15);
            }
            return text;
        };

        Sync::instance()->setUrl(QString());
        QCOMPARE(told(), QStringLiteral("Preuzimanje fajlova nije moguće: nije podešena adresa servera"));
        FileModel::instance()->load();
        // Nothing waits here: the button says so, asks the server nothing,
        // and does not claim that every file is here.
        core.setUrl(server.url());
        QCOMPARE(told(), QStringLiteral("Nema fajlova na čekanju za preuzimanje"));
        QCOMPARE(server.requests(1, 100).size(), 0);
        // The till's last exchange with the server got no answer: the list of
        // files may be behind, and the cashier reads why.
        QJsonObject push = core.jsonObjectInit();
        push.insert(QStringLiteral("command"), QStringLiteral("push"));
        core.setUrl(QStringLiteral("http://127.0.0.1:1/sync"));
        QVERIFY(core.getResponse(push).isEmpty());
        const QString unanswered = told();
        QVERIFY2(unanswered.startsWith(QStringLiteral("Nema fajlova na čekanju za preuzimanje.\nServer nije odgovorio na "
                                                      "posljednju razmjenu (NetworkError: ")),
                 qPrintable(unanswered));
        // Answered again, that is no longer said.
        core.setUrl(server.url());
        QVERIFY(!core.getResponse(push).isEmpty());
        QCOMPARE(server.requests(1).size(), 1);
        QCOMPARE(told(), QStringLiteral("Nema fajlova na čekanju za preuzimanje"));
        QCOMPARE(server.requests(2, 100).size(), 1);

        QVERIFY(db.exec("INSERT INTO file (id, name, size, path, version, updated) VALUES "
                        "(901, 'a.png', 0, 'a.png', 1, 0), (902, 'b.png', 0, 'b.png', 1, 0)"));
        FileModel::instance()->load();
        const QString failed = told();
        QVERIFY2(failed.startsWith(QStringLiteral("Nije preuzeto 2 od 2 fajlova: ")), qPrintable(failed));
        QVERIFY2(failed.contains(QStringLiteral("Fajl nije pronadjen")), qPrintable(failed));
    }

    // The morning offer of a full download goes by the program's clock:
    // asked from 06:00 until before 10:00, not outside those hours, at
    // whatever hour the machine's own clock stands.
    void morningOffersFullDownload_data()
    {
        QTest::addColumn<QTime>("at");
        QTest::addColumn<bool>("asked");
        QTest::newRow("05:59") << QTime(5, 59) << false;
        QTest::newRow("06:00") << QTime(6, 0) << true;
        QTest::newRow("09:59") << QTime(9, 59) << true;
        QTest::newRow("10:00") << QTime(10, 0) << false;
        QTest::newRow("15:00") << QTime(15, 0) << false;
        QTest::newRow("23:50") << QTime(23, 50) << false;
    }
    void morningOffersFullDownload()
    {
        QFETCH(QTime, at);
        QFETCH(bool, asked);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), at));
        PosSync core;
        CentralServer server;
        core.setUrl(server.url());
        DialogAnswerer::instance()->answer(QStringLiteral("fullSync"), QStringLiteral("Odustani"));
        const int before = DialogAnswerer::instance()->answered().count(QStringLiteral("fullSync"));
        core.timepull(6, 10);
        DialogAnswerer::instance()->clear();
        QCOMPARE(DialogAnswerer::instance()->answered().count(QStringLiteral("fullSync")) - before, asked ? 1 : 0);
        // Declined, nothing is downloaded.
        QCOMPARE(server.requests(1, 100).size(), 0);
    }

    // A path that names something else than a synchronising core connects
    // nothing.
    void foreignPath()
    {
        PosSyncMenu menu;
        Object::registerObject(QStringLiteral("/pos-sync-menu-self"), &menu);
        LogCapture log;
        menu.setPosSync(QStringLiteral("/pos-sync-menu-self"));
        QVERIFY(log.contains(QtWarningMsg, "Nije objekat klase PosSync"));
        menu.setPosSync(QStringLiteral("/nema"));
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen uredjaj"));
        QVERIFY(!menu.core());
        QVERIFY(menu.posSync().isEmpty());
    }
};

QTEST_MAIN(TestPosSyncMenu)
#include "tst_possyncmenu.moc"
