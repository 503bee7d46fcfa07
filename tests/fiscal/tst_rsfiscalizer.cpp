/*
 * Drives RSFiscalizer over local HTTP and checks it from three sides: the requests SdcImitation
 * recorded, the client's own getters, and the captured log. Each test function, and each data row
 * of it, runs between init() and cleanup(), so it starts with a new work directory, imitation,
 * log, tax table and client. A test shapes the imitation's replies with setMode() before it calls
 * the client. The shared TaxRateTable is global state and has to be set and cleared in step with
 * the table's lifetime.
 */
#include "LogCapture.h"
#include "RSFiscalizer.h"
#include "SdcImitation.h"
#include "TaxRateTable.h"
#include "TempWorkDir.h"
#include "TestTaxTable.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

// The sales data controller client against the imitated controller:
// addresses, status and tax labels, environment, attention and the PIN.
class TestRSFiscalizer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestPathIsAppendedAsText_data();
    void requestPathIsAppendedAsText();
    void statusFillsTheTaxTable();
    void pinRequirementFollowsTheStatus();
    void statusAndEnvironmentFailures_data();
    void statusAndEnvironmentFailures();
    void attention();
    void storedPinIsPostedAndNeverLogged();
    void pinRefusals_data();
    void pinRefusals();
    void wrongPinAsksAgainWithTheReason();
    void cancelledPinDialog();
    void environmentOnlyOncePerProcess();
    void silentControllerTimesOut();
    void localeWrittenOnlyWhenMissing();

private:
    std::unique_ptr<SdcImitation> m_sdc;
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<RSFiscalizer> m_rs;
};

// Owned by the init() and cleanup() pair and null between tests. The tests read through it what
// the client wrote to the shared tax table.
static TestTaxTable *table = nullptr;

// Acts on the PIN dialog once it shows. Polls on a timer: the requests
// before the dialog spin local event loops of their own.
static void onPinDialog(std::function<void(QInputDialog *)> action)
{
    // Has to be armed before the call that opens the dialog, because that call blocks until the
    // dialog closes and only timers still run meanwhile.
    auto *timer = new QTimer(qApp);
    auto *deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, action]() {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // Keeps polling until a dialog is up or 20 seconds have passed. After that the timer ends
        // without running the action.
        if (!dialog && deadline->elapsed() < 20000)
            return;
        // Stopped before the action runs: the action may process events, and another tick would
        // use the deadline deleted below. The timer itself goes by deleteLater() because this code
        // runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        delete deadline;
        if (dialog)
            action(dialog);
    });
    timer->start(20);
}

void TestRSFiscalizer::init()
{
    // Comes first because the files are reached by relative paths such as ./data/settings.ini, and
    // constructing the client below already writes there.
    m_dir = std::make_unique<TempWorkDir>();
    m_sdc = std::make_unique<SdcImitation>();
    // A failed check in init() makes QtTest skip the test function, so no test runs without a
    // controller.
    QVERIFY(m_sdc->isRunning());
    m_log = std::make_unique<LogCapture>();
    m_log->setQuiet(true);
    table = new TestTaxTable;
    TaxRateTable::setShared(table);
    m_rs = std::make_unique<RSFiscalizer>();
    m_rs->setObjectName("efi");
    m_rs->setUrl(m_sdc->url());
}

void TestRSFiscalizer::cleanup()
{
    m_rs.reset();
    // The shared pointer is cleared before the table is deleted, otherwise it would dangle. The
    // client, which fills the table, is already gone by then.
    TaxRateTable::setShared(nullptr);
    delete table;
    table = nullptr;
    m_log.reset();
    m_sdc.reset();
    m_dir.reset();
}

void TestRSFiscalizer::requestPathIsAppendedAsText_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::newRow("with slash") << "/api/v3/" << "/api/v3/status";
    // No slash is put in between: "/api/v3" and "status" give "/api/v3status", so the configured
    // address has to end with one.
    QTest::newRow("without slash") << "/api/v3" << "/api/v3status";
}

