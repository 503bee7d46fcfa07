#include "AdapterCaller.h"
#include "Document.h"
#include "DocumentFiscalization.h"
#include "Fiscal.h"
#include "Fiscalizer.h"
#include "FiskalizujOnlineAdapter.h"
#include "HttpServer.h"
#include "LogCapture.h"
#include "RSFiscalizer.h"
#include "SdcImitation.h"
#include "SerbianSalesFixture.h"
#include "TempWorkDir.h"
#include "TestTaxTable.h"
#include "TimeSource.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The clock is pinned to this moment in init(), so the age of an invoice is exact to the second.
const QDateTime now = QDateTime::fromString("2026-06-01T10:00:00+02:00", Qt::ISODate);

// A fiscalizer of the Montenegrin kind: signs the document, has it
// registered (waiting for its service in a local event loop) and stores
// the result in the fiscal row, or the failure in the row's error.
class RegisteringFiscalizer : public Fiscalizer
{
    Q_OBJECT
    Q_PROPERTY(QString device READ device CONSTANT)

public:
    // Comes back as EnuCode in the answer to a fiscalized invoice.
    QString device() const { return QStringLiteral("ab123ab123"); }

    void fiscalize(Document *document) override
    {
        // Counted on entry, before any waiting, so a test sees a second entry even while the first
        // is unfinished. The count also goes into the fiscal number: the first call gives
        // ab123ab123/1/2026/cd123cd123.
        ++calls;
        // Lets a test call the adapter again from inside a running fiscalization.
        if (whileWaiting)
            whileWaiting();
        if (delayMs > 0) {
            // The local loop keeps the HTTP server working during the delay, so another request
            // can be handled before this call returns.
            QEventLoop loop;
            QTimer::singleShot(delayMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Fiscal *fiscal = document->fiscal();
        // Type 9 is the cash deposit. A refusal leaves the fiscal row untouched and shows only in
        // lastError; otherwise the code is built from the document id, so document 12 gets
        // fcdc-12.
        if (document->typeId() == 9) {
            if (!depositRefusal.isEmpty()) {
                setLastError(depositRefusal);
                return;
            }
            fiscal->setCode(QStringLiteral("fcdc-%1").arg(document->id()));
            document->dbSave();
            return;
        }
        // Lower case on purpose of the comparison: the answers are expected to carry it in upper
        // case as IKOF.
        fiscal->setSignature(QStringLiteral("abcdef0123456789abcdef0123456789"));
        fiscal->setNumber(QStringLiteral("ab123ab123/%1/2026/cd123cd123").arg(calls));
        fiscal->setUrl(QStringLiteral("https://efi.example/ic/#/verify?iic=ABCDEF"));
        fiscal->setUser(QStringLiteral("op123op123"));
        fiscal->setFiscalDate(now);
        // The signature and number above are set in either case, so a failed registration still
        // has them. Error and code exclude each other, and with both fields empty the document is
        // signed but has no code.
        if (!serviceError.isEmpty())
            fiscal->setError(serviceError);
        else
            fiscal->setCode(fic);
        document->dbSave();
    }
    // The adapter's deposits arrive in fiscalize() as documents of type 9, so nothing is done
    // here.
    void deposit(double) override {}
    void withdraw(double) override {}
    void openDrawer() override {}
    void sumReport(QDateTime, QDateTime) override {}

    int calls = 0;
    int delayMs = 0;
    // Runs at the start of every fiscalize() call while set; an empty function is skipped.
    std::function<void()> whileWaiting;
    // The code of a successful registration; cleared, it stands for an invoice signed but not
    // registered.
    QString fic = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    QString serviceError;
    // Concerns documents of type 9 only, while serviceError concerns the others.
    QString depositRefusal;
};

QJsonObject login()
{
    // The password has to equal the secret init() gives the adapter.
    return QJsonObject{{"method", "Auth.AuthenticateUsername"}, {"id", "1"},
                       {"params", QJsonObject{{"username", "kasa"}, {"password", "tajna-lozinka"}}}};
}

QJsonObject invoice(const QString &number, const QDateTime &issued, const QJsonArray &lines,
                    const QJsonArray &payments)
{
    return QJsonObject{{"RacBrRacuna", number},
                       {"DatVrijemIzdRac", issued.toString(Qt::ISODate)},
                       {"Stavke", lines},
                       {"VrstaPlacenja", payments}};
}

QJsonObject line(const QString &name, double quantity, double price)
{
    return QJsonObject{{"NazivStav", name}, {"KolStav", quantity}, {"JedCijSaPDV", price}};
}

QJsonObject pay(const QString &kind, double amount)
{
    return QJsonObject{{"VrstaPlac", kind}, {"Iznos", amount}};
}

QJsonObject invoiceCall(const QJsonObject &invoice, const QString &reason = QString())
{
    // The invoice travels as JSON text inside the "Value" string, not as a nested object, unlike
    // the deposit's RegisterData.
    QJsonObject args{{"Value", QString::fromUtf8(QJsonDocument(invoice).toJson(QJsonDocument::Compact))}};
    // Without a reason the key is left out altogether rather than sent empty.
    if (!reason.isEmpty())
        args.insert("TipNakDostave", reason);
    return QJsonObject{{"method", "Extension.Execute"}, {"id", "inv"}, {"session", true},
                       {"params", QJsonObject{{"extension", "FiskalizujMeIC"}, {"args", args}}}};
}

QJsonObject depositCall(double amount, const QString &from)
{
    return QJsonObject{{"method", "Extension.Execute"}, {"id", "dep"}, {"session", true},
                       {"params", QJsonObject{{"extension", "FiskalizujMeRegisterCashDeposit"},
                                              {"args", QJsonObject{{"RegisterData", QJsonObject{
                                                  {"DepoDatVrijProm", from},
                                                  {"DepoIznosGot", amount},
                                                  {"DepoOperacija", "INITIAL"}}}}}}}};
}

QJsonObject resultOf(const QJsonValue &answer)
{
    // A missing level gives an empty object, and at(0) of an empty list gives an undefined value.
    // A caller that failed thus shows up as a wrong status, not as a crash.
    return answer.toObject().value("json").toObject().value("result").toObject();
}

// 1.23456 × 2.5 = 3.0864, and the quantity rounded to 1.235 gives 3.0875; both come to 3.09, the
// amount paid below.
const QJsonArray milk{line("Mleko", 1.23456, 2.5)};
const QJsonArray cash{pay("BANKNOTE", 3.09)};

} // namespace

// An outside program fiscalizing invoices and cash deposits through the
// online fiscalization adapter: the documents made of them, the current
// fiscalizer's results in the answers, and the requests that are refused.
class TestAdapterDocuments : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function, and around every data row of
    // invoiceRefusals().
    void init();
    void cleanup();
    void invoiceBecomesAFiscalizedDocument();
    void invoiceRefusals_data();
    void invoiceRefusals();
    void lateInvoiceNeedsAReason();
    void failedRegistrationCarriesTheSignature();
    void deposits();
    void concurrentDuplicateIsFiscalizedOnce();
    void serbianControllerBehindTheAdapter();

private:
    // Logs in with the shared secret, then makes the calls.
    QJsonArray call(const QJsonArray &calls)
    {
        // The login goes first, and the calls are made without the parallel flag.
        QJsonArray all{login()};
        for (const QJsonValue &c : calls)
            all.append(c);
        QJsonArray answers = AdapterCaller::run(m_server->serverPort(), all);
        // With the login's answer dropped, answer i belongs to call i. The list is empty when the
        // caller failed, and removing from an empty list is not allowed.
        if (!answers.isEmpty())
            answers.removeFirst();
        return answers;
    }

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<SerbianSalesFixture> m_db;
    std::unique_ptr<RegisteringFiscalizer> m_fiscalizer;
    // Made in init() and deleted in cleanup(), which decides the order in which they go.
    HttpServer *m_server = nullptr;
    FiskalizujOnlineAdapter *m_adapter = nullptr;
};

