// Replies of the central-server stand-in that a faulty or hostile server
// could give (the wrong types, rows without ids, documents that would close
// or renumber the sale, files aimed at the program's own files, pushes
// left unconfirmed, oversized or broken bodies): each is refused with its
// reason, and the database file, its tables and the current sale stay as
// they were.
#include "Baza.h"
#include "CentralServer.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentGraphModel.h"
#include "DocumentItemModel.h"
#include "Fiscal.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "OpenDocumentModel.h"
#include "PosSync.h"
#include "Sync.h"
#include "SyncSales.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TestFiscalizer.h"
#include "User.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a refused reply must leave as it was.
struct TillState
{
    QByteArray fileHash;
    QByteArray dump;
    QByteArray sale;
    QList<int> pendingDocuments;
    QList<int> pendingShifts;

    bool operator==(const TillState &o) const
    {
        return fileHash == o.fileHash && dump == o.dump && sale == o.sale && pendingDocuments == o.pendingDocuments
            && pendingShifts == o.pendingShifts;
    }
};

// The SQLite fixture's file, the database the till works on.
TillState stateOf(PosSync &core)
{
    TillState state;
    // Hashed by another process: closing a descriptor of our own on the live
    // file would drop every lock SQLite holds on it in this process, and on the
    // write-ahead log the dump below would then take itself for the last reader.
    QStringList files{Baza::dbName};
    if (QFile::exists(Baza::dbName + QStringLiteral("-wal")))
        files << Baza::dbName + QStringLiteral("-wal");
    state.fileHash = TestEnv::run(QStringLiteral("sha256sum"), files);
    state.dump = TestEnv::runSqlite({Baza::dbName, QStringLiteral(".dump")});
    state.sale = QJsonDocument(core.currentDocument()->toJson()).toJson(QJsonDocument::Compact);
    state.pendingDocuments = core.pendingDocuments.keys();
    state.pendingShifts = core.pendingShifts.keys();
    return state;
}

// The till as it is after one completed sale that the server did not
// confirm: the sale and its shift wait for the next push.
class Till
{
public:
    Till()
        : m_server({QStringLiteral("--canned"), m_replies.path()})
    {
        m_core.setObjectName(QStringLiteral("pos-sync"));
        answer("{}");
        m_core.setUrl(m_server.url(QStringLiteral("/canned/reply")));
        m_sale.reset(SyncSales::sale(1));
    }

    bool completeSale()
    {
        const bool done = m_core.completeDocument(m_sale.data());
        m_core.waitForJob();
        return done;
    }

    void answer(const QByteArray &body, int status = 200)
    {
        QFile file(m_replies.filePath(QStringLiteral("reply")));
        if (file.open(QIODevice::WriteOnly))
            file.write(body);
        m_core.setUrl(m_server.url(QStringLiteral("/canned/reply") + (status == 200 ? QString() : "?status=" + QString::number(status))));
    }

    // Runs the command against the answer; the reader's count for clone
    // and pull, 0 for a push (its count goes to its job). The push runs in
    // this thread, as the menu's does, so that its reason is the core's.
    int run(const QString &command)
    {
        if (command == QLatin1String("push")) {
            m_core.pushJob(false);
            return 0;
        }
        QJsonObject request = m_core.jsonObjectInit();
        request.insert(QStringLiteral("command"), command);
        if (command == QLatin1String("pull"))
            request.insert(QStringLiteral("invoice"), 17);
        return m_core.sync(request);
    }

    PosSync &core() { return m_core; }
    Document *sale() { return m_sale.data(); }
    TillState state() { return stateOf(m_core); }

private:
    QTemporaryDir m_replies;
    CentralServer m_server;
    TestFiscalizer m_fiscalizer;
    PosSync m_core;
    QScopedPointer<Document> m_sale;
};

