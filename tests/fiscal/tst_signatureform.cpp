// The signature check form: bound to the one registered Montenegrin
// fiscalizer, it computes the IIC of typed values or a typed line; the
// IIC is checked against openssl's own signature.
#include "EFIClient.h"
#include "FiscalSignatureForm.h"
#include "OpenSSLCipher.h"
#include "Sync.h"
#include "VostranaFiscalizer.h"

#include "FixedClock.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "TestCertificates.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// The certificates are made once for the class, while the working directory, the certificate
// holder and the fiscalizer are new for each test. Tests drive the form through its child widgets,
// found by object name, and compare the shown IIC with iicOf().
class TestSignatureForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filledFromFiscalizer();
    void lineFromFields_data();
    void lineFromFields();
    void calculate_data();
    void calculate();
    void binding();
    void signingFails();
    void openedByFiscalizer();

private:
    QString iicOf(const QByteArray &message);
    // Gives null when no line edit has that object name, so renaming a widget in the form breaks
    // these tests at the point of use.
    QLineEdit *field(FiscalSignatureForm &form, const char *name) { return form.findChild<QLineEdit *>(name); }

    TestCertificates certificates;
    QScopedPointer<TempWorkDir> workDir;
    QScopedPointer<OpenSSLCipher> holder;
    QScopedPointer<VostranaFiscalizer> fiscalizer;
};

void TestSignatureForm::initTestCase()
{
    QVERIFY2(certificates.make(), qPrintable(certificates.error()));
}

// Sets up the normal case: one certificate holder for local signing and one registered fiscalizer
// with its codes. Tests that need another state take these objects away again.
void TestSignatureForm::init()
{
    workDir.reset(new TempWorkDir);
    holder.reset(new OpenSSLCipher);
    holder->setCertificate(certificates.path("plain.p12"));
    fiscalizer.reset(new VostranaFiscalizer);
    fiscalizer->setCompany("02888555");
    fiscalizer->setStore("tt123tt123");
    fiscalizer->setDevice("kk123kk123");
    fiscalizer->setSoftware("ss123ss123");
    Object::registerObject("/efi", fiscalizer.data());
}

// Takes things down in the reverse order of init(). Qt Test calls this after a failed test as
// well, so a check that returns early leaves no fiscalizer for the next test.
void TestSignatureForm::cleanup()
{
    fiscalizer.reset();
    holder.reset();
    workDir.reset();
}

// Signs the message with the private key through the openssl program, using SHA-256, and gives the
// MD5 of the signature as 32 hex digits. The comparison works because RSA signatures with
// openssl's default padding are the same each time for the same key and message.
QString TestSignatureForm::iicOf(const QByteArray &message)
{
    int exitCode = -1;
    const QByteArray signature =
        TestEnv::run("openssl", {"dgst", "-sha256", "-sign", certificates.path("key.pem")}, message, &exitCode);
    return QCryptographicHash::hash(signature, QCryptographicHash::Md5).toHex();
}

void TestSignatureForm::filledFromFiscalizer()
{
    const QDateTime now(QDate(2026, 2, 10), QTime(9, 30), Qt::OffsetFromUTC, 3600);
    // The clock has to stand still before the form is made, because the constructor fills in the
    // issue date. The offset of 3600 seconds appears as +01:00.
    FixedClock clock(now);
    FiscalSignatureForm form;
    QCOMPARE(form.windowTitle(), QString("Digitalni potpis"));
    QCOMPARE(form.fiscalizer(), fiscalizer.data());
    QCOMPARE(field(form, "company")->text(), QString("02888555"));
    QCOMPARE(field(form, "store")->text(), QString("tt123tt123"));
    QCOMPARE(field(form, "device")->text(), QString("kk123kk123"));
    QCOMPARE(field(form, "software")->text(), QString("ss123ss123"));
    QCOMPARE(field(form, "amount")->text(), QString("0.00"));
    QCOMPARE(field(form, "number")->text(), QString("0"));
    QCOMPARE(field(form, "issue_date")->text(), QString("2026-02-10T09:30:00+01:00"));
    // The text is already composed when the form opens. It has seven parts with bars between them,
    // in the order company, date, ordinal, store, device, software and amount.
    QCOMPARE(form.findChild<QPlainTextEdit *>("text")->toPlainText(),
             QString("02888555|2026-02-10T09:30:00+01:00|0|tt123tt123|kk123kk123|ss123ss123|0.00"));
    QCOMPARE(form.findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);
}