void TestAdapterDocuments::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_log = std::make_unique<LogCapture>();
    m_log->setQuiet(true);
    m_db = std::make_unique<SerbianSalesFixture>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    TimeSource::setNow(now);
    m_fiscalizer = std::make_unique<RegisteringFiscalizer>();
    // Constructing a fiscalizer makes it the current one. Checked here because the adapter's
    // results would otherwise come from another object.
    QCOMPARE(Fiscalizer::instance(), m_fiscalizer.get());
    m_server = new HttpServer;
    m_server->setObjectName("http");
    m_server->setListenAddress("127.0.0.1");
    // Port 0 lets the system pick a free port, which call() then asks for with serverPort().
    m_server->setPort(0);
    QVERIFY(m_server->isListening());
    m_adapter = new FiskalizujOnlineAdapter;
    m_adapter->setObjectName("fiskalizuj");
    m_adapter->setSecret("tajna-lozinka");
    // The adapter is registered under the name to which the next line routes requests for /rpc,
    // the path AdapterCaller uses by default.
    Object::registerObject("/fiskalizuj", m_adapter);
    m_server->wait("/rpc", "/fiskalizuj");
}

void TestAdapterDocuments::cleanup()
{
    // Taken down roughly in reverse: the server first, so no request can reach a deleted adapter,
    // then the fiscalizer, and the database only after its users. The working folder goes last.
    delete m_server;
    delete m_adapter;
    m_fiscalizer.reset();
    TimeSource::reset();
    m_db.reset();
    m_log.reset();
    m_dir.reset();
}