// The stored rows that point at a row that is not there, by "table.column":
// SQLite's own check, and the same asked of MariaDB's schema.
QStringList danglingReferences(DocumentFixture &db)
{
    if (db.master().isSqlite())
        return db.cli("PRAGMA foreign_key_check");
    QStringList dangling;
    const QStringList keys = db.cli("SELECT TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME "
                                    "FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
                                    "AND REFERENCED_TABLE_NAME IS NOT NULL");
    for (const QString &key : keys) {
        const QStringList p = key.split('|');
        if (p.size() != 4)
            return QStringList{"unreadable key " + key};
        const QStringList count = db.cli(QString("SELECT COUNT(*) FROM `%1` c WHERE c.`%2` IS NOT NULL AND NOT EXISTS "
                                                 "(SELECT 1 FROM `%3` r WHERE r.`%4` = c.`%2`)")
                                             .arg(p[0], p[1], p[2], p[3]));
        if (count != QStringList{"0"})
            dangling << p[0] + "." + p[1] + ": " + count.join(',');
    }
    return dangling;
}

// A till with one completed, unconfirmed sale that the refused replies are
// tried against one after another: a refused reply changes nothing, so
// each one meets the till as the one before left it. Set up once, as the
// database fixture costs more than the replies themselves.
struct RefusalBench
{
    DocumentFixture db{DbFixture::Sqlite};
    TempWorkDir work;
    FixedClock clock{QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
    QScopedPointer<Till> till;
};

} // namespace

class TestServerReplies : public QObject
{
    Q_OBJECT

    QScopedPointer<RefusalBench> m_bench;

private slots:
    void init()
    {
        SyncSales::signIn();
        // The bench is the refused replies' own; other tests set up theirs.
        if (QTest::currentTestFunction() != QLatin1String("refusedReplies"))
            m_bench.reset();
    }

    void cleanup()
    {
        User::current()->clearValues();
        Sync::instance()->setMaxReplySize(Sync::defaultMaxReplySize);
    }

    void cleanupTestCase() { m_bench.reset(); }

    void refusedReplies_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");