void TestSignatureForm::lineFromFields_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("line");
    // From bu/7/2021/cr the line takes the ordinal 7, and the amount 12.5 gets its second decimal:
    // 12.50.
    QTest::newRow("fiscal number") << "bu/7/2021/cr" << "2021-03-05T14:07:09+01:00" << "12.5"
                                   << "02888555|2021-03-05T14:07:09+01:00|7|tt123tt123|kk123kk123|ss123ss123|12.50";
    // An amount that is no number counts as 0.00, and a date given with Z keeps the Z.
    QTest::newRow("bare ordinal") << "7" << "2021-03-05T14:07:09Z" << "x"
                                  << "02888555|2021-03-05T14:07:09Z|7|tt123tt123|kk123kk123|ss123ss123|0.00";
    // An unreadable date leaves its place empty, but the bar stays, so the later parts keep their
    // positions.
    QTest::newRow("date not ISO") << "7" << "5.3.2021 14:07" << "1"
                                  << "02888555||7|tt123tt123|kk123kk123|ss123ss123|1.00";
}

void TestSignatureForm::lineFromFields()
{
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, amount);
    QFETCH(QString, line);
    FiscalSignatureForm form;
    field(form, "number")->setText(number);
    field(form, "issue_date")->setText(date);
    field(form, "amount")->setText(amount);
    form.findChild<QToolButton *>("calculate")->click();
    // The composed line is checked through its IIC: a single differing character would give
    // another signature and so another MD5.
    QCOMPARE(field(form, "signature")->text(), iicOf(line.toUtf8()));
}

void TestSignatureForm::calculate_data()
{
    QTest::addColumn<bool>("typedLine");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("told");
    // The company is filled in, yet the typed line alone is signed. The letter č checks that the
    // text is signed as UTF-8.
    QTest::newRow("typed line, whatever the fields") << true << "02888555" << "abc|č|1.00" << "";
    // Without a company the line is empty, but an IIC over the empty message is still computed and
    // shown next to the notice.
    QTest::newRow("no company: the empty line") << false << "" << ""
                                                << "Tekst za potpis je prazan: nedostaje PIB, broj računa ili fiskalni kod";
}

void TestSignatureForm::calculate()
{
    QFETCH(bool, typedLine);
    QFETCH(QString, company);
    QFETCH(QString, message);
    QFETCH(QString, told);
    FiscalSignatureForm form;
    form.findChild<QPlainTextEdit *>("text")->setPlainText(message);
    field(form, "company")->setText(company);
    // The open tab decides what is signed: tab 1 takes the typed line, tab 0 composes it from the
    // fields.
    form.findChild<QTabWidget *>("tabWidget")->setCurrentIndex(typedLine ? 1 : 0);
    LogCapture log;
    log.setQuiet(true);
    form.findChild<QToolButton *>("calculate")->click();
    QCOMPARE(field(form, "signature")->text(), iicOf(message.toUtf8()));
    QCOMPARE(field(form, "signature")->text().size(), 32);
    // An IIC over an empty line is shown with what the line lacks.
    QCOMPARE(form.findChild<QLabel *>("message")->text(), told);
}