void TestAdapterDocuments::invoiceBecomesAFiscalizedDocument()
{
    // One minute old, well inside the fifteen minutes for which no reason is needed.
    const QJsonArray answers = call({invoiceCall(invoice("17", now.addSecs(-60), milk, cash))});
    const QJsonObject result = resultOf(answers.at(0));
    QCOMPARE(result.value("status").toString(), QStringLiteral("ok"));
    // The fiscalizer's signature in upper case.
    QCOMPARE(result.value("IKOF").toString(), QStringLiteral("ABCDEF0123456789ABCDEF0123456789"));
    QCOMPARE(result.value("JIKR").toString(), m_fiscalizer->fic);
    QCOMPARE(result.value("PoslanoToPU").toBool(), true);
    QCOMPARE(result.value("IKOFSignature").toString(), QStringLiteral("not implemented"));
    QCOMPARE(result.value("InvNumber").toString(), QStringLiteral("ab123ab123/1/2026/cd123cd123"));
    QCOMPARE(result.value("TimeOfFisc").toString(), QStringLiteral("2026-06-01T10:00:00+02:00"));
    QCOMPARE(result.value("EnuCode").toString(), QStringLiteral("ab123ab123"));
    QCOMPARE(result.value("OperaterCode").toString(), QStringLiteral("op123op123"));
    // The request's number with "FO-" before it; the document is stored under this code.
    QCOMPARE(result.value("IdOfInvoice").toString(), QStringLiteral("FO-17"));
    QCOMPARE(result.value("RacBrRac").toString(), QStringLiteral("17"));
    const int id = result.value("OrgOrdNumber").toInt();
    QVERIFY(id > 0);

    // The document as stored: the request's price on the item's line.
    QCOMPARE(m_db->cli(QStringLiteral("SELECT type_id, status, code FROM document WHERE id = %1").arg(id)),
             QStringList{"1|ok|FO-17"});
    // The item was found by its name. The quantity is kept to three decimals, 1.23456 becoming
    // 1.235, and the price is 2.5 although item 21 is listed at 100. The tax comes from the item,
    // as the request names none.
    QCOMPARE(m_db->cli(QStringLiteral("SELECT item_id, description, quantity, price, tax_id FROM document_item "
                                      "WHERE document_id = %1").arg(id)),
             QStringList{"21|Mleko|1.235|2.5|11"});
    QCOMPARE(m_db->cli(QStringLiteral("SELECT payment_type_id, price, received FROM payment WHERE document_id = %1")
                           .arg(id)),
             QStringList{"1|3.09|3.09"});

    // Sent again, with other lines: the stored result, nothing fiscalized twice.
    const QJsonObject again = resultOf(call({invoiceCall(invoice("17", now, {line("Hleb", 3, 50)}, cash))}).at(0));
    // The issue time and the lines differ from the first request, yet the same number leads to the
    // same document.
    QCOMPARE(again.value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(again.value("OrgOrdNumber").toInt(), id);
    QCOMPARE(again.value("JIKR").toString(), m_fiscalizer->fic);
    // Still one call and one line: the repeated request neither reached the fiscalizer nor changed
    // the stored document.
    QCOMPARE(m_fiscalizer->calls, 1);
    QCOMPARE(m_db->cli("SELECT count(*) FROM document"), QStringList{"1"});
    QCOMPARE(m_db->cli("SELECT count(*) FROM document_item"), QStringList{"1"});
}

void TestAdapterDocuments::invoiceRefusals_data()
{
    QTest::addColumn<QJsonObject>("invoice");
    QTest::addColumn<QString>("details");
    QTest::newRow("unknown item") << invoice("1", now, {line("Nepostojeci", 1, 1)}, cash)
                                  << "Nije pronadjen artikal .Nepostojeci.";
    // Payment kinds are matched by exact case, so "banknote" is as unknown as a kind that does not
    // exist.
    QTest::newRow("payment kind in lower case") << invoice("2", now, milk, {pay("banknote", 3.09)})
                                                << "Greska pretrage placanja banknote";
    QTest::newRow("unknown payment kind") << invoice("3", now, milk, {pay("CRYPTO", 3.09)})
                                          << "Greska pretrage placanja CRYPTO";
}

void TestAdapterDocuments::invoiceRefusals()
{
    // This variable hides the helper function of the same name for the rest of the test.
    QFETCH(QJsonObject, invoice);
    QFETCH(QString, details);
    const QJsonObject result = resultOf(call({invoiceCall(invoice)}).at(0));
    QCOMPARE(result.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(result.value("reason").toString(), QStringLiteral("Greska fiskalizacije"));
    QCOMPARE(result.value("details").toString(), details);
    // The default is true, so the check also fails when the key is missing.
    QCOMPARE(result.value("PoslanoToPU").toBool(true), false);
    // No document reached the fiscalizer, and the answer carries the constant instead of the
    // fiscalizer's device.
    QCOMPARE(result.value("EnuCode").toString(), QString::fromLatin1(DocumentFiscalization::enuCode));
    QVERIFY(!result.contains("IKOF"));
    QCOMPARE(m_adapter->lastError(), details);
    // Nothing of the refused invoice is stored.
    QCOMPARE(m_db->cli("SELECT count(*) FROM document"), QStringList{"0"});
    QCOMPARE(m_fiscalizer->calls, 0);
}

void TestAdapterDocuments::lateInvoiceNeedsAReason()
{
    // The limit itself counts as late: 899 seconds pass without a reason, 900 seconds (15 × 60) do
    // not. Invoice 31 is sent twice, first without and then with a reason; 32 brings its reason at
    // once.
    const QJsonArray answers = call({invoiceCall(invoice("30", now.addSecs(-899), milk, cash)),
                                     invoiceCall(invoice("31", now.addSecs(-900), milk, cash)),
                                     invoiceCall(invoice("31", now.addSecs(-900), milk, cash), "Kvar opreme"),
                                     invoiceCall(invoice("32", now.addSecs(-900), milk, cash), "Kvar opreme")});
    QCOMPARE(resultOf(answers.at(0)).value("status").toString(), QStringLiteral("ok"));
    const QJsonObject refused = resultOf(answers.at(1));
    QCOMPARE(refused.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(refused.value("details").toString(),
             QStringLiteral("Za račune starije od 15 minuta morate poslati razlog naknadne isporuke"));
    // Stored but not fiscalized: the retry with a reason finds it.
    const QJsonObject retried = resultOf(answers.at(2));
    QCOMPARE(retried.value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(retried.value("IdOfInvoice").toString(), QStringLiteral("FO-31"));
    QCOMPARE(resultOf(answers.at(3)).value("status").toString(), QStringLiteral("ok"));
    // Invoices 30, 31 on its second try, and 32; the refused try did not get as far as the
    // fiscalizer.
    QCOMPARE(m_fiscalizer->calls, 3);
    // One row per invoice, so the retry reused the stored document. The reason is kept with the
    // fiscal row and stays NULL for the invoice that was in time.
    QCOMPARE(m_db->cli("SELECT d.code, f.subsequent FROM document d JOIN fiscal f ON f.id = d.id ORDER BY d.id"),
             (QStringList{"FO-30|NULL", "FO-31|Kvar opreme", "FO-32|Kvar opreme"}));
}

void TestAdapterDocuments::failedRegistrationCarriesTheSignature()
{
    m_fiscalizer->serviceError = QStringLiteral("Servis poreske uprave nije dostupan");
    const QJsonObject failed = resultOf(call({invoiceCall(invoice("40", now, milk, cash))}).at(0));
    QCOMPARE(failed.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(failed.value("details").toString(), m_fiscalizer->serviceError);
    QCOMPARE(failed.value("IKOF").toString(), QStringLiteral("ABCDEF0123456789ABCDEF0123456789"));
    QCOMPARE(failed.value("IKOFSignature").toString(), QStringLiteral("not implemented"));
    QVERIFY(!failed.contains("JIKR"));

    // Signed but not registered: a success without a code.
    m_fiscalizer->serviceError.clear();
    // With neither error nor code the fiscal row holds just the signature. A new number, 41, is
    // used because 40 is already stored.
    m_fiscalizer->fic.clear();
    const QJsonObject unsent = resultOf(call({invoiceCall(invoice("41", now, milk, cash))}).at(0));
    QCOMPARE(unsent.value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(unsent.value("PoslanoToPU").toBool(true), false);
}

void TestAdapterDocuments::deposits()
{
    const QString from = QStringLiteral("2026-06-01T08:00:00+02:00");
    const QJsonObject registered = resultOf(call({depositCall(150, from)}).at(0));
    QCOMPARE(registered.value("status").toString(), QStringLiteral("ok"));
    const int id = registered.value("IdOfRecord").toInt();
    QVERIFY(id > 0);
    // The code holds the document id, so this also shows that IdOfRecord names the registered
    // document.
    QCOMPARE(registered.value("FCDC").toString(), QStringLiteral("fcdc-%1").arg(id));
    QCOMPARE(m_db->cli(QStringLiteral("SELECT type_id, status FROM document WHERE id = %1").arg(id)),
             QStringList{"9|ok"});
    // The deposit also opened a fiscal period, which has no closing time yet.
    QCOMPARE(m_db->cli("SELECT count(*) FROM fiscal_closure WHERE deposit = 150 AND closed_at IS NULL"),
             QStringList{"1"});

    // A refused deposit is reported as refused; its day's period is open
    // all the same, without the deposit.
    m_fiscalizer->depositRefusal = QStringLiteral("deposit cannot be changed after invoice fiscalization");
    // Dated a day later than the first deposit, so it belongs to another period.
    const QJsonObject refused = resultOf(call({depositCall(80, "2026-06-02T08:00:00+02:00")}).at(0));
    QCOMPARE(refused.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(refused.value("FCDC").toString(), QString());
    QCOMPARE(refused.value("reason").toString(), QStringLiteral("Greška fiskalizacije depozita"));
    QCOMPARE(refused.value("details").toString(), m_fiscalizer->depositRefusal);
    // The adapter's last error joins the answer's reason and details with a colon.
    QCOMPARE(m_adapter->lastError(), "Greška fiskalizacije depozita:" + m_fiscalizer->depositRefusal);
    QCOMPARE(m_db->cli("SELECT count(*) FROM fiscal_closure WHERE deposit = 80"), QStringList{"0"});
    const QString day =
        "SELECT count(*), " + m_db->master().whole("sum(deposit)") + " FROM fiscal_closure WHERE closed_at IS NULL";
    // One open period with a deposit of 0: the first day's period, with its 150, is no longer
    // among the open ones.
    QCOMPARE(m_db->cli(day), QStringList{"1|0"});

    // Registered later, and once more: the deposit counts once.
    m_fiscalizer->depositRefusal.clear();
    // The same deposit twice; the sum has to be 80 afterwards, not 160.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject taken = resultOf(call({depositCall(80, "2026-06-02T09:00:00+02:00")}).at(0));
        QCOMPARE(taken.value("status").toString(), QStringLiteral("ok"));
    }
    QCOMPARE(m_db->cli(day), QStringList{"1|80"});
}

void TestAdapterDocuments::concurrentDuplicateIsFiscalizedOnce()
{
    // The same invoice asked for again while the fiscalizer waits for its
    // service, as a request arriving meanwhile does.
    const QJsonObject sale = invoice("55", now, milk, cash);
    QJsonObject inner;
    // The hook runs inside the outer call's fiscalize(), so the second request enters the adapter
    // at a fixed point, without HTTP or timing. It has to be refused before reaching the
    // fiscalizer, or the hook would run again. It refers to local variables and is therefore
    // removed before the second half of the test.
    m_fiscalizer->whileWaiting = [&]() { inner = m_adapter->fiscalizeInvoice(sale); };
    const QJsonObject outer = m_adapter->fiscalizeInvoice(sale);
    QCOMPARE(outer.value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(inner.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(inner.value("details").toString(), QStringLiteral("Račun FO-55 se već fiskalizuje"));
    QCOMPARE(m_fiscalizer->calls, 1);
    QCOMPARE(m_db->cli("SELECT count(*) FROM document WHERE code = 'FO-55'"), QStringList{"1"});

    // Two callers at once over HTTP: one fiscalization, one document, and
    // both callers get an answer.
    m_fiscalizer->whileWaiting = nullptr;
    // These calls go straight to run() without a login, so the caller's address is allowed
    // instead.
    m_adapter->setAllowedPeers({"127.0.0.1"});
    // Half a second in which the second request can arrive while the first is still being
    // fiscalized.
    m_fiscalizer->delayMs = 500;
    const QJsonObject other = invoice("56", now, milk, cash);
    const QJsonArray answers = AdapterCaller::run(m_server->serverPort(), {invoiceCall(other), invoiceCall(other)}, true);
    QCOMPARE(answers.size(), 2);
    int fiscalized = 0;
    for (const QJsonValue &answer : answers) {
        const QJsonObject result = resultOf(answer);
        if (result.value("status").toString() == QLatin1String("ok"))
            ++fiscalized;
        else
            QCOMPARE(result.value("details").toString(), QStringLiteral("Račun FO-56 se već fiskalizuje"));
    }
    // Both outcomes are valid for the slower caller: refused if it came during the fiscalization,
    // or given the stored result if it came after. So one or two successes are accepted.
    QVERIFY(fiscalized >= 1);
    // One call for invoice 55 and one for 56.
    QCOMPARE(m_fiscalizer->calls, 2);
    QCOMPARE(m_db->cli("SELECT count(*) FROM document WHERE code = 'FO-56'"), QStringList{"1"});
}

void TestAdapterDocuments::serbianControllerBehindTheAdapter()
{
    // The sales data controller client as the current fiscalizer.
    m_fiscalizer.reset();
    SdcImitation sdc;
    QVERIFY(sdc.isRunning());
    TestTaxTable rates;
    // The shared table is a local of this test and is detached again at the end, before it is
    // destroyed.
    TaxRateTable::setShared(&rates);
    RSFiscalizer rs;
    rs.setUrl(sdc.url());
    rs.setPin("1234");
    QCOMPARE(Fiscalizer::instance(), &rs);

    const QJsonObject signedSale = resultOf(call({invoiceCall(invoice("60", now, milk, cash))}).at(0));
    QCOMPARE(signedSale.value("status").toString(), QStringLiteral("ok"));
    QCOMPARE(signedSale.value("IKOF").toString(), QStringLiteral("AB12CD34-AB12CD34-41"));
    QCOMPARE(sdc.invoices().size(), 1);
    // The controller receives the quantity as text, with the same three decimals the document
    // stores.
    QCOMPARE(sdc.invoices().at(0).value("items").toArray().at(0).toObject().value("quantity").toString(),
             QStringLiteral("1.235"));

    // A refusal the client reports only in its lastError is no success.
    sdc.setMode({{"answer", "message"}, {"message", "Neispravan zahtev"}});
    // A new number is needed, since 60 would be answered from its stored result without asking the
    // controller.
    const QJsonObject refused = resultOf(call({invoiceCall(invoice("61", now, milk, cash))}).at(0));
    QCOMPARE(refused.value("status").toString(), QStringLiteral("error"));
    QVERIFY2(refused.value("details").toString().contains("Neispravan zahtev"),
             qPrintable(refused.value("details").toString()));

    // The controller registers no deposits: refused, no period opened.
    const QJsonObject deposit = resultOf(call({depositCall(100, "2026-06-01T08:00:00+02:00")}).at(0));
    QCOMPARE(deposit.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(deposit.value("details").toString(), QStringLiteral("Nepoznata vrsta računa"));
    QCOMPARE(m_db->cli("SELECT count(*) FROM fiscal_closure WHERE deposit = 100"), QStringList{"0"});
    TaxRateTable::setShared(nullptr);
}

// Supplies main() for the test class. The generated moc file is included below because classes
// with Q_OBJECT are defined in this source file rather than in a header.
QTEST_MAIN(TestAdapterDocuments)
#include "tst_adapterdocuments.moc"