void TestRSFiscalizer::requestPathIsAppendedAsText()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    m_rs->setUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_sdc->port()).arg(base));
    m_rs->getStatus();
    // Exactly one request: getStatus() on its own does not fetch the environment first.
    QCOMPARE(m_sdc->requests().size(), 1);
    const QJsonObject request = m_sdc->requests().first();
    QCOMPARE(request.value("path").toString(), path);
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(request.value("headers").toObject().value("Content-Type").toString(), QStringLiteral("application/json"));
    // The imitation answers an unknown path with 404.
    QCOMPARE(m_rs->isStatusReceived(), path == "/api/v3/status");
}

void TestRSFiscalizer::statusFillsTheTaxTable()
{
    // Labels become group numbers by their character code, so Ђ is looked up at 0x0402. The
    // category type comes once as the number 0 and once as the text "2", and both have to show up
    // in the names below.
    m_sdc->setMode(QJsonObject{{"taxCategories", QJsonArray{
        QJsonObject{{"name", "ECAL"}, {"categoryType", 0},
                    {"taxRates", QJsonArray{QJsonObject{{"label", "Ђ"}, {"rate", 20}},
                                            QJsonObject{{"label", "Е"}, {"rate", 10}}}}},
        QJsonObject{{"name", "Special"}, {"categoryType", "2"},
                    {"taxRates", QJsonArray{QJsonObject{{"label", "Е"}, {"rate", 8}},
                                            QJsonObject{{"label", ""}, {"rate", 5}}}}}}}});
    m_rs->getStatus();
    QVERIFY(m_rs->isStatusReceived());
    QCOMPARE(table->percents.value(0x0402), 20.0);
    // The later category wins a label both list; its first name stays.
    QCOMPARE(table->percents.value(0x0415), 8.0);
    QCOMPARE(table->names.value(0x0402), QStringLiteral("ECAL (0)"));
    QCOMPARE(table->names.value(0x0415), QStringLiteral("ECAL (0)"));
    // A rate without a label is group 0.
    QCOMPARE(table->percents.value(0), 5.0);
    QCOMPARE(table->names.value(0), QStringLiteral("Special (2)"));
    QCOMPARE(m_rs->lastError(), QString());

    // The library's own table serves until the printer framework hands its own.
    TaxRateTable::setShared(nullptr);
    // With nothing shared, the rates have to land in a table that shared() then returns. The
    // test's own table is still owned here and is deleted in cleanup().
    m_rs->getTaxRates();
    QCOMPARE(TaxRateTable::shared()->value(0x0402), 20.0);
}

void TestRSFiscalizer::pinRequirementFollowsTheStatus()
{
    m_sdc->setMode(QJsonObject{{"pinRequired", false}, {"auditRequired", true}});
    // No PIN was set, yet this succeeds without a dialog, because the status says that none is
    // required.
    QVERIFY(m_rs->initialize());
    QVERIFY(m_rs->isPinAccepted());
    QCOMPARE(m_sdc->requests("/api/v3/pin").size(), 0);
    QVERIFY(m_log->contains(QtCriticalMsg, "AUDIT REQUIRED"));

    // A status without the key leaves the flag as it was.
    m_sdc->setMode(QJsonObject{{"pinRequired", QJsonValue::Null}});
    m_rs->getStatus();
    QVERIFY(m_rs->isPinAccepted());
    // The flag was true after the first status and stayed so after the second. This one withdraws
    // it, although no PIN was posted in between.
    m_sdc->setMode(QJsonObject{{"pinRequired", true}});
    m_rs->getStatus();
    QVERIFY(!m_rs->isPinAccepted());
}

void TestRSFiscalizer::statusAndEnvironmentFailures_data()
{
    QTest::addColumn<QJsonObject>("mode");
    // True when the environment step is the one that fails. The error column holds only the
    // beginning of the message, since the client may add details after it.
    QTest::addColumn<bool>("environment");
    QTest::addColumn<QString>("error");
    QTest::newRow("status refused") << QJsonObject{{"fail", QJsonArray{"status"}}} << false << "No status ";
    QTest::newRow("status not JSON") << QJsonObject{{"statusGarbage", true}} << false
                                     << "Primljeni dokument nije u očekivanom formatu (JSON) ";
    QTest::newRow("status error") << QJsonObject{{"statusError", "Kartica nije prisutna"}} << false
                                  << "Kartica nije prisutna";
    QTest::newRow("environment error") << QJsonObject{{"environmentError", "Okruženje nije podešeno"}} << true
                                       << "Okruženje nije podešeno";
    QTest::newRow("environment refused") << QJsonObject{{"fail", QJsonArray{"environment-parameters"}}} << true
                                         << "No environment ";
}

