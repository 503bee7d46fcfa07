// The point-of-sale core on both engines: new documents, completion with
// its fiscal hand-off, stock moves and the fiscal period documents, read
// back with each engine's own client.
#include "ActiveMask.h"
#include "Baza.h"
#include "Card.h"
#include "DocumentFactory.h"
#include "DocumentFixture.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentPrinter.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "Fiscal.h"
#include "FiscalClosure.h"
#include "FiscalClosureModel.h"
#include "FixedClock.h"
#include "ItemStock.h"
#include "LogCapture.h"
#include "ItemModel.h"
#include "ItemStockModel.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "Job.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "PaymentsModel.h"
#include "PosCore.h"
#include "PosCoreInterface.h"
#include "PosStockInterface.h"
#include "SecondSession.h"
#include "SaleCommit.h"
#include "Shift.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "TempWorkDir.h"
#include "TestFiscalizer.h"
#include "TimeSource.h"
#include "User.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Types the core needs beyond the documents' own fixture: the period
// documents, an unnumbered fiscal type, an inventory and a return.
const char *const posData = R"(
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (9, 'DEPOZIT', 'deposit', NULL, 0, 0, 0, 0, 0, 9, 0, 1, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (10, 'ISPLATA PROMETA', 'withdraw', NULL, 0, 0, 0, 0, 0, 10, 0, 2, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (12, 'Blok', 'invoice', NULL, 0, 0, 1, -1, 1, 0, 0, 1, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (13, 'Popis', 'inventory', NULL, 0, 0, 1, 2, 0, 13, 0, 0, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (14, 'Povrat', 'return', NULL, 0, 0, 1, 1, 0, 14, 0, 0, 0);
INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES (1, 1, 1, 10);
INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES (2, 1, 8, 0);
INSERT INTO card (id, subject_id, code, type, name) VALUES (1, 2, '123', 'barcode', 'Stalni');
INSERT INTO card (id, subject_id, code, type, name) VALUES (2, 3, '456', 'barcode', 'Firma')
)";

// Counts the tickets the core prints.
class TicketCounter : public QObject, public DocumentPrinter
{
    Q_OBJECT
    Q_INTERFACES(DocumentPrinter)

public:
    void print(Document *document, bool silent) override
    {
        QVERIFY(silent);
        codes << document->code();
    }
    QStringList codes;
};

DocumentItem *stockLine(int itemId, double quantity, int stockId)
{
    DocumentItem *line = LinesFixture::line(itemId, quantity);
    line->setItemStockId(stockId);
    return line;
}

Document *documentOf(int typeId, const QList<DocumentItem *> &lines)
{
    auto *document = new Document;
    document->setTypeId(typeId);
    // A type the till does not know comes stored or from the server.
    if (document->typeId() != typeId)
        document->setValue(QStringLiteral("type_id"), typeId);
    document->setStatus(QStringLiteral("open"));
    document->setIssueDate(TimeSource::now());
    for (DocumentItem *line : lines)
        document->documentItemModel()->merge(line);
    return document;
}

// A sale ready to close: its total paid in cash.
Document *paidSale(int typeId, const QList<DocumentItem *> &lines)
{
    Document *document = documentOf(typeId, lines);
    auto *cash = new DocumentPayment;
    cash->setPaymentType(PaymentTypeModel::instance()->type(1));
    cash->setPrice(document->total());
    cash->setReceived(document->total());
    document->documentPaymentModel()->addRow(cash);
    return document;
}
} // namespace

// Stand-in with the customer display's class name and entry point.
class FiscalDisplay : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void displayDocument(Document *document) { shown << document; }
    QList<Document *> shown;
};

#define POS_FIXTURE(var)                                                      \
    DOCUMENT_FIXTURE(var);                                                    \
    QVERIFY2(var.exec(QString::fromUtf8(posData)), qPrintable(var.error()))

class TestPosCore : public QObject
{
    Q_OBJECT

private slots:
    void newDocumentsAndInstances_data() { DbFixture::addEngineRows(); }

    void newDocumentsAndInstances()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        DocumentFactory *factory = DocumentFactory::instance();
        PosCore first;
        QCOMPARE(PosCore::instance(), &first);
        QCOMPARE(PosCoreInterface::instance(), static_cast<PosCoreInterface *>(&first));
        QCOMPARE(PosStockInterface::current(), static_cast<PosStockInterface *>(&first));
        {
            PosCore second;
            QCOMPARE(PosCore::instance(), &first);
            QCOMPARE(DocumentFactory::instance(), factory);
        }
        QCOMPARE(PosCore::instance(), &first);
        QVERIFY(first.currentDocument());

        Document document;
        first.initDocument(&document);
        QCOMPARE(document.typeId(), 1);
        QCOMPARE(document.type(), QStringLiteral("invoice"));
        QCOMPARE(document.note(), QStringLiteral("Hvala"));
        QCOMPARE(document.status(), QStringLiteral("open"));
        QCOMPARE(document.issueDate(), TimeSource::now());
        QCOMPARE(document.value("active").toInt(), ActiveMask::number());

        // Store and company are shared and announced only on change.
        QSignalSpy stores(&first, &PosCore::storeIdChanged);
        first.setStoreId(1);
        QCOMPARE(stores.count(), 0);
        first.setStoreId(3);
        QCOMPARE(stores.count(), 1);
        QCOMPARE(first.store().name(), QStringLiteral("Firma"));
        QCOMPARE(PosCoreInterface::homeStoreId(), 3);
        first.setStoreId(1);
    }

    // Completion of one sale under each fiscalizer outcome.
    void completion_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("fiscalizer"); // "ok", "fail", "none"
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("fiscalError");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QString>("stockLeft");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s fiscalized", e) << engine << 1 << "ok" << true << "ok" << true << "" << "" << 1
                                              << "9";
            QTest::addRow("%s numbered, fiscalizer fails", e)
                << engine << 1 << "fail" << true << "ok" << true << "NIJE FISKALIZOVAN Uredjaj ne odgovara"
                << "nije fiskalizovan" << 0 << "9";
            QTest::addRow("%s unnumbered, fiscalizer fails", e)
                << engine << 12 << "fail" << false << "open" << false << "" << "Uredjaj ne odgovara" << 0 << "10";
            QTest::addRow("%s no fiscalizer", e) << engine << 1 << "none" << false << "open" << false << ""
                                                 << "Fiskalizator nije podešen" << 0 << "10";
            QTest::addRow("%s not fiscal", e) << engine << 4 << "none" << true << "ok" << true << "" << "" << 0
                                              << "10";
            // A type this till does not know is not taken for another one.
            QTest::addRow("%s unknown type", e) << engine << 99 << "ok" << false << "open" << false << ""
                                                << "Nepoznata vrsta dokumenta" << 0 << "10";
        }
    }

    void completion()
    {
        QFETCH(int, engine);
        QFETCH(int, typeId);
        QFETCH(QString, fiscalizer);
        QFETCH(bool, completed);
        QFETCH(QString, status);
        QFETCH(bool, numbered);
        QFETCH(QString, fiscalError);
        QFETCH(QString, lastError);
        QFETCH(int, tickets);
        QFETCH(QString, stockLeft);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        QScopedPointer<TestFiscalizer> fiscal(fiscalizer == "none" ? nullptr : new TestFiscalizer);
        if (fiscal && fiscalizer == "fail")
            fiscal->failWith = QStringLiteral("Uredjaj ne odgovara");
        PosCore core;
        TicketCounter printer;
        printer.setObjectName("tickets");
        Object::registerObject("/tickets", &printer);
        core.setPrinter("/tickets");

        QScopedPointer<Document> sale(documentOf(typeId, {stockLine(1, 1, 1)}));
        auto *cash = new DocumentPayment;
        cash->setPaymentType(PaymentTypeModel::instance()->type(1));
        cash->setPrice(12.10);
        cash->setReceived(12.10);
        sale->documentPaymentModel()->addRow(cash);

        QCOMPARE(core.completeDocument(sale.data()), completed);
        QCOMPARE(sale->status(), status);
        QVERIFY2(core.lastError().contains(lastError), qPrintable(core.lastError()));
        QCOMPARE(printer.codes.size(), tickets);
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{stockLeft});
        if (!completed) {
            QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE status = 'ok'"), QStringList{"0"});
            QCOMPARE(sale->number(), 0);
                return;
        }
        const QStringList stored = db.cli("SELECT status, number > 0, company_id, supplier_id FROM document WHERE status = 'ok'");
        QCOMPARE(stored, QStringList{QString("ok|%1|1|1").arg(numbered ? 1 : 0)});
        if (!fiscalError.isEmpty())
            QCOMPARE(db.cli("SELECT error FROM fiscal"), QStringList{fiscalError});
        if (tickets == 1)
            QCOMPARE(db.cli("SELECT signature FROM fiscal"), QStringList{"SIG-" + sale->code()});
        if (typeId == 1) {
            // The period's cash grows by the fiscal sale's cash payment.
            QCOMPARE(db.cli("SELECT " + db.master().whole("total * 100") + " FROM fiscal_closure WHERE id = 1"),
                     QStringList{"1210"});
        }
        // Completing a closed document changes nothing more.
        QVERIFY(core.completeDocument(sale.data()));
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{stockLeft});
    }

    void fiscalPeriodIsChecked_data() { DbFixture::addEngineRows(); }

    void fiscalPeriodIsChecked()
    {
        POS_FIXTURE(db);
        TestFiscalizer fiscal;
        PosCore core;
        QScopedPointer<Document> sale(paidSale(1, {stockLine(1, 1, 1)}));
        {
            // The open period started on another day.
            FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
            QVERIFY(!core.completeDocument(sale.data()));
            QVERIFY2(core.lastError() == "Nije započet fiskalni period"
                         || core.lastError() == "Fiskalni dan nije započet i nije unesen depozit",
                     qPrintable(core.lastError()));
        }
        QCOMPARE(sale->status(), QStringLiteral("open"));
        QCOMPARE(sale->number(), 0);
        QVERIFY(fiscal.fiscalized.isEmpty());
    }

    // "Početak dana" starts the day even when the device does not register
    // the deposit: the period of today is open with deposit 0, the cashier
    // reads that the day began without it, and fiscal sales go on. A
    // deposit registered later counts once, however often it comes, also
    // when the settlement finds it registered.
    void dayStartsWithoutRegisteredDeposit_data() { DbFixture::addEngineRows(); }
    void dayStartsWithoutRegisteredDeposit()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        TestFiscalizer fiscal;
        TempWorkDir dir;
        fiscal.journal = dir.filePath("device.journal");
        PosCore core;
        const QString periods = "SELECT id, " + db.master().whole("deposit * 100") + ", "
                                + db.master().whole("total * 100") + ", closed_at IS NULL FROM fiscal_closure ORDER BY id";

        fiscal.failWith = "Papir";
        QVERIFY(!core.startFiscalPeriod(80));
        QCOMPARE(core.lastError(),
                 QStringLiteral("Greška fiskalizacije depozita:Papir\nFiskalni dan je započet, depozit nije registrovan"));
        QCOMPARE(db.cli(periods), (QStringList{"1|NULL|0|0", "2|0|0|1"}));
        QCOMPARE(db.cli("SELECT status, COALESCE(number, 0), fiscal_closure_id FROM document WHERE type_id = 9"),
                 QStringList{"deleted|0|2"});

        // The day's sales are fiscal receipts as on any day.
        fiscal.failWith.clear();
        QScopedPointer<Document> sale(paidSale(1, {stockLine(1, 1, 1)}));
        QVERIFY2(core.completeDocument(sale.data()), qPrintable(core.lastError()));
        QCOMPARE(sale->fiscalClosureId(), 2);
        const QString total = QString::number(qRound(sale->totalCash() * 100));
        QCOMPARE(db.cli(periods), (QStringList{"1|NULL|0|0", "2|0|" + total + "|1"}));

        // Registered now: set, and set again by a repeated deposit.
        QVERIFY2(core.startFiscalPeriod(80), qPrintable(core.lastError()));
        QVERIFY2(core.startFiscalPeriod(80), qPrintable(core.lastError()));
        QCOMPARE(db.cli(periods), (QStringList{"1|NULL|0|0", "2|8000|" + total + "|1"}));
        QCOMPARE(FiscalClosureModel::instance()->newest()->deposit(), 80.0);

        // A correction the device took without answering: the settlement
        // finds it registered and sets it, once.
        fiscal.failWith = "Kabl";
        fiscal.blind = true;
        QVERIFY(!core.startFiscalPeriod(120));
        QVERIFY2(core.lastError().endsWith("\nFiskalni dan je započet, depozit nije registrovan"),
                 qPrintable(core.lastError()));
        const QString waiting = db.cli("SELECT document_id FROM fiscal_pending").value(0);
        QVERIFY(!waiting.isEmpty());
        QCOMPARE(db.cli(periods).value(1), "2|8000|" + total + "|1");
        QFile journal(fiscal.journal);
        QVERIFY(journal.open(QIODevice::Append));
        journal.write(QJsonDocument(QJsonObject{{"id", waiting.toInt()}, {"code", ""}, {"signature", "S-120"}})
                          .toJson(QJsonDocument::Compact)
                      + '\n');
        journal.close();
        fiscal.blind = false;
        fiscal.failWith.clear();
        QVERIFY(core.settlePending());
        QVERIFY(core.settlePending());
        QCOMPARE(db.cli("SELECT status FROM document WHERE id = " + waiting), QStringList{"ok"});
        QCOMPARE(db.cli(periods), (QStringList{"1|NULL|0|0", "2|12000|" + total + "|1"}));
        QCOMPARE(FiscalClosureModel::instance()->newest()->deposit(), 120.0);
    }

    // The device reports the deposit failed, yet made it (its reply was
    // lost on the line): asked again at once it counts, and the core tells
    // the window so, besides its success. A deposit confirmed at once, or
    // refused, has nothing of the kind to tell.
    void depositRegisteredWhenAskedAgain_data() { DbFixture::addEngineRows(); }
    void depositRegisteredWhenAskedAgain()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        TestFiscalizer fiscal;
        TempWorkDir dir;
        fiscal.journal = dir.filePath("device.journal");
        PosCore core;
        const QString deposit = "SELECT " + db.master().whole("deposit * 100") + " FROM fiscal_closure ORDER BY id";

        fiscal.failWith = QString::fromUtf8("Depozit novca nije uspjesno izvšen");
        fiscal.during = [&](Document *d) {
            QFile journal(fiscal.journal);
            QVERIFY(journal.open(QIODevice::Append));
            journal.write(QJsonDocument(QJsonObject{{"id", d->id()}, {"code", ""}, {"signature", "S-80"}})
                              .toJson(QJsonDocument::Compact)
                          + '\n');
        };
        QVERIFY2(core.startFiscalPeriod(80), qPrintable(core.lastError()));
        QCOMPARE(core.periodNotice(), QString::fromUtf8("Depozit je registrovan nakon provjere uređaja"));
        QCOMPARE(core.property("periodNotice").toString(), core.periodNotice());
        QCOMPARE(db.cli(deposit).last(), QStringLiteral("8000"));
        QCOMPARE(db.cli("SELECT status, COUNT(*) FROM document WHERE type_id = 9 GROUP BY status"), QStringList{"ok|1"});

        fiscal.during = nullptr;
        QVERIFY(!core.startFiscalPeriod(90));
        QCOMPARE(core.periodNotice(), QString());
        fiscal.failWith.clear();
        QVERIFY2(core.startFiscalPeriod(90), qPrintable(core.lastError()));
        QCOMPARE(core.periodNotice(), QString());
        QCOMPARE(db.cli(deposit).last(), QStringLiteral("9000"));
    }

    // Another till holds the withdrawals' number counter until this till's
    // draw gives up waiting: the retry's log line names the server's error,
    // not only the step that failed, and the retry goes through once the
    // other till let go.
    void withdrawalRetriedAfterALock()
    {
        REQUIRE_MYSQL();
        DocumentFixture db(DbFixture::Mysql);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        TestFiscalizer fiscal;
        PosCore core;
        QVERIFY2(core.startFiscalPeriod(10), qPrintable(core.lastError()));
        QVERIFY(db.exec("INSERT INTO document_number (code, year, number) VALUES (10, 2026, 0)"));
        QSemaphore held;
        QThread *other = QThread::create([&held] {
            SecondSession till(Baza::dbName);
            const bool locked = till.exec("BEGIN")
                                && till.exec("SELECT number FROM document_number WHERE code = 10 AND year = 2026 "
                                             "FOR UPDATE");
            held.release();
            if (locked) {
                // Past the counter's preparation (which gives up after its
                // second and goes on) and the first draw's second.
                QThread::msleep(2500);
                till.exec("COMMIT");
            }
        });
        other->start();
        const auto join = qScopeGuard([other] {
            other->wait(60000);
            delete other;
        });
        QVERIFY(held.tryAcquire(1, 30000));
        QSqlQuery wait(Baza::instance()->database());
        QVERIFY(wait.exec("SET SESSION innodb_lock_wait_timeout = 1"));
        LogCapture log;
        log.setQuiet(true);
        const bool withdrawn = core.stopFiscalPeriod(20);
        QVERIFY(wait.exec("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        QVERIFY2(withdrawn, qPrintable(core.lastError()));
        bool named = false;
        for (const LogCapture::Line &line : log.lines()) {
            if (line.text.contains(QString::fromUtf8("transakcija vraćena zbog zaključavanja")))
                named = line.text.contains("Dokument nije numerisan: ") && line.text.contains("Lock wait timeout");
        }
        QVERIFY2(named, qPrintable(log.dump()));
        QCOMPARE(db.cli("SELECT number FROM document WHERE type_id = 10"), QStringList{"1"});
    }

    // Whoever calls it, the core closes no sale the screen would call not
    // ready: nothing numbered, fiscalized, stored closed or taken from stock.
    void notReadySaleIsRefused_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<double>("quantity"); // 0: no line at all
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("reason");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s empty", e) << engine << 0.0 << 12.10 << false << "Dokument nema stavki";
            QTest::addRow("%s quantity beyond the line", e) << engine << 1e300 << 12.10 << true << "Neispravna kolicina";
            QTest::addRow("%s quantity rounding to nothing", e) << engine << 1e-7 << 12.10 << true
                                                                << "Neispravna kolicina";
            QTest::addRow("%s not a number", e) << engine << qQNaN() << 12.10 << false << "Neispravna kolicina";
            QTest::addRow("%s minus times minus, unpaid", e)
                << engine << -3.0 << -2.5 << false << "Nije uplaćen cijeli iznos, preostalo je 7.50";
        }
    }

    void notReadySaleIsRefused()
    {
        QFETCH(int, engine);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(bool, paid);
        QFETCH(QString, reason);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestFiscalizer fiscal;
        PosCore core;
        QList<DocumentItem *> lines;
        if (quantity != 0) {
            DocumentItem *line = stockLine(1, 1, 1);
            line->setPrice(price);
            // Odd quantities as a pulled line holds them, not as the
            // screen's rounding would leave them.
            if (qAbs(quantity) >= 1 && qAbs(quantity) < 1e6)
                line->setQuantity(quantity);
            else
                line->setValue(QStringLiteral("quantity"), quantity);
            lines << line;
        }
        QScopedPointer<Document> sale(paid ? paidSale(1, lines) : documentOf(1, lines));
        QVERIFY(!core.completeDocument(sale.data()));
        QVERIFY2(core.lastError().contains(reason), qPrintable(core.lastError()));
        QCOMPARE(sale->status(), QStringLiteral("open"));
        QCOMPARE(sale->number(), 0);
        QVERIFY(fiscal.fiscalized.isEmpty());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE status = 'ok' OR number IS NOT NULL"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{"10"});
    }

    // The sale, its number and the mark of its fiscalization are stored
    // before the fiscalizer is asked; its result, the closed status, the
    // stock and the period's total together after it answered. What the
    // fiscalizer saves meanwhile waits for that second transaction.
    void saleIsStoredBeforeTheFiscalizer_data() { DbFixture::addEngineRows(); }

    void saleIsStoredBeforeTheFiscalizer()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestFiscalizer fiscal;
        PosCore core;
        QStringList seen;
        fiscal.during = [&](Document *sale) {
            seen = db.cli(QString("SELECT d.status, d.number, d.code, p.till = '%2', p.reference, "
                                  "(SELECT COUNT(*) FROM fiscal f WHERE f.id = d.id), "
                                  + db.master().whole("(SELECT quantity FROM item_stock WHERE id = 1)") + ", "
                                  + db.master().whole("(SELECT total * 100 FROM fiscal_closure WHERE id = 1)")
                                  + " FROM document d JOIN fiscal_pending p ON p.document_id = d.id WHERE d.id = %1")
                              .arg(sale->id())
                              .arg(QSysInfo::machineHostName()));
            // A fiscalizer that stores its result itself writes nothing yet.
            sale->fiscal()->setSignature("early");
            QVERIFY(sale->dbSave());
        };
        QScopedPointer<Document> sale(documentOf(1, {stockLine(1, 1, 1)}));
        auto *cash = new DocumentPayment;
        cash->setPaymentType(PaymentTypeModel::instance()->type(1));
        cash->setPrice(12.10);
        sale->documentPaymentModel()->addRow(cash);
        QVERIFY(core.completeDocument(sale.data()));
        QCOMPARE(seen, QStringList{QString("open|1|P01.1.%1.1|1|ref-0|0|10|0").arg(sale->issueDate().date().year())});
        QCOMPARE(fiscal.references, QStringList{"ref-0"});
        QCOMPARE(db.cli(QString("SELECT d.status, f.signature, " + db.master().whole("s.quantity") + ", "
                                + db.master().whole("c.total * 100") + ", (SELECT COUNT(*) FROM fiscal_pending) "
                                "FROM document d JOIN fiscal f ON f.id = d.id, item_stock s, fiscal_closure c "
                                "WHERE d.id = %1 AND s.id = 1 AND c.id = 1").arg(sale->id())),
                 QStringList{"ok|SIG-" + sale->code() + "|9|1210|0"});
    }

    // A fiscalized sale whose result cannot be stored keeps it in memory
    // and is stored by the next completion, without a second receipt. When
    // the first attempt was stored after all (its commit's answer was
    // lost), the next one finds the sale closed and changes nothing more.
    void failedSaveKeepsFiscalResult_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("storedMeanwhile");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s stored again", e) << engine << false;
            QTest::addRow("%s stored after all", e) << engine << true;
        }
    }

    void failedSaveKeepsFiscalResult()
    {
        QFETCH(int, engine);
        QFETCH(bool, storedMeanwhile);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestFiscalizer fiscal;
        PosCore core;
        const bool sqlite = db.isSqlite();
        QVERIFY2(db.execOne(sqlite ? "CREATE TRIGGER refuse BEFORE UPDATE ON document WHEN NEW.status = 'ok' BEGIN "
                                     "SELECT RAISE(ABORT, 'disk full'); END"
                                   : "CREATE TRIGGER refuse BEFORE UPDATE ON document FOR EACH ROW "
                                     "IF NEW.status = 'ok' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disk full'; "
                                     "END IF"),
                 qPrintable(db.error()));
        QScopedPointer<Document> sale(paidSale(1, {stockLine(1, 2, 1)}));
        QVERIFY(!core.completeDocument(sale.data()));
        QVERIFY(core.lastError().contains("nije sačuvan"));
        QCOMPARE(fiscal.fiscalized.size(), 1);
        const QString signature = sale->fiscal()->signature();
        QVERIFY(!signature.isEmpty());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE status = 'ok'"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"1"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{"10"});

        QVERIFY(db.exec("DROP TRIGGER refuse"));
        if (storedMeanwhile) {
            std::unique_ptr<Document> stored(new Document);
            stored->dbLoad(sale->id());
            stored->fiscal()->setSignature(signature);
            stored->setStatus("ok");
            QCOMPARE(SaleCommit(ItemStockModel::instance(), "other").finish(stored.get(), true), SaleCommit::Stored);
        }
        QVERIFY(core.completeDocument(sale.data()));
        QCOMPARE(fiscal.fiscalized.size(), 1);
        QCOMPARE(sale->status(), QStringLiteral("ok"));
        QCOMPARE(db.cli("SELECT status, number FROM document WHERE status = 'ok'"), QStringList{"ok|" + QString::number(sale->number())});
        QCOMPARE(db.cli("SELECT signature FROM fiscal"), QStringList{signature});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{"8"});
    }

    // A store that fails before the fiscalizer is asked uses up no number
    // and makes no receipt.
    void failedStoreUsesNoNumber_data() { DbFixture::addEngineRows(); }

    void failedStoreUsesNoNumber()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestFiscalizer fiscal;
        PosCore core;
        QVERIFY2(db.execOne(db.isSqlite() ? "CREATE TRIGGER refuse BEFORE INSERT ON fiscal_pending BEGIN "
                                            "SELECT RAISE(ABORT, 'disk full'); END"
                                          : "CREATE TRIGGER refuse BEFORE INSERT ON fiscal_pending FOR EACH ROW "
                                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disk full'"),
                 qPrintable(db.error()));
        QScopedPointer<Document> sale(paidSale(1, {stockLine(1, 1, 1)}));
        QVERIFY(!core.completeDocument(sale.data()));
        QVERIFY2(core.lastError().contains("Oznaka fiskalizacije nije upisana"), qPrintable(core.lastError()));
        QVERIFY(fiscal.fiscalized.isEmpty());
        QCOMPARE(sale->status(), QStringLiteral("open"));
        QCOMPARE(sale->number(), 0);
        QVERIFY(sale->code().isEmpty());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE number IS NOT NULL"), QStringList{"0"});

        // The next completion takes the number the failed one gave back.
        QVERIFY(db.exec("DROP TRIGGER refuse"));
        QVERIFY(core.completeDocument(sale.data()));
        QCOMPARE(sale->number(), 1);
        QCOMPARE(fiscal.fiscalized.size(), 1);
    }

    // Stock and the period's total are shared by the tills of a database:
    // a sale changes what the database holds (another till's sales
    // included), never writes back what this till's memory holds.
    void sharedCountersChangeRelatively_data() { DbFixture::addEngineRows(); }

    void sharedCountersChangeRelatively()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestFiscalizer fiscal;
        PosCore core;
        QCOMPARE(static_cast<ItemStock *>(ItemStockModel::instance()->rowsById.value(1))->quantity(), 10.0);
        QVERIFY(FiscalClosureModel::instance()->current());
        // Another till sold 6 pieces for 50.00 meanwhile.
        QVERIFY(db.exec("UPDATE item_stock SET quantity = 4 WHERE id = 1; UPDATE fiscal_closure SET total = 50 WHERE id = 1"));
        QScopedPointer<Document> sale(documentOf(1, {stockLine(1, 1, 1)}));
        auto *cash = new DocumentPayment;
        cash->setPaymentType(PaymentTypeModel::instance()->type(1));
        cash->setPrice(12.10);
        sale->documentPaymentModel()->addRow(cash);
        QVERIFY(core.completeDocument(sale.data()));
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{"3"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("total * 100") + " FROM fiscal_closure WHERE id = 1"),
                 QStringList{"6210"});
        // Memory follows the database, with nothing left to write back.
        auto *row = static_cast<ItemStock *>(ItemStockModel::instance()->rowsById.value(1));
        QCOMPARE(row->quantity(), 3.0);
        QVERIFY(row->pendingChanges().isEmpty());
        FiscalClosure *period = FiscalClosureModel::instance()->current();
        QVERIFY(qAbs(period->total() - 62.10) < 0.001);
        QVERIFY(!period->pendingChanges().contains("total"));
    }

    // The sales review keeps the fiscal day its user chose while the till
    // sells on: each sale's read-back of the period changes the shown row
    // in place, and only a new period resets the list.
    void salesKeepTheChosenPeriod_data() { DbFixture::addEngineRows(); }
    void salesKeepTheChosenPeriod()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        // Yesterday's closed period below today's.
        QVERIFY(db.exec("UPDATE fiscal_closure SET id = 5 WHERE id = 1; "
                        "INSERT INTO fiscal_closure (id, started_at, closed_at, total) "
                        "VALUES (4, '2026-02-28 08:00:00', '2026-02-28 21:00:00', 300)"));
        TestFiscalizer fiscal;
        PosCore core;
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        QVERIFY(periods->load());
        QComboBox fiscalDay;
        fiscalDay.setModel(periods);
        fiscalDay.setModelColumn(1);
        fiscalDay.setCurrentIndex(1);
        QCOMPARE(periods->at(1)->id(), 4);
        QSignalSpy resets(periods, &QAbstractItemModel::modelReset);
        QSignalSpy chosen(&fiscalDay, QOverload<int>::of(&QComboBox::currentIndexChanged));
        for (int sale = 1; sale <= 2; ++sale) {
            // Another till's sale meanwhile, then this till's.
            QVERIFY(db.exec("UPDATE fiscal_closure SET total = total + 10 WHERE id = 5"));
            QScopedPointer<Document> document(paidSale(1, {stockLine(1, 1, 1)}));
            QVERIFY(core.completeDocument(document.data()));
        }
        QCOMPARE(fiscalDay.currentIndex(), 1);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(db.cli("SELECT " + db.master().whole("total * 100") + " FROM fiscal_closure WHERE id = 5"),
                 QStringList{"4420"});
        QVERIFY(qAbs(periods->data(periods->index(0, 3)).toDouble() - 44.20) < 0.001);
        // A period left stale is read whole again, still in place.
        periods->markStale();
        QVERIFY(periods->reloadIfStale());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(fiscalDay.currentIndex(), 1);
        // The Z report starts a new period: a new row, and the list resets.
        periods->closeCurrent(44.20, 3);
        QCOMPARE(periods->rowCount(), 3);
        QVERIFY(resets.count() > 0);
    }

    // Sales left with their fiscalization under way are settled with what
    // the fiscalizer says it issued: closed with the receipt, closed as not
    // fiscalized (the cashier is told), or back among the open documents
    // (nothing issued, a type without numbers). Every mark of the database
    // is settled, whatever computer the program ran on when it wrote it.
    void settlement_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("device"); // "issued", "not issued", "silent"
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("fiscal");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("stockLeft");
        QTest::addColumn<QString>("periodTotal");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s issued", e) << engine << 1 << "issued" << "ok" << "SIG" << "" << "9" << "1210";
            QTest::addRow("%s not issued, numbered", e)
                << engine << 1 << "not issued" << "ok" << "NIJE FISKALIZOVAN Račun nije izdat"
                << "nije fiskalizovan, fiskalizujte ga naknadno. Račun nije izdat" << "9" << "1210";
            QTest::addRow("%s not issued, unnumbered", e)
                << engine << 12 << "not issued" << "open" << "" << "vraćen je među otvorene dokumente" << "10" << "0";
            QTest::addRow("%s device cannot tell", e)
                << engine << 12 << "unsure" << "ok" << "NIJE FISKALIZOVAN Uređaj ne zna"
                << "nije fiskalizovan, fiskalizujte ga naknadno. Uređaj ne zna" << "9" << "1210";
            // Asked again next time, never guessed: the sale stays under way.
            QTest::addRow("%s device silent", e)
                << engine << 12 << "silent" << "open" << "" << "nije odgovorio" << "10" << "0";
            // The device holds the receipt open, not paid in full: the sale
            // waits until the cashier finishes or cancels it there.
            QTest::addRow("%s device holds the receipt", e)
                << engine << 1 << "held" << "open" << "" << QString::fromUtf8("drži otvoren račun") << "10" << "0";
        }
    }

    void settlement()
    {
        QFETCH(int, engine);
        QFETCH(int, typeId);
        QFETCH(QString, device);
        QFETCH(QString, status);
        QFETCH(QString, fiscal);
        QFETCH(QString, notice);
        QFETCH(QString, stockLeft);
        QFETCH(QString, periodTotal);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TempWorkDir dir;
        int id = 0;
        {
            // The run that stopped: its sale stored with the mark, and the
            // receipt issued or not.
            TestFiscalizer stopped;
            stopped.journal = dir.filePath("journal.txt");
            PosCore first;
            QScopedPointer<Document> sale(documentOf(typeId, {stockLine(1, 1, 1)}));
            auto *cash = new DocumentPayment;
            cash->setPaymentType(PaymentTypeModel::instance()->type(1));
            cash->setPrice(12.10);
            sale->documentPaymentModel()->addRow(cash);
            sale->setCompanyId(1);
            sale->setSupplierId(1);
            sale->setFiscalClosureId(1);
            if (typeId == 1)
                sale->setStatus("ok");
            SaleCommit commit(ItemStockModel::instance(), "stopped");
            QCOMPARE(commit.begin(sale.data(), typeId == 1, "ref-7"), SaleCommit::Stored);
            id = sale->id();
            if (device == "issued")
                stopped.fiscalize(sale.data());
            // Written on another computer (the folder moved since, or the
            // machine was renamed): still this installation's sale.
            QVERIFY(db.exec(QString("UPDATE fiscal_pending SET till = 'HOSTA' WHERE document_id = %1").arg(id)));
        }
        DocumentFixture::resetModels();
        TestFiscalizer restarted;
        restarted.journal = dir.filePath("journal.txt");
        restarted.blind = device == "silent";
        restarted.unsure = device == "unsure";
        restarted.held = device == "held";
        const bool waits = device == "silent" || device == "held";
        PosCore core;
        QCOMPARE(core.settlePending(), !waits);
        QCOMPARE(restarted.inquired, QStringLiteral("ref-7"));
        QVERIFY2(core.lastError().contains(notice), qPrintable(core.lastError()));
        if (notice.isEmpty())
            QVERIFY(core.lastError().isEmpty());
        const QStringList stored = db.cli(QString("SELECT d.status, COALESCE(f.signature, f.error, '') FROM document d "
                                                  "LEFT JOIN fiscal f ON f.id = d.id WHERE d.id = %1").arg(id));
        QCOMPARE(stored.value(0).section('|', 0, 0), status);
        QVERIFY2(stored.value(0).section('|', 1).startsWith(fiscal), qPrintable(stored.join(',')));
        const QStringList pending = waits ? QStringList{QString::number(id)} : QStringList{};
        QCOMPARE(db.cli("SELECT document_id FROM fiscal_pending ORDER BY document_id"), pending);
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{stockLeft});
        QCOMPARE(db.cli("SELECT " + db.master().whole("total * 100") + " FROM fiscal_closure WHERE id = 1"),
                 QStringList{periodTotal});
        // Settled once: nothing happens the second time. A silent device
        // is asked again and, answering, settles the sale.
        restarted.inquired.clear();
        restarted.blind = false;
        restarted.held = false;
        QVERIFY(core.settlePending());
        QCOMPARE(restarted.inquired, waits ? QStringLiteral("ref-7") : QString());
    }

    // The stopped run's sale, stored with its mark and printed, then closed
    // or deleted by another program: before the restart, or while the
    // restarted till's settlement asks the device. The settlement writes
    // nothing of the row, tells which receipt is on no document, and the
    // mark goes (told once), in that same settlement. A sale fiscalized
    // later (stored closed) whose row goes or changes is told the same way.
    // A mark an earlier version wrote (no `later`) on a sale still open is
    // settled as before.
    void settlementOfASaleChangedElsewhere_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("later");
        QTest::addColumn<bool>("whileAsked");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("stored");
        const QString close = "UPDATE document SET status = 'ok', number = 999 WHERE id = %1";
        const QString markDeleted = "UPDATE document SET status = 'deleted' WHERE id = %1";
        const QString remove = "DELETE FROM payment WHERE document_id = %1; DELETE FROM document_item WHERE "
                               "document_id = %1; DELETE FROM fiscal WHERE id = %1; DELETE FROM document WHERE id = %1";
        const QString closed = QString::fromUtf8("Dokument je u međuvremenu zaključen i nije izmijenjen");
        const QString deleted = QString::fromUtf8("Dokument je u međuvremenu obrisan i nije izmijenjen");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s closed", e) << engine << false << false << close << closed << "ok|999|0";
            QTest::addRow("%s marked deleted", e) << engine << false << false << markDeleted << deleted << "deleted|1|0";
            // (On MariaDB the row's delete takes the mark with it.)
            if (engine == DbFixture::Sqlite)
                QTest::addRow("%s deleted", e) << engine << false << false << "DELETE FROM document WHERE id = %1"
                                               << deleted << "";
            QTest::addRow("%s mark of an earlier version", e)
                << engine << false << false << "UPDATE fiscal_pending SET later = NULL WHERE document_id = %1"
                << QString() << "ok|1|1";
            QTest::addRow("%s closed while asked", e) << engine << false << true << close << closed << "ok|999|0";
            QTest::addRow("%s marked deleted while asked", e)
                << engine << false << true << markDeleted << deleted << "deleted|1|0";
            QTest::addRow("%s deleted while asked", e) << engine << false << true << remove << deleted << "";
            QTest::addRow("%s fiscalized later, marked deleted while asked", e)
                << engine << true << true << markDeleted << deleted << "deleted|1|0";
            QTest::addRow("%s fiscalized later, deleted while asked", e)
                << engine << true << true << remove << deleted << "";
        }
    }

    void settlementOfASaleChangedElsewhere()
    {
        QFETCH(int, engine);
        QFETCH(bool, later);
        QFETCH(bool, whileAsked);
        QFETCH(QString, change);
        QFETCH(QString, told);
        QFETCH(QString, stored);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TempWorkDir dir;
        int id = 0;
        {
            TestFiscalizer stopped;
            stopped.journal = dir.filePath("journal.txt");
            PosCore first;
            QScopedPointer<Document> sale(paidSale(1, {stockLine(1, 1, 1)}));
            sale->setCompanyId(1);
            sale->setSupplierId(1);
            sale->setFiscalClosureId(1);
            sale->setStatus("ok");
            SaleCommit commit(ItemStockModel::instance(), "stopped");
            QCOMPARE(commit.begin(sale.data(), true, "ref-7"), SaleCommit::Stored);
            id = sale->id();
            stopped.fiscalize(sale.data());
        }
        // Stored closed, its receipt asked for later (the document search's
        // "Fiskalizacija"), when the program stopped.
        if (later)
            QVERIFY2(db.exec(QString("UPDATE document SET status = 'ok' WHERE id = %1; UPDATE fiscal_pending SET "
                                     "later = 1 WHERE document_id = %1")
                                 .arg(id)),
                     qPrintable(db.error()));
        if (!whileAsked)
            QVERIFY2(db.exec(change.arg(id)), qPrintable(db.error()));
        DocumentFixture::resetModels();
        TestFiscalizer restarted;
        restarted.journal = dir.filePath("journal.txt");
        bool changed = !whileAsked;
        restarted.duringFind = [&](Document *) {
            if (changed)
                return;
            changed = true;
            QVERIFY2(db.exec(change.arg(id)), qPrintable(db.error()));
        };
        PosCore core;
        QVERIFY2(core.settlePending(), qPrintable(core.lastError()));
        QVERIFY(changed);
        if (told.isEmpty()) {
            QCOMPARE(core.lastError(), QString());
        } else {
            const QString lost = told + QStringLiteral(" (dokument %1); fiskalni račun SIG-").arg(id);
            QVERIFY2(core.lastError().startsWith(lost), qPrintable(core.lastError()));
            QVERIFY2(core.lastError().endsWith(QString::fromUtf8(" nije upisan ni na jedan dokument")),
                     qPrintable(core.lastError()));
        }
        QCOMPARE(db.cli(QString("SELECT d.status, COALESCE(d.number, 0), (SELECT COUNT(*) FROM fiscal f WHERE f.id = "
                                "d.id) FROM document d WHERE d.id = %1")
                            .arg(id))
                     .value(0),
                 stored);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        // Stock and the period move only with a sale that closed here.
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"),
                 QStringList{told.isEmpty() ? "9" : "10"});
        // Told once.
        core.setLastError(QString());
        QVERIFY(core.settlePending());
        QCOMPARE(core.lastError(), QString());
    }

    // A failed receipt the device will not say anything about: the sale
    // stays under way, a retry makes no receipt while the device is silent,
    // and once it answers the sale is closed from what it holds: the lost
    // receipt, the paper-book close of a numbered sale, or a fresh receipt
    // for an unnumbered one that was never made.
    void silentDeviceAfterAFailure_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("issued");
        QTest::addColumn<int>("receipts");
        QTest::addColumn<QString>("fiscal");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s issued", e) << engine << 12 << true << 1 << "SIG";
            QTest::addRow("%s not issued, numbered", e) << engine << 1 << false << 1 << "NIJE FISKALIZOVAN";
            QTest::addRow("%s not issued, unnumbered", e) << engine << 12 << false << 2 << "SIG";
        }
    }

    void silentDeviceAfterAFailure()
    {
        QFETCH(int, typeId);
        QFETCH(bool, issued);
        QFETCH(int, receipts);
        QFETCH(QString, fiscal);
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TempWorkDir dir;
        TestFiscalizer device;
        device.journal = dir.filePath("journal.txt");
        device.failWith = QStringLiteral("Isteklo vrijeme");
        device.blind = true;
        // The answer is lost on the line after the device made the receipt.
        device.during = [&](Document *sale) {
            if (!issued)
                return;
            QFile file(device.journal);
            QVERIFY(file.open(QIODevice::Append));
            file.write(QJsonDocument(QJsonObject{{"id", sale->id()}, {"code", sale->code()},
                                                 {"signature", "SIG-" + sale->code()}})
                           .toJson(QJsonDocument::Compact)
                       + '\n');
        };
        PosCore core;
        QScopedPointer<Document> sale(paidSale(typeId, {stockLine(1, 1, 1)}));
        QVERIFY(!core.completeDocument(sale.data()));
        QVERIFY2(core.lastError().contains("nije odgovorio"), qPrintable(core.lastError()));
        QCOMPARE(db.cli("SELECT document_id FROM fiscal_pending"), QStringList{QString::number(sale->id())});
        QVERIFY(!core.completeDocument(sale.data()));
        QCOMPARE(device.fiscalized.size(), 1);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"1"});

        device.blind = false;
        device.failWith.clear();
        device.during = nullptr;
        QVERIFY2(core.completeDocument(sale.data()), qPrintable(core.lastError()));
        QCOMPARE(device.fiscalized.size(), receipts);
        QCOMPARE(sale->status(), QStringLiteral("ok"));
        const QStringList stored = db.cli(QString("SELECT d.status, COALESCE(f.signature, f.error, '') FROM document d "
                                                  "JOIN fiscal f ON f.id = d.id WHERE d.id = %1").arg(sale->id()));
        QCOMPARE(stored.value(0).section('|', 0, 0), QStringLiteral("ok"));
        QVERIFY2(stored.value(0).section('|', 1).startsWith(fiscal), qPrintable(stored.join(',')));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{"9"});
    }

    // While the device makes the receipt, another program closes the sale
    // and removes its mark: the completion does not take that close for
    // its own earlier commit (the row holds no receipt, or another one),
    // and the receipt in hand is told as on no document. Stock and the
    // period are not moved for it.
    void saleClosedWithItsMarkWhileTheDeviceWorks_data() { DbFixture::addEngineRows(); }

    void saleClosedWithItsMarkWhileTheDeviceWorks()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestFiscalizer device;
        device.during = [&](Document *sale) {
            QVERIFY(db.exec(QString("UPDATE document SET status = 'ok' WHERE id = %1; DELETE FROM fiscal_pending WHERE "
                                    "document_id = %1")
                                .arg(sale->id())));
        };
        PosCore core;
        QScopedPointer<Document> sale(paidSale(1, {stockLine(1, 1, 1)}));
        QVERIFY(!core.completeDocument(sale.data()));
        QVERIFY2(core.lastError().startsWith(QString::fromUtf8("Dokument je u međuvremenu zaključen i nije izmijenjen "
                                                               "(dokument %1)")
                                                 .arg(sale->id())),
                 qPrintable(core.lastError()));
        QVERIFY2(core.lastError().contains(QString::fromUtf8("fiskalni račun SIG-%1 nije upisan ni na jedan dokument")
                                               .arg(sale->code())),
                 qPrintable(core.lastError()));
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM fiscal WHERE id = %1").arg(sale->id())), QStringList{"0"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{"10"});
    }

    // A sale deleted while its F10 waits for the device (by a script, an
    // administrator's table window): the receipt the device printed is on
    // no sale, and the cashier is told so instead of a completed sale. The
    // sale's mark does not stay to hold up later receipts, whether the
    // database deletes it with the sale or not. A document that never
    // reaches the device meanwhile closes without waiting for a sale that
    // does.
    void saleDeletedWhileTheDeviceWorks_data() { DbFixture::addEngineRows(); }

    void saleDeletedWhileTheDeviceWorks()
    {
        POS_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        TestFiscalizer device;
        device.during = [&](Document *sale) {
            QVERIFY(db.exec(QString("DELETE FROM payment WHERE document_id = %1; DELETE FROM document_item WHERE "
                                    "document_id = %1; DELETE FROM document WHERE id = %1")
                                .arg(sale->id())));
        };
        PosCore core;
        QScopedPointer<Document> sale(paidSale(1, {stockLine(1, 1, 1)}));
        QVERIFY(!core.completeDocument(sale.data()));
        QVERIFY2(core.lastError().startsWith(QString::fromUtf8("Dokument je u međuvremenu obrisan i nije izmijenjen "
                                                               "(dokument %1)")
                                                 .arg(sale->id())),
                 qPrintable(core.lastError()));
        QVERIFY2(core.lastError().contains(QString::fromUtf8("fiskalni račun SIG-%1 nije upisan ni na jedan dokument")
                                               .arg(sale->code())),
                 qPrintable(core.lastError()));
        QCOMPARE(device.fiscalized.size(), 1);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE status = 'ok'"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 1"), QStringList{"10"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("total * 100") + " FROM fiscal_closure WHERE id = 1"),
                 QStringList{"0"});

        // The next sale is not held up by it.
        device.during = nullptr;
        QScopedPointer<Document> next(paidSale(1, {stockLine(1, 1, 1)}));
        QVERIFY2(core.completeDocument(next.data()), qPrintable(core.lastError()));
        QCOMPARE(next->status(), QStringLiteral("ok"));

        // A sale under way on a silent device does not hold up an
        // inventory, which never reaches the device.
        device.failWith = QStringLiteral("Isteklo vrijeme");
        device.blind = true;
        QScopedPointer<Document> waiting(paidSale(1, {stockLine(1, 1, 1)}));
        QVERIFY(!core.completeDocument(waiting.data()));
        QVERIFY(waiting->isFiscalPending());
        QVERIFY(waiting->isReadOnly());
        QScopedPointer<Document> inventory(documentOf(13, {stockLine(1, 4, 1)}));
        QVERIFY2(core.completeDocument(inventory.data()), qPrintable(core.lastError()));
        QCOMPARE(device.fiscalized.size(), 3);
        QCOMPARE(db.cli(QString("SELECT status FROM document WHERE id = %1").arg(inventory->id())),
                 QStringList{"ok"});
        // A fiscal one waits for it.
        QScopedPointer<Document> held(paidSale(1, {stockLine(1, 1, 1)}));
        QVERIFY(!core.completeDocument(held.data()));
        QVERIFY2(core.lastError().startsWith(QString::fromUtf8("Prodaje započete ranije nisu razriješene")),
                 qPrintable(core.lastError()));
        QCOMPARE(device.fiscalized.size(), 3);
    }

    void stockMoves_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QStringList>("rows");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s sale of 2 and 3", e) << engine << 1 << QList<double>{2, 3} << QStringList{"1|5", "2|0"};
            QTest::addRow("%s inventory of 4 and 7", e)
                << engine << 13 << QList<double>{4, 7} << QStringList{"1|7", "2|0"};
            QTest::addRow("%s return of 2", e) << engine << 14 << QList<double>{2} << QStringList{"1|12", "2|0"};
            QTest::addRow("%s estimate", e) << engine << 4 << QList<double>{2} << QStringList{"1|10", "2|0"};
            // Nothing changes in the row: it is still there for the lines.
            QTest::addRow("%s inventory stating what the row holds", e)
                << engine << 13 << QList<double>{10} << QStringList{"1|10", "2|0"};
            QTest::addRow("%s sale of nothing", e) << engine << 1 << QList<double>{0} << QStringList{"1|10", "2|0"};
        }
    }

    void stockMoves()
    {
        QFETCH(int, engine);
        QFETCH(int, typeId);
        QFETCH(QList<double>, quantities);
        QFETCH(QStringList, rows);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        PosCore core;
        QList<DocumentItem *> lines;
        // Different prices keep the lines apart.
        for (int i = 0; i < quantities.size(); ++i) {
            DocumentItem *line = LinesFixture::line(1, quantities.at(i), 12.10 + i);
            line->setItemStockId(1);
            lines << line;
        }
        QScopedPointer<Document> document(documentOf(typeId, lines));
        core.updateStock(document.data());
        QCOMPARE(db.cli("SELECT id, " + db.master().whole("quantity") + " FROM item_stock ORDER BY id"), rows);
        for (DocumentItem *line : qAsConst(lines))
            QCOMPARE(line->itemStockId(), 1);
    }

    // A row the till loaded and the database lost since (a synchronisation
    // deleted it): the other rows move, the line lets go of the lost one.
    void stockRowGoneFromTheDatabase_data() { DbFixture::addEngineRows(); }

    void stockRowGoneFromTheDatabase()
    {
        POS_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES (3, 1, 1, 5)"));
        PosCore core;
        QVERIFY(ItemStockModel::instance()->rowsById.value(3));
        QVERIFY(db.exec("DELETE FROM item_stock WHERE id = 3"));
        DocumentItem *kept = stockLine(1, 2, 1);
        DocumentItem *lost = LinesFixture::line(1, 1, 13.10);
        lost->setItemStockId(3);
        QScopedPointer<Document> sale(documentOf(1, {kept, lost}));
        core.updateStock(sale.data());
        QCOMPARE(db.cli("SELECT id, " + db.master().whole("quantity") + " FROM item_stock ORDER BY id"),
                 (QStringList{"1|8", "2|0"}));
        QCOMPARE(kept->itemStockId(), 1);
        QCOMPARE(lost->itemStockId(), 0);
    }

    // Lines without a stock row move their item's row in the store that
    // holds no variant (item 8 has one); an item without one gets a new
    // row, and every new row is stored, two of them in one update too.
    void newStockRowsAreAllSaved_data() { DbFixture::addEngineRows(); }

    void newStockRowsAreAllSaved()
    {
        POS_FIXTURE(db);
        PosCore core;
        QVERIFY(db.exec("INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (11, 1, 1, 'M11', 'Med', 6)"));
        QVERIFY(db.exec("INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (12, 1, 1, 'S12', 'Sir', 9)"));
        delete ItemModel::existing();
        QScopedPointer<Document> document(documentOf(1, {LinesFixture::line(8, 2), LinesFixture::line(11, 3),
                                                         LinesFixture::line(11, 1, 7), LinesFixture::line(12, 5)}));
        core.updateStock(document.data());
        QCOMPARE(db.cli("SELECT item_id, " + db.master().whole("quantity") + " FROM item_stock WHERE id < 0 "
                        "ORDER BY item_id"),
                 (QStringList{"11|-4", "12|-5"}));
        QCOMPARE(db.cli("SELECT " + db.master().whole("quantity") + " FROM item_stock WHERE id = 2"), QStringList{"-2"});
        // The lines point at the rows that moved for them.
        DocumentItemModel *lines = document->documentItemModel();
        QCOMPARE(lines->at(0)->itemStockId(), 2);
        for (int i = 1; i < lines->rowCount(); ++i)
            QVERIFY(lines->at(i)->itemStockId() < 0);
    }

    // A line without a stock row moves its item's row held in memory (item
    // 8's row 2). Should another program have deleted that row meanwhile,
    // the line's quantity goes to a new row, so that the item's sum stays
    // what was sold, and the next sale moves that new row instead of
    // making yet another.
    void heldStockRowDeletedMeanwhile_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("rows");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s row present", e) << engine << false << QStringList{"2|-5"};
            QTest::addRow("%s row deleted by another program", e) << engine << true << QStringList{"new|-5"};
        }
    }

    void heldStockRowDeletedMeanwhile()
    {
        QFETCH(int, engine);
        QFETCH(bool, deleted);
        QFETCH(QStringList, rows);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        PosCore core;
        QVERIFY(ItemStockModel::instance()->rowsById.value(2));
        if (deleted)
            QCOMPARE(db.cli("DELETE FROM item_stock WHERE id = 2"), QStringList());
        QList<int> pointed;
        for (double quantity : {2.0, 3.0}) {
            QScopedPointer<Document> sale(documentOf(1, {LinesFixture::line(8, quantity)}));
            core.updateStock(sale.data());
            pointed << sale->documentItemModel()->at(0)->itemStockId();
        }
        QCOMPARE(db.cli("SELECT CASE WHEN id < 0 THEN 'new' ELSE id END, " + db.master().whole("quantity")
                        + " FROM item_stock WHERE item_id = 8"),
                 rows);
        // Both lines point at the one row that moved for them.
        const int moved = deleted ? ItemStockModel::instance()->lowestId : 2;
        QVERIFY(moved != 0);
        QCOMPARE(pointed, (QList<int>{moved, moved}));
    }

    void stockAvailable_data() { DbFixture::addEngineRows(); }

    void stockAvailable()
    {
        POS_FIXTURE(db);
        QVERIFY(db.exec("UPDATE item_stock SET quantity = 5 WHERE id = 1"));
        PosCore core;
        // Two lines of 3 on one row of 5: the sum decides.
        QScopedPointer<Document> tooMuch(documentOf(1, {stockLine(1, 3, 1)}));
        tooMuch->documentItemModel()->merge([] {
            DocumentItem *line = LinesFixture::line(1, 3, 11);
            line->setItemStockId(1);
            return line;
        }());
        QVERIFY(!core.stockAvailable(tooMuch.data()));
        QScopedPointer<Document> exact(documentOf(1, {stockLine(1, 5, 1), LinesFixture::line(2, 9)}));
        QVERIFY(core.stockAvailable(exact.data()));
        QScopedPointer<Document> unset(documentOf(1, {LinesFixture::line(1, 1)}));
        QVERIFY(!core.stockAvailable(unset.data()));
    }

    void fiscalPeriodDocuments_data() { DbFixture::addEngineRows(); }

    void fiscalPeriodDocuments()
    {
        POS_FIXTURE(db);
        // The day after the fixture's period: the deposit opens a new one.
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        User::current()->clearValues();
        User::current()->setId(7);
        TestFiscalizer fiscal;
        PosCore core;
        TicketCounter printer;
        Object::registerObject("/tickets", &printer);
        core.setPrinter("/tickets");
        // Stored with the mark of its registration before the fiscalizer
        // moves cash, but open and without a number; the deposit's day is
        // open by then (with deposit 0), the amounts wait for the device.
        QStringList underWay;
        fiscal.during = [&](Document *d) {
            underWay << db.cli(QString("SELECT d.status, COALESCE(d.number, 0), " + db.master().whole("f.amount")
                                       + ", (SELECT COUNT(*) FROM fiscal_pending WHERE document_id = d.id), "
                                         "(SELECT COUNT(*) FROM fiscal_closure) FROM document d JOIN fiscal f "
                                         "ON f.id = d.id WHERE d.id = %1")
                                   .arg(d->id()))
                             .join(';');
        };
        // The period belongs to this till's company and store.
        core.setCompanyId(3);
        core.setStoreId(2);
        QVERIFY(core.startFiscalPeriod(100));
        QCOMPARE(db.cli("SELECT company_id, supplier_id, " + db.master().whole("deposit")
                        + " FROM fiscal_closure ORDER BY id"),
                 (QStringList{"NULL|NULL|NULL", "3|2|100"}));
        QVERIFY(core.stopFiscalPeriod(250));
        QCOMPARE(underWay, (QStringList{"open|0|100|1|2", "open|0|250|1|2"}));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT d.type_id, d.status, d.number, COALESCE(d.user_id, 0), "
                        + db.master().whole("f.amount") + " FROM document d JOIN fiscal f ON f.document_id = d.id "
                        "ORDER BY d.id"),
                 (QStringList{"9|ok|1|7|100", "10|ok|1|0|250"}));
        QCOMPARE(db.cli("SELECT " + db.master().whole("withdrawal") + " FROM fiscal_closure WHERE id > 1"),
                 QStringList{"250"});
        QCOMPARE(fiscal.fiscalized, (QList<int>{9, 10}));
        QCOMPARE(printer.codes.size(), 2);
        const QStringList recorded = db.cli("SELECT id, status, number FROM document ORDER BY id");
        const QStringList period = db.cli("SELECT * FROM fiscal_closure ORDER BY id");

        // The device refused and says it moved no cash: nothing is recorded,
        // no number is used, and the cashier reads why.
        TempWorkDir dir;
        fiscal.journal = dir.filePath("device.journal");
        fiscal.failWith = "Papir";
        QVERIFY(!core.startFiscalPeriod(50));
        QCOMPARE(core.lastError(),
                 QStringLiteral("Greška fiskalizacije depozita:Papir\nFiskalni dan je započet, depozit nije registrovan"));
        QCOMPARE(printer.codes.size(), 2);
        QCOMPARE(db.cli("SELECT id, status, number FROM document WHERE status <> 'deleted' ORDER BY id"), recorded);
        QCOMPARE(db.cli("SELECT d.type_id, COALESCE(d.number, 0), f.error FROM document d JOIN fiscal f ON f.id = d.id "
                        "WHERE d.status = 'deleted'"),
                 QStringList{"9|0|NIJE FISKALIZOVAN Papir"});
        QCOMPARE(db.cli("SELECT * FROM fiscal_closure ORDER BY id"), period);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});

        // The device took the command but never answered: it stays under
        // way, the cashier is told it waits, and nothing else changes.
        fiscal.failWith = "Kabl";
        fiscal.blind = true;
        QVERIFY(!core.stopFiscalPeriod(40));
        QVERIFY2(core.lastError().startsWith(QStringLiteral("Greška fiskalizacije isplate:Fiskalni uređaj nije "
                                                             "odgovorio, dokument ")),
                 qPrintable(core.lastError()));
        QVERIFY2(core.lastError().contains(QStringLiteral("čeka provjeru")), qPrintable(core.lastError()));
        const QStringList waiting = db.cli("SELECT d.id FROM document d JOIN fiscal_pending p ON p.document_id = d.id "
                                           "WHERE d.status = 'open' AND d.type_id = 10 AND d.number IS NULL");
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(db.cli("SELECT * FROM fiscal_closure ORDER BY id"), period);
        // Nor does it block a till's screen: it is no open sale.
        {
            PosCore next;
            QVERIFY(!next.openDocuments()->rowsById.contains(waiting.first().toInt()));
        }
        // Sales wait for it: the device is asked first, and says nothing.
        QVERIFY(!core.settlePending());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"1"});

        // Once the device answers that it took the cash, the withdrawal is
        // recorded as if it had answered at once: numbered, with the period.
        QFile journal(fiscal.journal);
        QVERIFY(journal.open(QIODevice::Append));
        journal.write(QJsonDocument(QJsonObject{{"id", waiting.first().toInt()}, {"code", ""}, {"signature", "S-40"}})
                          .toJson(QJsonDocument::Compact)
                      + '\n');
        journal.close();
        fiscal.blind = false;
        QVERIFY(core.settlePending());
        QCOMPARE(db.cli("SELECT status, number FROM document WHERE id = " + waiting.first()), QStringList{"ok|2"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("withdrawal") + " FROM fiscal_closure WHERE id > 1"),
                 QStringList{"290"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});

        // Left under way and then not taken after all: set aside, and said.
        fiscal.blind = true;
        QVERIFY(!core.startFiscalPeriod(70));
        const QString aside = db.cli("SELECT document_id FROM fiscal_pending").value(0);
        QVERIFY(!aside.isEmpty());
        fiscal.blind = false;
        QVERIFY(core.settlePending());
        QCOMPARE(db.cli("SELECT status, COALESCE(number, 0) FROM document WHERE id = " + aside),
                 QStringList{"deleted|0"});
        QVERIFY2(core.lastError().startsWith(QString("Uplata/isplata %1 (70.00) nije evidentirana: ").arg(aside)),
                 qPrintable(core.lastError()));
        QCOMPARE(db.cli("SELECT " + db.master().whole("deposit") + " FROM fiscal_closure WHERE id > 1"),
                 QStringList{"100"});

        // Deleted by another program while the device is asked about it (the
        // settlement of one left under way, or the withdrawal asked now):
        // nothing is recorded, its mark goes, and the cashier learns at once
        // that the device's cash may have moved for no document.
        const QString lost = QString::fromUtf8("Dokument je u međuvremenu obrisan i nije izmijenjen (dokument %1); "
                                               "provjerite stanje gotovine na fiskalnom uređaju");
        const QString withdrawn = db.cli("SELECT " + db.master().whole("withdrawal") + " FROM fiscal_closure WHERE id > 1")
                                      .value(0);
        const auto deleteRow = [&](int id) {
            QVERIFY2(db.exec(QString("DELETE FROM fiscal WHERE id = %1; DELETE FROM document WHERE id = %1").arg(id)),
                     qPrintable(db.error()));
        };
        fiscal.blind = true;
        QVERIFY(!core.stopFiscalPeriod(30));
        const int asked = db.cli("SELECT document_id FROM fiscal_pending").value(0).toInt();
        QVERIFY(asked != 0);
        fiscal.blind = false;
        bool deleted = false;
        fiscal.duringFind = [&](Document *) {
            if (!deleted)
                deleteRow(asked);
            deleted = true;
        };
        QVERIFY2(core.settlePending(), qPrintable(core.lastError()));
        QVERIFY(deleted);
        QVERIFY2(core.lastError().contains(lost.arg(asked)), qPrintable(core.lastError()));
        fiscal.duringFind = nullptr;
        int moving = 0;
        fiscal.during = [&](Document *d) {
            moving = d->id();
            deleteRow(moving);
        };
        QVERIFY(!core.stopFiscalPeriod(20));
        QVERIFY(moving != 0);
        QVERIFY2(core.lastError().contains(lost.arg(moving)), qPrintable(core.lastError()));
        fiscal.during = nullptr;
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT " + db.master().whole("withdrawal") + " FROM fiscal_closure WHERE id > 1"),
                 QStringList{withdrawn});
        User::current()->clearValues();
    }

    // Where the deposit and withdrawal types are not fiscal, the till
    // records them alone: no fiscalizer is needed and none is asked. Where
    // they are, a till without a fiscalizer records nothing.
    void periodDocumentsWithoutFiscalizer_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("fiscal");
        QTest::addColumn<QString>("error");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QString name = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::newRow(qPrintable(name + ": not fiscal")) << engine << 0 << QString();
            QTest::newRow(qPrintable(name + ": fiscal"))
                << engine << 1
                << "Greška fiskalizacije depozita:Fiskalizator nije podešen\nFiskalni dan je započet, depozit nije "
                   "registrovan";
        }
    }
    void periodDocumentsWithoutFiscalizer()
    {
        QFETCH(int, engine);
        QFETCH(int, fiscal);
        QFETCH(QString, error);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(QString::fromUtf8(posData)), qPrintable(db.error()));
        QVERIFY(db.exec(QString("UPDATE document_type SET fiscal = %1 WHERE id IN (9, 10)").arg(fiscal)));
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        QVERIFY(!Fiscalizer::instance());
        PosCore core;
        QCOMPARE(core.startFiscalPeriod(30), error.isEmpty());
        QCOMPARE(core.lastError(), error);
        if (!error.isEmpty()) {
            // The day starts all the same, without the deposit.
            QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE type_id = 9"), QStringList{"0"});
            QCOMPARE(db.cli("SELECT " + db.master().whole("deposit") + ", closed_at IS NULL FROM fiscal_closure "
                            "WHERE id > 1"),
                     QStringList{"0|1"});
            return;
        }
        QVERIFY(core.stopFiscalPeriod(20));
        QCOMPARE(core.lastError(), QString());
        QCOMPARE(db.cli("SELECT d.type_id, d.status, d.number, " + db.master().whole("f.amount")
                        + " FROM document d JOIN fiscal f ON f.id = d.id ORDER BY d.id"),
                 (QStringList{"9|ok|1|30", "10|ok|1|20"}));
        QCOMPARE(db.cli("SELECT " + db.master().whole("deposit") + ", " + db.master().whole("withdrawal")
                        + " FROM fiscal_closure WHERE id > 1"),
                 QStringList{"30|20"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
    }

    // A database without the period's document types records nothing
    // under another type.
    void periodDocumentWithoutItsType()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        PosCore core;
        QVERIFY(!core.startFiscalPeriod(30));
        QCOMPARE(core.lastError(), QStringLiteral("Depozit nije evidentiran: nije definisana vrsta dokumenta 9\n"
                                                  "Fiskalni dan je započet, depozit nije registrovan"));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE type_id = 9"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT COUNT(*), " + db.master().whole("SUM(deposit)") + " FROM fiscal_closure"), QStringList{"2|0"});
    }

    // Before the first day start a withdrawal has no period to go into:
    // it is refused before the device pays anything out, so nothing is
    // left under way to hold up the next one. A period another till
    // opened meanwhile is found in the table.
    void withdrawalBeforeAnyPeriod_data() { DbFixture::addEngineRows(); }
    void withdrawalBeforeAnyPeriod()
    {
        POS_FIXTURE(db);
        QVERIFY(db.exec("DELETE FROM fiscal_closure"));
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        TestFiscalizer fiscal;
        PosCore core;
        QVERIFY(!core.stopFiscalPeriod(40));
        QCOMPARE(core.lastError(), QStringLiteral("Isplata nije evidentirana: Nije započet fiskalni period"));
        QVERIFY(fiscal.fiscalized.isEmpty());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE type_id = 10"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_closure"), QStringList{"0"});

        QVERIFY(db.exec("INSERT INTO fiscal_closure (id, started_at, total) VALUES (5, '2026-03-02 08:00:00', 0)"));
        QVERIFY2(core.stopFiscalPeriod(40), qPrintable(core.lastError()));
        QCOMPARE(fiscal.fiscalized, QList<int>{10});
        QCOMPARE(db.cli("SELECT d.status, d.fiscal_closure_id, " + db.master().whole("c.withdrawal")
                        + " FROM document d JOIN fiscal_closure c ON c.id = d.fiscal_closure_id WHERE d.type_id = 10"),
                 QStringList{"ok|5|40"});
    }

    void cardsAndSubjects_data() { DbFixture::addEngineRows(); }

    void cardsAndSubjects()
    {
        POS_FIXTURE(db);
        PosCore core;
        QSignalSpy cards(&core, &PosCore::currentCardChanged);
        core.findCard("123");
        QCOMPARE(cards.count(), 1);
        QCOMPARE(core.currentCard()->code(), QStringLiteral("123"));
        Card *first = core.currentCard();
        core.findCard("nema");
        QCOMPARE(cards.count(), 1);
        core.findCard("456", "barcode");
        QCOMPARE(cards.count(), 2);
        QCOMPARE(core.currentCard()->subjectId(), 3);
        delete first;
        delete core.currentCard();

        // Reached by name, as the subject search reaches the core.
        auto *subject = new Subject; // the model keeps it
        subject->setName("Novi kupac");
        const int before = SubjectModel::instance()->rowCount();
        bool stored = false;
        QVERIFY(QMetaObject::invokeMethod(&core, "insertSubject", Qt::DirectConnection, Q_RETURN_ARG(bool, stored),
                                          Q_ARG(Subject *, subject)));
        QVERIFY(stored);
        QVERIFY(subject->id() > 0);
        QCOMPARE(SubjectModel::instance()->rowCount(), before + 1);
        QCOMPARE(db.cli(QString("SELECT name FROM subject WHERE id = %1").arg(subject->id())),
                 QStringList{"Novi kupac"});
    }

    // The payments window shows the payment kinds, each with its picture,
    // in a model that goes with the window.
    void paymentsWindow()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        PosCore core;
        core.paymentView();
        QListView *view = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *list = qobject_cast<QListView *>(window); list && list->isVisible())
                view = list;
        }
        QVERIFY(view);
        QCOMPARE(view->viewMode(), QListView::IconMode);
        QAbstractItemModel *kinds = view->model();
        QCOMPARE(kinds->rowCount(), PaymentsModel::instance()->rowCount());
        for (int kind : {int(PaymentType::Cash), int(PaymentType::Card)}) {
            QCOMPARE(kinds->index(kind, 0).data().toString(), PaymentsModel::label(kind));
            QVERIFY(!kinds->index(kind, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        }
        QPointer<QAbstractItemModel> model(kinds);
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!model);
    }

    // Each line added shows the current document on the first customer
    // display, which the core reaches by class name.
    void customerDisplayShowsCurrentDocument()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        PosCore core;
        FiscalDisplay display;
        Object::registerObject("/tst/customer-display", &display);
        core.mergeDocumentItem(LinesFixture::line(1, 1));
        QCOMPARE(display.shown, QList<Document *>{core.currentDocument()});
    }
};

QTEST_MAIN(TestPosCore)
#include "tst_poscore.moc"