// A direct client counts as the fiscalizer; two of them leave the form
// unbound, and it then computes nothing and says why on the form.
void TestSignatureForm::binding()
{
    // The fiscalizer of init() has to go first, so that the first form finds none. A form looks
    // for its fiscalizer when it is made, hence a new form for each of the three states.
    fiscalizer.reset();
    {
        FiscalSignatureForm form;
        QVERIFY(!form.fiscalizer());
        form.findChild<QToolButton *>("calculate")->click();
        QVERIFY(field(form, "signature")->text().isEmpty());
        QCOMPARE(form.findChild<QLabel *>("message")->text(),
                 QString("Potpis se ne može izračunati: nije podešen crnogorski fiskalizator"));
    }
    EFIClient client;
    client.setCompany("1234");
    Object::registerObject("/efi-client", &client);
    {
        FiscalSignatureForm form;
        QCOMPARE(form.fiscalizer(), static_cast<VostranaFiscalizer *>(&client));
        QCOMPARE(field(form, "company")->text(), QString("1234"));
    }
    VostranaFiscalizer other;
    Object::registerObject("/efi-other", &other);
    FiscalSignatureForm form;
    QVERIFY(!form.fiscalizer());
    QVERIFY(field(form, "company")->text().isEmpty());
    // The old text shows that a refused calculation also clears an earlier result, which could
    // otherwise pass for the new one.
    field(form, "signature")->setText("stari potpis");
    form.findChild<QToolButton *>("calculate")->click();
    QVERIFY(field(form, "signature")->text().isEmpty());
    QCOMPARE(form.findChild<QLabel *>("message")->text(),
             QString("Potpis se ne može izračunati: podešeno je više crnogorskih fiskalizatora (2)"));
}

// Without a certificate the IIC is asked of the central server; one that
// does not answer leaves no IIC, and the form says why.
void TestSignatureForm::signingFails()
{
    // Destroying the holder is what sends the signing to the central server.
    holder.reset();
    Sync::instance()->setUrl(QStringLiteral("http://127.0.0.1:9/sync"));
    FiscalSignatureForm form;
    QCOMPARE(form.fiscalizer(), fiscalizer.data());
    LogCapture log;
    log.setQuiet(true);
    form.findChild<QToolButton *>("calculate")->click();
    // Sync is shared by the whole process, and a failed check returns from the function at once.
    // The address is therefore cleared before the first check.
    Sync::instance()->setUrl(QString());
    QVERIFY(field(form, "signature")->text().isEmpty());
    const QString told = form.findChild<QLabel *>("message")->text();
    QVERIFY2(told.startsWith("Potpis nije izračunat: centralni server nije vratio potpis: NetworkError: "), qPrintable(told));
    // The server's reason stays with the transport.
    QVERIFY(fiscalizer->lastError().isEmpty());
    // A later IIC takes the notice away.
    holder.reset(new OpenSSLCipher);
    holder->setCertificate(certificates.path("plain.p12"));
    form.findChild<QToolButton *>("calculate")->click();
    QCOMPARE(field(form, "signature")->text().size(), 32);
    QVERIFY(form.findChild<QLabel *>("message")->text().isEmpty());
}

void TestSignatureForm::openedByFiscalizer()
{
    QString company;
    bool onTop = false;
    // The modal form blocks verifySignatureForm() until it is closed, so the handler has to be in
    // place before the call. It copies the values out, since the form may no longer exist
    // afterwards.
    ModalHelper::onNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<FiscalSignatureForm *>(dialog);
        if (form) {
            company = form->findChild<QLineEdit *>("company")->text();
            onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }
        // Closes whatever dialog came up, so the call returns even if it is not the form; company
        // then stays empty and the comparison fails.
        dialog->close();
    });
    fiscalizer->verifySignatureForm();
    QCOMPARE(company, QString("02888555"));
    QVERIFY(onTop);
}

// The form consists of widgets, which need a full QApplication.
QTEST_MAIN(TestSignatureForm)
#include "tst_signatureform.moc"