void TestRSFiscalizer::statusAndEnvironmentFailures()
{
    QFETCH(QJsonObject, mode);
    QFETCH(bool, environment);
    QFETCH(QString, error);
    m_sdc->setMode(mode);
    QVERIFY(!m_rs->initialize());
    QVERIFY2(m_rs->lastError().startsWith(error), qPrintable(m_rs->lastError()));
    // The environment is asked for before the status. When it fails, initialize() stops and
    // neither is received; when the status fails, the environment has already arrived.
    QCOMPARE(m_rs->isEnvironmentReceived(), !environment);
    QVERIFY(!m_rs->isStatusReceived());
    QVERIFY(m_log->contains(QtCriticalMsg, error));

    // Once the controller is well again, the next initialize goes on.
    m_sdc->setMode(QJsonObject{{"pinRequired", false}});
    // The same client is used again, so a failure must not leave anything behind that blocks a
    // later attempt. Without a required PIN no dialog opens.
    QVERIFY(m_rs->initialize());
}

void TestRSFiscalizer::attention()
{
    m_rs->getAttention();
    QVERIFY(m_rs->lastAttention().isValid());
    QVERIFY(m_rs->lastAttentionSuccess().isValid());
    QCOMPARE(m_sdc->requests("/api/v3/attention").size(), 1);

    // Kept from the good call, to show that a failed one leaves the time of the last success
    // alone.
    const QDateTime success = m_rs->lastAttentionSuccess();
    m_sdc->setMode(QJsonObject{{"fail", QJsonArray{"attention"}}});
    m_rs->getAttention();
    QVERIFY(m_rs->lastError().startsWith("No atention "));
    QCOMPARE(m_rs->lastAttentionSuccess(), success);
}

void TestRSFiscalizer::storedPinIsPostedAndNeverLogged()
{
    m_sdc->setMode(QJsonObject{{"pin", "918273"}});
    // Cleared before setPin(), so the dump checked at the end covers both the storing and the
    // posting of the PIN.
    m_log->clear();
    m_rs->setPin("918273");
    QVERIFY(m_rs->initialize());
    const QList<QJsonObject> pins = m_sdc->requests("/api/v3/pin");
    QCOMPARE(pins.size(), 1);
    QCOMPARE(pins.first().value("method").toString(), QStringLiteral("POST"));
    // The body is the bare digits, without JSON quotes, even though the content type says JSON.
    QCOMPARE(pins.first().value("body").toString(), QStringLiteral("918273"));
    const QJsonObject headers = pins.first().value("headers").toObject();
    QCOMPARE(headers.value("Content-Type").toString(), QStringLiteral("application/json"));
    QCOMPARE(headers.value("Accept-Language").toString(), QStringLiteral("sr-Cyrl-RS"));
    QVERIFY(m_log->contains(QtInfoMsg, "inicijalizovan"));
    QVERIFY2(!m_log->dump().contains("918273"), qPrintable(m_log->dump()));
}

void TestRSFiscalizer::pinRefusals_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrong") << "\"2100\"" << "Pin Not OK";
    QTest::newRow("locked") << "\"2110\"" << "Card Locked";
    // This reply lacks the quotes of the other two. Without its first and last character 0100
    // leaves 10, the text the expected message ends with.
    QTest::newRow("bare code") << "0100" << "Wrong response code length 10";
}

void TestRSFiscalizer::pinRefusals()
{
    QFETCH(QString, reply);
    QFETCH(QString, error);
    m_sdc->setMode(QJsonObject{{"pinReply", reply}});
    m_rs->setPin("1111");
    // Called directly rather than through initialize(), so a refusal ends here and no dialog asks
    // again.
    m_rs->verifyPin();
    QVERIFY(!m_rs->isPinAccepted());
    QCOMPARE(m_rs->lastError(), error);
}