        const QString table = QStringLiteral("Tabela %1 u odgovoru servera odbijena: %2");
        // A clone replaces whole tables: only from well-formed arrays.
        QTest::newRow("table is null") << "clone" << QByteArray(R"({"item": null})") << 200 << 1
                                       << table.arg("item", "vrijednost nije niz redova");
        QTest::newRow("table is an object") << "clone" << QByteArray(R"({"item": {"id": 1, "name": "X"}})") << 200
                                            << 1 << table.arg("item", "vrijednost nije niz redova");
        QTest::newRow("row is no object") << "clone" << QByteArray(R"({"user": [5]})") << 200 << 1
                                          << table.arg("user", "red 1 nije objekat");
        QTest::newRow("row without id") << "clone" << QByteArray(R"({"item": [{"id": 1, "name": "A"}, {"name": "B"}]})")
                                        << 200 << 1 << table.arg("item", "red 2 nema ispravan id");
        QTest::newRow("id as text") << "clone" << QByteArray(R"({"payment_type": [{"id": "1", "name": "X"}]})") << 200
                                    << 1 << table.arg("payment_type", "red 1 nema ispravan id");
        // Values of the wrong kind for their column: the table is refused
        // with the row named, before anything of it is written.
        const QString row = QStringLiteral("red 1 (id 1), kolona %1: vrijednost %2 nije %3");
        const QByteArray stock = R"({"item_stock": [{"id": 1, "subject_id": 1, "item_id": 1, %1}]})";
        const QList<QPair<QByteArray, QString>> kinds{
            {R"("quantity": "true")", row.arg("quantity", "\"true\"", "broj")},
            {R"("quantity": "../../x")", row.arg("quantity", "\"../../x\"", "broj")},
            {R"("quantity": 1e300)", row.arg("quantity", "\"1e+300\"", "broj")},
            {R"("quantity": 2, "produced": "jucer")", row.arg("produced", "\"jucer\"", "datum")},
            {R"("quantity": 2, "location_id": 1.5)", row.arg("location_id", "\"1.5\"", "cio broj")},
            {R"("quantity": 2, "subject_id": "S3")", row.arg("subject_id", "\"S3\"", "cio broj")},
            {R"("quantity": 2, "batch": {"a": 1})", QStringLiteral("red 1 (id 1), kolona batch: vrijednost nije pojedinačna")}};
        for (const auto &kind : kinds)
            QTest::newRow(kind.first.constData())
                << "clone" << QByteArray(stock).replace("%1", kind.first) << 200 << 1
                << table.arg("item_stock", kind.second);
        QTest::newRow("store is no object") << "clone" << QByteArray(R"({"store": "Prodavnica"})") << 200 << 1
                                            << "Magacin u odgovoru servera nije ispravan objekat";
        // No usable reply at all.
        QTest::newRow("JSON array") << "clone" << QByteArray("[]") << 200 << -1 << "Odgovor servera nije JSON objekat";
        QTest::newRow("proxy error page") << "clone" << QByteArray("<html>Bad Gateway</html>") << 502 << -1
                                          << "NetworkError";
        QTest::newRow("error page with 200") << "clone" << QByteArray("<html>Prijava</html>") << 200 << -1
                                             << QString::fromUtf8("nije u očekivanom formatu (JSON)");
        QTest::newRow("truncated") << "clone" << QByteArray("{\"item\": [{\"id\": 1, \"na") << 200 << -1
                                   << QString::fromUtf8("nije u očekivanom formatu (JSON)");
        QTest::newRow("beyond the size cap") << "clone" << QByteArray(R"({"message": ")") + QByteArray(20000, 'x') + "\"}"
                                             << 200 << -1 << QString::fromUtf8("veći od 10000 bajtova");
        // Pulled documents and files.
        const QByteArray lines = R"("documentItem": [{"item_id": 2, "quantity": 2, "price": 2.5}])";
        QTest::newRow("document without issue date")
            << "pull" << QByteArray(R"({"invoice": {"id": 17, "type_id": 1, )") + lines + "}}" << 200 << 1
            << "nema ispravan datum izdavanja (issue_date): -";
        QTest::newRow("impossible issue date")
            << "pull" << QByteArray(R"({"invoice": {"id": 17, "type_id": 1, "issue_date": "2026-02-30", )") + lines + "}}"
            << 200 << 1 << "(issue_date): 2026-02-30";
        QTest::newRow("issue date as number")
            << "pull" << QByteArray(R"({"invoice": {"id": 17, "type_id": 1, "issue_date": 20260220, )") + lines + "}}"
            << 200 << 1 << "(issue_date): 20260220";
        // A pulled line the sale cannot hold refuses the whole document.
        const QByteArray pulled = R"({"invoice": {"id": 17, "type_id": 1, "issue_date": "2026-03-01", "documentItem": [%1]}})";
        const QList<QPair<QByteArray, QString>> pulledLines{
            {R"({"item_id": 999, "quantity": 1, "price": 2.5})", "stavka 1: nije pronadjen artikal 999"},
            {R"({"item_id": 2, "quantity": 1, "price": 2.5}, {"item_id": 0, "quantity": 1})",
             "stavka 2: nije pronadjen artikal 0"},
            {R"({"item_id": 2, "quantity": 1e300, "price": 2.5})", "stavka 1: neispravna kolicina 1e+300"},
            {R"({"item_id": 2, "quantity": 1e-7, "price": 2.5})", "stavka 1: neispravna kolicina 1e-07"},
            {R"({"item_id": 2, "quantity": "2", "price": 2.5})", "stavka 1: neispravna kolicina 2"},
            {R"({"item_id": 2, "quantity": 2, "price": "2.5"})", "stavka 1: neispravna vrijednost price"}};
        for (const auto &line : pulledLines)
            QTest::newRow(("pulled " + line.first).constData())
                << "pull" << QByteArray(pulled).replace("%1", line.first) << 200 << 1
                << "Dokument 17 sa servera nije preuzet: " + line.second;
        QTest::newRow("document is no object") << "pull" << QByteArray(R"({"invoice": "P-17"})") << 200 << 1
                                               << "Dokument sa servera nije objekat";
        QTest::newRow("file outside the data folder")
            << "pull" << QByteArray(R"({"file": {"id": 9, "path": "../x.txt", "version": 1, "data": "eA=="}})") << 200
            << 1 << "Fajl 9 nije sacuvan: putanja sa";
        QTest::newRow("file at an absolute path")
            << "pull" << QByteArray(R"({"file": {"id": 9, "path": "/tmp/x.txt", "version": 1, "data": "eA=="}})")
            << 200 << 1 << "Fajl 9 nije sacuvan: apsolutna putanja";
        QTest::newRow("file is no object") << "pull" << QByteArray(R"({"file": 9})") << 200 << 1
                                           << table.arg("file", "vrijednost nije niz redova");
        QTest::newRow("file without id") << "pull" << QByteArray(R"({"file": {"path": "data/x.txt", "data": "eA=="}})")
                                         << 200 << 1 << "Fajl u odgovoru servera nije ispravan objekat";
        QTest::newRow("card is no object") << "pull" << QByteArray(R"({"card": [1]})") << 200 << 1
                                           << "Kartica u odgovoru servera nije ispravan objekat";
        QTest::newRow("card with a word for a reference")
            << "pull" << QByteArray(R"({"card": {"id": 5, "code": "9", "subject_id": "x"}})") << 200 << 1
            << "Kartica id 5 sa servera odbijena: kolona subject_id: vrijednost \"x\" nije cio broj";
        QTest::newRow("card without id") << "pull" << QByteArray(R"({"card": {"code": "9"}})") << 200 << 1
                                         << "Kartica u odgovoru servera nije ispravan objekat";
        // Pushes the server did not take: the sale and its shift stay pending.
        const QString unconfirmed = QStringLiteral("Server nije potvrdio");
        QTest::newRow("push answered {}") << "push" << QByteArray("{}") << 200 << 0 << "Server je vratio prazan odgovor";
        QTest::newRow("empty confirmations") << "push" << QByteArray(R"({"shift": [], "document": []})") << 200 << 0
                                             << unconfirmed;
        for (const char *remote : {"0", "-5", "\"77\"", "7.5", "null"})
            QTest::newRow(qPrintable(QString("remote_id %1").arg(remote)))
                << "push" << QByteArray(R"({"document": [{"id": %ID%, "remote_id": )") + remote + "}]}" << 200 << 0
                << unconfirmed;
        // A refusal the server explains leaves its reason to the cashier.
        QTest::newRow("refused with the server's reason")
            << "push"
            << QByteArray(R"({"document": [{"id": %ID%, "remote_id": 0, "error": {"text": "Duplikat broja", "query": "INSERT"}}]})")
            << 200 << 0 << "Sinhronizacija dokumenta nije uspjela id: %ID% (Duplikat broja)";
        QTest::newRow("number as text") << "push" << QByteArray(R"({"document": [{"id": %ID%, "remote_id": 77, "number": "9"}]})")
                                        << 200 << 0 << unconfirmed;
    }

    void refusedReplies()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, result);
        QFETCH(QString, error);
        if (!m_bench) {
            QScopedPointer<RefusalBench> bench(new RefusalBench);
            QVERIFY2(bench->db.isValid(), qPrintable(bench->db.error()));
            QVERIFY2(bench->db.exec(QString::fromUtf8(SyncSales::data)), qPrintable(bench->db.error()));
            bench->till.reset(new Till);
            QVERIFY(bench->till->completeSale());
            m_bench.swap(bench);
        }
        Till &till = *m_bench->till;
        const TempWorkDir &work = m_bench->work;
        QCOMPARE(till.core().pendingDocuments.keys(), QList<int>{till.sale()->id()});
        if (QTest::currentDataTag() == QLatin1String("beyond the size cap"))
            Sync::instance()->setMaxReplySize(10000);

        till.answer(body.replace("%ID%", QByteArray::number(till.sale()->id())), status);
        error.replace("%ID%", QString::number(till.sale()->id()));
        // No reason left over from the reply before counts for this one.
        till.core().setLastError(QString());
        const TillState before = till.state();
        LogCapture log;
        log.setQuiet(true);
        const int count = till.run(command);
        if (command != QLatin1String("push"))
            QCOMPARE(count, result);
        QVERIFY2(till.core().lastError().contains(error), qPrintable(till.core().lastError()));
        const TillState after = till.state();
        QVERIFY2(after.fileHash == before.fileHash, "the database file changed");
        QCOMPARE(QString::fromUtf8(after.dump), QString::fromUtf8(before.dump));
        QCOMPARE(QString::fromUtf8(after.sale), QString::fromUtf8(before.sale));
        QCOMPARE(after.pendingDocuments, before.pendingDocuments);
        QCOMPARE(after.pendingShifts, before.pendingShifts);
        QVERIFY(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(m_bench->db.cli("PRAGMA foreign_key_check"), QStringList());
        // The current sale can still be stored.
        QVERIFY(till.core().openDocuments()->saveCurrent());
    }

    // A clone whose arrays lack rows that stored sales, stock or barcodes
    // still use keeps those rows and drops the rest: nothing stored points
    // at a missing row, and the closed sale stays whole.
    void cloneKeepsRowsStoredRowsUse_data() { DbFixture::addEngineRows(); }

    void cloneKeepsRowsStoredRowsUse()
    {
        SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        Till till;
        QVERIFY(till.completeSale());
        QCOMPARE(danglingReferences(db), QStringList());
        const QString sale = QStringLiteral("SELECT d.status, d.number, i.item_id, i.tax_id, i.quantity FROM document d "
                                            "JOIN document_item i ON i.document_id = d.id ORDER BY i.id");
        const QStringList whole = db.cli(sale);
        QVERIFY(!whole.isEmpty());
        // Item 77 comes with the first clone and is used by nothing stored.
        for (const char *body : {R"({"item": [{"id": 77, "name": "X"}]})",
                                 R"({"item": []})", R"({"tax": []})",
                                 R"({"item": [], "tax": [], "item_stock": [], "item_barcode": []})"}) {
            till.answer(body);
            QCOMPARE(till.run("clone"), 0);
            QCOMPARE(danglingReferences(db), QStringList());
            QCOMPARE(db.cli(sale), whole);
            QCOMPARE(db.cli("SELECT COUNT(*) FROM document_item i JOIN item ON item.id = i.item_id JOIN tax ON "
                            "tax.id = i.tax_id"),
                     QStringList{QString::number(whole.size())});
        }
        // What nothing stored used is gone.
        QCOMPARE(db.cli("SELECT COUNT(*) FROM item WHERE id = 77"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM item_stock"), QStringList{"0"});
    }

    // A confirmation gives the sale the server's id; its number, code,
    // fiscal id, dates and status stay the sale's own. A sale the till left
    // unnumbered takes the server's number.
    void confirmationTakesOnlyItsColumns()
    {
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        Till till;
        QVERIFY(till.completeSale());
        Document *sale = till.sale();
        QVERIFY(sale->number() != 0);
        QVERIFY(sale->fiscal()->isFiscalized());
        const QStringList kept = db.cli(QString("SELECT number, code, fiscal_id, issue_date, due_date, status FROM document "
                                                "WHERE id = %1").arg(sale->id()));
        QVERIFY(db.exec(QString("INSERT INTO document (id, type_id, status, issue_date) VALUES (900, 1, 'ok', "
                                "'2026-03-01 09:00:00')")));
        QJsonArray shifts;
        for (int id : till.core().pendingShifts.keys())
            shifts.append(QJsonObject{{"id", id}, {"remote_id", 500 + id}});
        const QJsonObject reply{
            {"shift", shifts},
            {"document",
             QJsonArray{QJsonObject{{"id", sale->id()}, {"remote_id", 77}, {"number", 99}, {"code", "X-99"},
                                    {"fiscal_id", 5}, {"issue_date", "2000-01-01T00:00:00"}, {"status", "open"},
                                    {"note", "server"}},
                        QJsonObject{{"id", 900}, {"remote_id", 78}, {"number", 41}}}}};
        till.answer(QJsonDocument(reply).toJson());
        till.run("push");
        QVERIFY2(till.core().lastError().isEmpty(), qPrintable(till.core().lastError()));
        QVERIFY(till.core().pendingDocuments.isEmpty());
        QVERIFY(till.core().pendingShifts.isEmpty());
        QCOMPARE(db.cli(QString("SELECT number, code, fiscal_id, issue_date, due_date, status FROM document WHERE id = %1")
                            .arg(sale->id())),
                 kept);
        QCOMPARE(db.cli(QString("SELECT remote_id, note IS NULL FROM document WHERE id = %1").arg(sale->id())),
                 QStringList{"77|1"});
        QCOMPARE(db.cli("SELECT remote_id, number FROM document WHERE id = 900"), QStringList{"78|41"});
    }

    // A confirmation that cannot be stored confirms nothing.
    void failedUpdateKeepsTheSalePending()
    {
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        Till till;
        QVERIFY(till.completeSale());
        QVERIFY(db.execOne("CREATE TRIGGER no_remote BEFORE UPDATE OF remote_id ON document "
                        "BEGIN SELECT RAISE(ABORT, 'remote id refused'); END"));
        till.answer(QByteArray(R"({"document": [{"id": )") + QByteArray::number(till.sale()->id())
                    + R"(, "remote_id": 77}]})");
        LogCapture log;
        log.setQuiet(true);
        till.run("push");
        QCOMPARE(till.core().pendingDocuments.keys(), QList<int>{till.sale()->id()});
        QVERIFY2(till.core().lastError().contains("Server nije potvrdio")
                     || till.core().lastError().contains("nije upisana"),
                 qPrintable(till.core().lastError()));
        QVERIFY(log.contains(QtCriticalMsg, QString("Potvrda dokumenta %1 nije upisana").arg(till.sale()->id())));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE remote_id IS NOT NULL"), QStringList{"0"});
    }

    // A fiscalization answer whose fiscal member is no signed result leaves
    // the sale unfiscalized and unnumbered, and is a failure.
    void fiscalizeWithoutASignedResult_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty fiscal") << QByteArray(R"({"document": {"number": 12, "fiscal": {}}})");
        QTest::newRow("fiscal is text") << QByteArray(R"({"document": {"fiscal": "SIG"}})");
        QTest::newRow("signature as number") << QByteArray(R"({"document": {"fiscal": {"signature": 5, "code": "C"}}})");
        QTest::newRow("refused by the tax authority")
            << QByteArray(R"({"document": {"fiscal": {"signature": "SIG", "error": "Odbijeno"}}})");
    }

    void fiscalizeWithoutASignedResult()
    {
        QFETCH(QByteArray, body);
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        Till till;
        QScopedPointer<Document> sale(SyncSales::sale(1));
        sale->setStatus("ok");
        QVERIFY(sale->dbSave());
        till.answer(body);
        const TillState before = till.state();
        LogCapture log;
        log.setQuiet(true);
        QVERIFY(!till.core().fiscalizeDocumentJob(sale.data()));
        QVERIFY2(till.core().lastError().contains("potpisan fiskalni rezultat"), qPrintable(till.core().lastError()));
        QCOMPARE(sale->fiscalId(), 0);
        QCOMPARE(sale->number(), 0);
        QVERIFY(!sale->fiscal()->isFiscalized());
        QCOMPARE(QString::fromUtf8(till.state().dump), QString::fromUtf8(before.dump));
    }

    // A pulled document never closes, renumbers or stamps the sale: it
    // stays open, unnumbered, and takes its own number when completed.
    void pulledDocumentKeepsTheSaleOpen_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("known item") << 1;
        QTest::newRow("unknown item") << 999;
    }

    void pulledDocumentKeepsTheSaleOpen()
    {
        QFETCH(int, item);
        SQLITE_SYNC_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        Till till;
        QVERIFY(till.completeSale());
        const int taken = till.sale()->number();
        QVERIFY(taken != 0);
        const QJsonObject invoice{{"id", 17}, {"type_id", 1}, {"status", "ok"}, {"number", taken},
                                  {"issue_date", "2026-02-20"}, {"customer_id", 0},
                                  {"documentItem", QJsonArray{QJsonObject{{"item_id", item}, {"quantity", 2}, {"price", 2.5}}}},
                                  {"documentPayment", QJsonArray{QJsonObject{{"price", 5}, {"payment_type_id", 1}}}}};
        till.answer(QJsonDocument(QJsonObject{{"invoice", invoice}}).toJson());
        LogCapture log;
        log.setQuiet(true);
        // A line of an item the till does not know refuses the document.
        QCOMPARE(till.run("pull"), item == 999 ? 1 : 0);
        Document *current = till.core().currentDocument();
        QCOMPARE(current->status(), QStringLiteral("open"));
        QCOMPARE(current->number(), 0);
        QCOMPARE(current->documentGraphModel()->rowCount(), item == 999 ? 0 : 1);
        QCOMPARE(db.cli(QString("SELECT status, number IS NULL FROM document WHERE id = %1").arg(current->id())),
                 QStringList{"open|1"});
        if (item == 999)
            return;
        QCOMPARE(current->documentItemModel()->rowCount(), 1);
        till.answer("{}");
        QVERIFY(till.core().completeDocument(current));
        till.core().waitForJob();
        QVERIFY(current->number() != 0);
        QCOMPARE(db.cli("SELECT type_id, number, COUNT(*) FROM document WHERE status = 'ok' GROUP BY type_id, number "
                        "HAVING COUNT(*) > 1"),
                 QStringList());
    }
};

QTEST_MAIN(TestServerReplies)
#include "tst_serverreplies.moc"