void TestRSFiscalizer::wrongPinAsksAgainWithTheReason()
{
    m_sdc->setMode(QJsonObject{{"pin", "4321"}});
    m_rs->setPin("1111");
    QString prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    // The starting values of echo and shownText differ from the expected ones, so the checks pass
    // only if the dialog was really read.
    QString shownText = "not shown";
    onPinDialog([&](QInputDialog *dialog) {
        prompt = dialog->labelText();
        echo = dialog->textEchoMode();
        shownText = dialog->textValue();
        dialog->setTextValue("4321");
        dialog->accept();
    });
    QVERIFY(m_rs->initialize());
    QCOMPARE(prompt, QStringLiteral("Unesite PIN za pamentu karticu\nPin Not OK"));
    QCOMPARE(echo, QLineEdit::Password);
    // The refused PIN is not offered again; the field starts empty.
    QCOMPARE(shownText, QString());
    QCOMPARE(m_rs->pin(), QStringLiteral("4321"));
    // One post for the stored 1111 and one for the 4321 typed in the dialog.
    QCOMPARE(m_sdc->requests("/api/v3/pin").size(), 2);
    QVERIFY(!m_log->dump().contains("4321"));
}

void TestRSFiscalizer::cancelledPinDialog()
{
    // No PIN is stored, so the dialog comes before anything is posted, and rejecting it ends
    // initialize().
    onPinDialog([](QInputDialog *dialog) { dialog->reject(); });
    QVERIFY(!m_rs->initialize());
    QCOMPARE(m_rs->lastError(), QStringLiteral("Nije unesen PIN"));
    QCOMPARE(m_sdc->requests("/api/v3/pin").size(), 0);
}

void TestRSFiscalizer::environmentOnlyOncePerProcess()
{
    m_sdc->setMode(QJsonObject{{"pinRequired", false}});
    QVERIFY(m_rs->initialize());
    QVERIFY(m_rs->initialize());
    // Both calls go through one client, which remembers what it received. A new client asks again,
    // as the environment rows of the failure test rely on.
    QCOMPARE(m_sdc->requests("/api/v3/environment-parameters").size(), 1);
    QCOMPARE(m_rs->lastEnvironment().value("environmentName").toString(), QStringLiteral("Sandbox"));
    // The status is read again only once it is marked stale.
    QCOMPARE(m_sdc->requests("/api/v3/status").size(), 1);
}

void TestRSFiscalizer::silentControllerTimesOut()
{
    // A port nothing answers on in time: a listening socket that never replies.
    QTcpServer mute;
    // Without a port argument the system picks a free one, which serverPort() then tells.
    QVERIFY(mute.listen(QHostAddress::LocalHost));
    m_rs->setUrl(QStringLiteral("http://127.0.0.1:%1/api/v3/").arg(mute.serverPort()));
    m_rs->setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_rs->initialize());
    // A loose bound, far above the 300 ms limit, so a slow machine does not fail the test while an
    // endless wait still does.
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY2(m_rs->lastError().startsWith("No environment "), qPrintable(m_rs->lastError()));
    QVERIFY(m_rs->lastError().contains("300 ms"));
}

void TestRSFiscalizer::localeWrittenOnlyWhenMissing()
{
    QSettings fresh("./data/settings.ini", QSettings::IniFormat);
    // Written by the client that init() constructed; this test has not set it.
    QCOMPARE(fresh.value("application/locale").toString(), QStringLiteral("sr-Cyrl-RS"));
    fresh.setValue("application/locale", "sr-Latn-ME");
    // Puts the changed value into the file before the second client is constructed and looks for
    // it.
    fresh.sync();
    RSFiscalizer second;
    QSettings after("./data/settings.ini", QSettings::IniFormat);
    QCOMPARE(after.value("application/locale").toString(), QStringLiteral("sr-Latn-ME"));
}

// Creates a QApplication, which the PIN dialog needs.
QTEST_MAIN(TestRSFiscalizer)
#include "tst_rsfiscalizer.moc"
