// The Montenegrin fiscalizer: signature line, local signing checked with
// openssl, the verification link read back from its QR symbol, late
// reasons, and the registration and look-ups through the central-server
// stand-in.
#include "CentralServer.h"
#include "DelayReasonModel.h"
#include "Document.h"
#include "Fiscal.h"
#include "FiskalizujOnlineAdapter.h"
#include "MontenegroFixture.h"
#include "OpenSSLCipher.h"
#include "PaymentType.h"
#include "Sync.h"
#include "VostranaFiscalizer.h"

#include "FakeCipher.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "TestCertificates.h"
#include "TestEnv.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>

// The only summary-report printer of these tests: it notes the period.
class EFIThermalPrinter : public QObject
{
    Q_OBJECT

public:
    // Both times stay invalid until a report is asked for, so an invalid start means that this
    // printer was not called.
    QDateTime start;
    QDateTime stop;

public slots:
    // As a slot it can be called by name through the meta-object, without the caller knowing this
    // class at compile time.
    void sumReport(QDateTime dtStart, QDateTime dtStop)
    {
        start = dtStart;
        stop = dtStop;
    }
};

// A fiscalizer configured before the Montenegrin one.
class OtherFiscalizer : public Fiscalizer
{
    Q_OBJECT

public slots:
    // Empty bodies are enough, because the tests only ask which fiscalizer is the current one.
    void fiscalize(Document *) override {}
    void deposit(double) override {}
    void withdraw(double) override {}
    void openDrawer() override {}
    void sumReport(QDateTime, QDateTime) override {}
};

// One central server process serves the whole class, while the working directory, database fixture
// and fiscalizer are new for each test. No certificate holder is set up by default: a test that
// wants local signing makes one, and otherwise the IIC comes from the server.
class TestVostrana : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signatureLine_data();
    void signatureLine();
    void dtStringAtUtc();
    void takesOverAndWritesLocale();
    void delayReasons();
    void paymentTypes();
    void signedLocallyAndRegistered();
    void percentInCodesStaysText();
    void notClosedRefused();
    void serverAnswers_data();
    void serverAnswers();
    void handOverGoesOnFromTheAnswer_data();
    void handOverGoesOnFromTheAnswer();
    void cashDocumentNotSigned();
    void lateReason_data();
    void lateReason();
    void emptySignatureIsFailure();
    void serverSigning();
    void fiscalRecords_data();
    void fiscalRecords();
    void receiptOfASaleLeftUnderWay_data();
    void receiptOfASaleLeftUnderWay();
    void summaryReport();

private:
    QByteArray opensslSign(const QByteArray &line);

    // Members are destroyed in the reverse of this order, so the fiscalizer goes before the
    // holder, fixture and directory that it works with; cleanup() keeps the same order.
    TestCertificates certificates;
    QScopedPointer<CentralServer> server;
    QScopedPointer<TempWorkDir> workDir;
    QScopedPointer<MontenegroFixture> fixture;
    QScopedPointer<OpenSSLCipher> holder;
    QScopedPointer<VostranaFiscalizer> fiscalizer;
};

void TestVostrana::initTestCase()
{
    QVERIFY2(certificates.make(), qPrintable(certificates.error()));
    // The delay makes the /slow address answer a second late. The records file supplies the
    // invoices that fiscalRecords() and receiptOfASaleLeftUnderWay() look up.
    server.reset(new CentralServer({"--quiet", "--delay", "1", "--fiscal-records",
                                    TestEnv::sourceFile("tests/pos/fixtures/fiscal.json")}));
}

void TestVostrana::init()
{
    workDir.reset(new TempWorkDir);
    fixture.reset(new MontenegroFixture);
    QVERIFY2(fixture->isValid(), qPrintable(fixture->error()));
    fiscalizer.reset(new VostranaFiscalizer);
    // The object name is the prefix of the fiscalizer's log messages, so the tests look for texts
    // that begin with "efi ".
    fiscalizer->setObjectName("efi");
    fiscalizer->setCompany("02888555");
    fiscalizer->setStore("tt123tt123");
    fiscalizer->setDevice("kk123kk123");
    fiscalizer->setSoftware("ss123ss123");
    fiscalizer->setVerifyUrl("https://efi.example/ic#verify");
    // Sync outlives the single test, and some tests point it at other addresses of the server.
    // Address and last error are therefore set anew each time.
    Sync::instance()->setUrl(server->url());
    Sync::instance()->setLastError(QString());
}

void TestVostrana::cleanup()
{
    fiscalizer.reset();
    holder.reset();
    fixture.reset();
    workDir.reset();
}

// Gives the raw signature made by the openssl program with the same private key. A failed run
// gives an empty array, which the caller's check of the size catches.
QByteArray TestVostrana::opensslSign(const QByteArray &line)
{
    int exitCode = -1;
    const QByteArray signature = TestEnv::run(
        "openssl", {"dgst", "-sha256", "-sign", certificates.path("key.pem")}, line, &exitCode);
    return exitCode == 0 ? signature : QByteArray();
}

// Rows with a warning expect an empty line: one missing part stops the whole line instead of
// leaving a gap in it.
void TestVostrana::signatureLine_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("software");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("warning");
    const QString full = "02888555|2019-06-12T17:05:43+02:00|9952|tt123tt123|kk123kk123|ss123ss123|99.01";
    QTest::newRow("fiscal number") << "02888555" << "tt123tt123/9952/2019/kk123kk123" << "tt123tt123" << "kk123kk123"
                                   << "ss123ss123" << 99.01 << full << QString();
    QTest::newRow("bare ordinal") << "02888555" << "9952" << "tt123tt123" << "kk123kk123" << "ss123ss123" << 99.01
                                  << full << QString();
    // The replacement works on a copy, so full stays intact for other uses. The amount -5.5 keeps
    // its sign and gets two decimals, and a/9952/b still yields the ordinal 9952.
    QTest::newRow("negative amount") << "02888555" << "a/9952/b" << "tt123tt123" << "kk123kk123" << "ss123ss123"
                                     << -5.5 << QString(full).replace("99.01", "-5.50") << QString();
    QTest::newRow("no company") << "" << "9952" << "s" << "d" << "w" << 1.0 << QString()
                                << "Nedostaje PIB za kreiranje potpisa";
    QTest::newRow("no number") << "1" << "" << "s" << "d" << "w" << 1.0 << QString()
                               << QString::fromUtf8("Nedostaje broj računa za kreiranje potpisa");
    QTest::newRow("no device") << "1" << "2" << "s" << "" << "w" << 1.0 << QString()
                               << "Nedostaje fiskalni kod radnje za kreiranje potpisa";
    // A missing software code gives the same warning as a missing device code, so the text alone
    // does not tell which of the two is absent.
    QTest::newRow("no software") << "1" << "2" << "s" << "d" << "" << 1.0 << QString()
                                 << "Nedostaje fiskalni kod radnje za kreiranje potpisa";
}

void TestVostrana::signatureLine()
{
    QFETCH(QString, company);
    QFETCH(QString, number);
    QFETCH(QString, store);
    QFETCH(QString, device);
    QFETCH(QString, software);
    QFETCH(double, amount);
    QFETCH(QString, line);
    QFETCH(QString, warning);
    Fiscal f;
    f.setCompany(company);
    f.setNumber(number);
    f.setStore(store);
    f.setDevice(device);
    f.setSoftware(software);
    f.setAmount(amount);
    // The offset of 7200 seconds is the +02:00 in the expected line, so the result does not depend
    // on the time zone of the machine.
    f.setValue("issue_date", QDateTime(QDate(2019, 6, 12), QTime(17, 5, 43), Qt::OffsetFromUTC, 7200));
    LogCapture log;
    QCOMPARE(fiscalizer->signatureLine(&f), line);
    if (!warning.isEmpty())
        QVERIFY2(log.contains(QtWarningMsg, "efi " + warning), qPrintable(log.dump()));
}

void TestVostrana::dtStringAtUtc()
{
    // The half second is dropped, not rounded, and UTC is written as Z and not as +00:00.
    QCOMPARE(fiscalizer->dtString(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9, 500), Qt::UTC)),
             QString("2021-03-05T14:07:09Z"));
    // In early March Podgorica is on winter time, so the offset of the zone comes out as +01:00.
    QCOMPARE(fiscalizer->dtString(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9), QTimeZone("Europe/Podgorica"))),
             QString("2021-03-05T14:07:09+01:00"));
}

// A fiscal printer configured first, then two Montenegrin fiscalizers: the
// last one created is the current one. The locale is written once.
void TestVostrana::takesOverAndWritesLocale()
{
    // The fiscalizer of init() exists too, so four objects compete by the time second is made, and
    // still the last one wins.
    OtherFiscalizer other;
    VostranaFiscalizer first;
    QCOMPARE(Fiscalizer::instance(), &first);
    {
        VostranaFiscalizer second;
        QCOMPARE(Fiscalizer::instance(), &second);
        QCOMPARE(second.as("Sync"), static_cast<QObject *>(Sync::instance()));
        QCOMPARE(second.serviceUrl(), QString("https://efitest.tax.gov.me/fs-v1"));
        QCOMPARE(second.verifyUrl(), QString("https://efitest.tax.gov.me/ic#verify"));
    }
    QSettings settings("./data/settings.ini", QSettings::IniFormat);
    QCOMPARE(settings.value("application/locale").toString(), QString("sr-Latn-ME"));
    // A value chosen by the user must survive. The sync() below brings it to the file before the
    // third fiscalizer is created and could write its default.
    settings.setValue("application/locale", "en-US");
    settings.sync();
    VostranaFiscalizer third;
    // A new QSettings object reads the value after the constructor of the third fiscalizer has
    // run, so a rewritten locale would show here.
    QCOMPARE(QSettings("./data/settings.ini", QSettings::IniFormat).value("application/locale").toString(),
             QString("en-US"));
}

void TestVostrana::delayReasons()
{
    DelayReasonModel model;
    // The row count is the same for a valid parent, so the model gives 5 whatever index it is
    // asked with.
    QCOMPARE(model.rowCount(model.index(0, 0)), 5);
    QCOMPARE(model.columnCount(), 1);
    // The edit role carries the code that goes into the fiscal row, the display role the text for
    // the cashier. Row 2 is the one that lateReason() picks.
    QCOMPARE(model.data(model.index(2, 0), Qt::EditRole).toString(), QString("SERVICE"));
    QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), QString("Fiskalni servis nije bio dostupan"));
    QCOMPARE(model.data(model.index(4, 0), Qt::EditRole).toString(), QString("BUSINESSNEEDS"));
    QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!model.data(model.index(1, 0), Qt::ToolTipRole).isValid());
    // Rows run from 0 to 4; a row beyond them gives an invalid index, and an invalid index gives
    // no data.
    QVERIFY(!model.index(5, 0).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::EditRole).isValid());
}

void TestVostrana::paymentTypes()
{
    // Fiscal type 3 is the fixture's "Cek" (4), fiscal type 0 "Gotovina" (1).
    QVERIFY(VostranaFiscalizer::paymentType("CARD"));
    QCOMPARE(VostranaFiscalizer::paymentType("CARD")->id(), 4);
    QCOMPARE(VostranaFiscalizer::paymentType("BANKNOTE")->id(), 1);
    // The name is matched with its case, and a name without a payment type in the fixture gives
    // null, so callers have to check the pointer.
    QVERIFY(!VostranaFiscalizer::paymentType("card"));
    QVERIFY(!VostranaFiscalizer::paymentType("ACCOUNT"));
}

// The main road: the fiscal row gets the codes and the fiscal number, the
// IIC is the MD5 of openssl's own signature of the line, the link decodes
// from its QR symbol, and the server's registration is stored.
void TestVostrana::signedLocallyAndRegistered()
{
    holder.reset(new OpenSSLCipher);
    holder->setCertificate(certificates.path("protected.p12"));
    holder->setPassword(TestCertificates::password());
    // A minute ago is well inside the 15 minutes after which a reason for late registration is
    // asked, so no dialog interrupts the test.
    const QDateTime issued = QDateTime::currentDateTime().addSecs(-60);
    QScopedPointer<Document> document(MontenegroFixture::invoice(9952, issued));
    QVERIFY(document->dbSave());
    // Kept from before the call, to prove below that the server's answer did not replace the
    // document's id.
    const int id = document->id();

    fiscalizer->fiscalize(document.data());
    QVERIFY2(fiscalizer->lastError().isEmpty(), qPrintable(fiscalizer->lastError()));
    Fiscal *f = document->fiscal();
    // The fiscal number is store, ordinal, year of issue and device, with slashes between them.
    QCOMPARE(f->number(), QString("tt123tt123/9952/%1/kk123kk123").arg(issued.date().year()));
    QCOMPARE(f->company(), QString("02888555"));
    QVERIFY(qAbs(f->amount() - 17.10) < 0.001);
    // The date is taken from the fiscal row, because the signed line and the stored row must name
    // the same moment.
    const QString line = QString("02888555|%1|9952|tt123tt123|kk123kk123|ss123ss123|17.10")
                             .arg(fiscalizer->dtString(f->issueDate()));
    const QByteArray signature = opensslSign(line.toUtf8());
    // 256 bytes is the signature size of a 2048-bit RSA key; the check also stops the test when
    // openssl failed and gave nothing.
    QCOMPARE(signature.size(), 256);
    const QString iic = QCryptographicHash::hash(signature, QCryptographicHash::Md5).toHex();
    QCOMPARE(f->signature(), iic);
    // The link repeats the IIC, company, date and amount of the signed line, so the receipt can be
    // matched with the registration.
    const QString link = "https://efi.example/ic#verify?iic=" + iic + "&tin=02888555&crtd="
        + fiscalizer->dtString(f->issueDate()) + "&prc=17.10";
    QCOMPARE(f->url(), link);

    // The server's registration: its code, status and columns, but never its id.
    QCOMPARE(f->code().size(), 32);
    QCOMPARE(document->id(), id);
    // The fiscal row has the same id as its document, which is why a registered document's
    // fiscal_id equals its own id.
    QCOMPARE(document->fiscalId(), id);
    QCOMPARE(document->description(), QString("registrovan"));
    // The values are read from the database by a separate query, so this proves that they were
    // saved and not just set on the object in memory.
    QCOMPARE(fixture->cli(QString("SELECT fiscal_id, description FROM document WHERE id = %1").arg(id)),
             QStringList{QString("%1|registrovan").arg(id)});
    QCOMPARE(fixture->cli(QString("SELECT signature, code FROM fiscal WHERE id = %1").arg(id)),
             QStringList{iic + "|" + f->code()});
    QVERIFY(!fiscalizer->busy());

    // The link as the receipt's QR symbol, read by an outside decoder.
    FiskalizujOnlineAdapter adapter;
    const QImage image = QImage::fromData(QByteArray::fromBase64(adapter.qrCodeToByte64(link, 4).toLatin1()), "PNG");
    QVERIFY(!image.isNull());
    // Readers of QR symbols need a light margin around the symbol. The 32 extra pixels give 16 on
    // each side, and the loop copies the symbol to that offset.
    QImage framed(image.width() + 32, image.height() + 32, QImage::Format_RGB32);
    framed.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            framed.setPixel(x + 16, y + 16, image.pixel(x, y));
    QVERIFY(framed.save(workDir->filePath("qr.png")));
    int exitCode = -1;
    const QByteArray decoded = TestEnv::run("zbarimg", {"--quiet", "--raw", workDir->filePath("qr.png")}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    // The decoder ends its output with a line break, which has to be trimmed before the
    // comparison.
    QCOMPARE(QString::fromUtf8(decoded).trimmed(), link);
}

// Codes are configured text: a "%1" in them is kept, so the ordinal that
// the signature line reads back is the invoice's own.
void TestVostrana::percentInCodesStaysText()
{
    // Text put in by QString::arg() is searched again by a later arg() call. With the codes
    // inserted that way, the %1 in the store could be replaced by the ordinal and give ab7cd.
    fiscalizer->setStore("ab%1cd");
    fiscalizer->setDevice("c%2r%4");
    const QDateTime issued = QDateTime::currentDateTime().addSecs(-60);
    QScopedPointer<Document> document(MontenegroFixture::invoice(7, issued));
    QVERIFY(document->dbSave());
    LogCapture log;
    log.setQuiet(true);
    fiscalizer->fiscalize(document.data());
    Fiscal *f = document->fiscal();
    // The expected text is joined with plus signs for the same reason: arg() would change the
    // codes in it.
    QCOMPARE(f->number(), "ab%1cd/7/" + QString::number(issued.date().year()) + "/c%2r%4");
    // The ordinal comes from the second part of ab%1cd/7/year/c%2r%4, so the signs in the codes
    // must not shift the parts.
    QCOMPARE(fiscalizer->signatureLine(f),
             "02888555|" + fiscalizer->dtString(f->issueDate()) + "|7|ab%1cd|c%2r%4|ss123ss123|17.10");
}

void TestVostrana::notClosedRefused()
{
    QScopedPointer<Document> document(MontenegroFixture::invoice(7, QDateTime::currentDateTime()));
    // Only the status differs from a document that would be accepted. The refusal has to come
    // before the fiscal row is touched, so its number and company stay empty.
    document->setStatus("open");
    // The refusal goes to the log alone, and the earlier error text stays as it was.
    fiscalizer->setLastError("earlier");
    LogCapture log;
    fiscalizer->fiscalize(document.data());
    QVERIFY(log.contains(QtCriticalMsg, "efi Dokument nema potreban status, fiskalizacija odbijena"));
    QVERIFY(document->fiscal()->number().isEmpty());
    QVERIFY(document->fiscal()->company().isEmpty());
    QCOMPARE(fiscalizer->lastError(), QString("earlier"));
}

void TestVostrana::serverAnswers_data()
{
    // The note selects the server's behaviour in these rows. The saved column tells whether the
    // document got an id, and fiscalError is what the fiscal row keeps of the tax authority's
    // reason.
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("fiscalError");
    QTest::newRow("tax authority refuses") << "fiskal-odbij"
                                           << QString::fromUtf8("Greška fiskalizacije: Poreska uprava je odbila racun")
                                           << true << "Poreska uprava je odbila racun";
    QTest::newRow("request refused") << "fiskal-zauzet" << QString::fromUtf8("Greška fiskalizacije: zauzet") << true
                                     << QString();
    QTest::newRow("document failed") << "fiskal-greska"
                                     << QString::fromUtf8("Greška fiskalizacije: Server nije obradio dokument") << true
                                     << QString();
    // The expected text is just the prefix, since it is compared as a start and the rest of the
    // message is left open.
    QTest::newRow("empty answer") << "fiskal-prazno" << QString::fromUtf8("Greška fiskalizacije: ") << false
                                  << QString();
}

// Failures leave fiscal_id at 0; what the server sent is still stored,
// except after an empty answer, which saves nothing.
void TestVostrana::serverAnswers()
{
    QFETCH(QString, note);
    QFETCH(QString, error);
    QFETCH(bool, saved);
    QFETCH(QString, fiscalError);
    // The document is not saved here first, so an id other than 0 afterwards can only come from
    // saving during fiscalize().
    QScopedPointer<Document> document(MontenegroFixture::invoice(8, QDateTime::currentDateTime()));
    document->setNote(note);
    LogCapture log;
    log.setQuiet(true);
    fiscalizer->fiscalize(document.data());
    QVERIFY2(fiscalizer->lastError().startsWith(error), qPrintable(fiscalizer->lastError()));
    QCOMPARE(document->fiscalId(), 0);
    QCOMPARE(document->id() != 0, saved);
    // A reason in the fiscal row is expected for the tax authority's refusal alone; the other
    // failures appear in lastError() and leave the column empty.
    QCOMPARE(document->fiscal()->value("error").toString(), fiscalError);
    QVERIFY(document->fiscal()->code().isEmpty());
}

void TestVostrana::handOverGoesOnFromTheAnswer_data()
{
    QTest::addColumn<bool>("letGo");
    QTest::newRow("registered while a box is up") << false;
    QTest::newRow("document let go before the answer") << true;
}

// A sale's hand-over returns before the central server answers (here a
// second later), and its end comes from the answer: the registration is
// stored while a box opened meanwhile is still up. A document let go
// before the answer takes nothing, and the hand-over still ends.
void TestVostrana::handOverGoesOnFromTheAnswer()
{
    QFETCH(bool, letGo);
    Sync::instance()->setUrl(server->url("/slow"));
    QScopedPointer<Document> document(MontenegroFixture::invoice(11, QDateTime::currentDateTime()));
    QVERIFY(document->dbSave());
    const int id = document->id();
    bool ended = false;
    bool endedWhileUp = false;
    // The zero timer fires once the event loop runs, which is after handOver() has returned and
    // the wait below has begun. The box then runs its own nested loop, and the answer has to
    // arrive inside it.
    QTimer::singleShot(0, this, [&] {
        QMessageBox box(QMessageBox::Information, "Pregled prodaje", "Dokument je vec fiskalizovan");
        QTimer look;
        QElapsedTimer waited;
        waited.start();
        connect(&look, &QTimer::timeout, &box, [&] {
            // Looks every 20 ms whether the hand-over has ended. After 10 seconds the box is
            // closed anyway, with endedWhileUp still false, so a lost answer fails the test and
            // does not hang it.
            if (!ended && waited.elapsed() < 10000)
                return;
            endedWhileUp = ended;
            box.accept();
        });
        look.start(20);
        box.exec();
    });
    QObject caller;
    fiscalizer->handOver(document.data(), &caller, [&](bool) { ended = true; });
    // Still false right after the call, which proves that handOver() did not wait for the server.
    QVERIFY(!ended);
    // Deletes the document while the request is under way; the answer then has no object to be
    // written to.
    if (letGo)
        document.reset();
    // The limit of 15 seconds is longer than the box's own 10. The nested loop has to finish
    // before the condition is looked at again, so endedWhileUp is set by then.
    QTRY_VERIFY_WITH_TIMEOUT(ended, 15000);
    QVERIFY(endedWhileUp);
    QVERIFY(!fiscalizer->busy());
    if (letGo) {
        QVERIFY2(fiscalizer->lastError().contains(QString::fromUtf8("nije više dostupan")),
                 qPrintable(fiscalizer->lastError()));
        // The document was saved before the hand-over, so its row exists; COALESCE turns a
        // fiscal_id that is still NULL into 0.
        QCOMPARE(fixture->cli(QString("SELECT COALESCE(fiscal_id, 0) FROM document WHERE id = %1").arg(id)),
                 QStringList{"0"});
    } else {
        QVERIFY2(fiscalizer->lastError().isEmpty(), qPrintable(fiscalizer->lastError()));
        QCOMPARE(document->fiscalId(), id);
        QCOMPARE(document->fiscal()->code().size(), 32);
        QCOMPARE(fixture->cli(QString("SELECT fiscal_id FROM document WHERE id = %1").arg(id)),
                 QStringList{QString::number(id)});
    }
}

// A deposit has no lines: no amount is written over the period's and
// nothing is signed, the server registers it.
void TestVostrana::cashDocumentNotSigned()
{
    // A holder that could sign is present on purpose, so a missing local signature comes from the
    // kind of document and not from a missing certificate.
    holder.reset(new OpenSSLCipher);
    holder->setCertificate(certificates.path("plain.p12"));
    QScopedPointer<Document> document(MontenegroFixture::cash(9, 150, QDateTime::currentDateTime()));
    fiscalizer->fiscalize(document.data());
    QVERIFY2(fiscalizer->lastError().isEmpty(), qPrintable(fiscalizer->lastError()));
    QCOMPARE(document->fiscal()->amount(), 150.0);
    // The verification link needs the till's own signature, so it stays empty although the server
    // registers the document.
    QVERIFY(document->fiscal()->url().isEmpty());
    // The server's stand-in signs the number when the till did not.
    QCOMPARE(document->fiscal()->signature(),
             QString(QCryptographicHash::hash(document->fiscal()->number().toUtf8(), QCryptographicHash::Md5).toHex()));
    QVERIFY(document->fiscalId() != 0);
}

void TestVostrana::lateReason_data()
{
    // The age is in seconds after the issue, choice is a row of DelayReasonModel, and -1 stands
    // for the Cancel button. When no dialog is expected, choice is not used to pick anything.
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("subsequent");
    // The limit itself is still in time: 900 seconds are 15 minutes and ask nothing, while 901
    // seconds need a reason.
    QTest::newRow("exactly 15 minutes") << 900 << QString() << 2 << false << QString();
    QTest::newRow("a second later") << 901 << QString() << 2 << true << "SERVICE";
    // A reason already in the fiscal row is kept as it is and the dialog does not come up, even an
    // hour late.
    QTest::newRow("reason already given") << 3600 << "BOUNDBOOK" << 2 << false << "BOUNDBOOK";
    QTest::newRow("no reason chosen") << 3600 << QString() << -1 << true << QString();
}

void TestVostrana::lateReason()
{
    QFETCH(int, age);
    QFETCH(QString, given);
    QFETCH(int, choice);
    QFETCH(bool, asked);
    QFETCH(QString, subsequent);
    const QDateTime issued(QDate(2026, 2, 10), QTime(9, 0));
    // The clock is fixed at the issue time plus the age, so a slow run cannot push the 900-second
    // row over the limit.
    FixedClock clock(issued.addSecs(age));
    QScopedPointer<Document> document(MontenegroFixture::invoice(9, issued));
    document->fiscal()->setSubsequent(given);
    bool shown = false;
    QString title;
    // The dialog runs inside fiscalize(), so the handler that answers it has to be set before that
    // call.
    if (asked) ModalHelper::onNextModal([&](QWidget *dialog) {
        shown = true;
        title = dialog->windowTitle();
        auto *view = dialog->findChild<QListView *>();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (choice >= 0) {
            view->setCurrentIndex(view->model()->index(choice, 0));
            buttons->button(QDialogButtonBox::Ok)->click();
        } else {
            buttons->button(QDialogButtonBox::Cancel)->click();
        }
    });
    LogCapture log;
    log.setQuiet(true);
    fiscalizer->fiscalize(document.data());
    QCOMPARE(shown, asked);
    QCOMPARE(document->fiscal()->subsequent(), subsequent);
    if (choice < 0) {
        // Without a reason the work ends before registration: no code is stored, and the busy mark
        // is taken back so that the next document can go through.
        QCOMPARE(fiscalizer->lastError(), QString("Nije odabran razlog naknadne fiskalizacije"));
        QVERIFY(document->fiscal()->code().isEmpty());
        QVERIFY(!fiscalizer->busy());
    } else {
        if (asked)
            QCOMPARE(title, QString("Odaberi razlog za naknadnu fiskalizaciju"));
        QVERIFY2(!document->fiscal()->code().isEmpty(), qPrintable(fiscalizer->lastError()));
    }
}

// A holder that answers valid but signs nothing: no IIC of empty input is
// stored, and the document is not handed on as signed.
void TestVostrana::emptySignatureIsFailure()
{
    FakeCipher fake;
    // The MD5 of an empty signature would still be 32 ordinary-looking hex digits, so the
    // emptiness has to be noticed before hashing.
    fake.signature.clear();
    QScopedPointer<Document> document(MontenegroFixture::invoice(10, QDateTime::currentDateTime()));
    LogCapture log;
    log.setQuiet(true);
    fiscalizer->fiscalize(document.data());
    QVERIFY(fiscalizer->lastError().startsWith("Dokument nije potpisan"));
    QVERIFY(document->fiscal()->signature().isEmpty());
    QVERIFY(document->fiscal()->url().isEmpty());
    QVERIFY(document->fiscal()->code().isEmpty());
    // An id of 0 shows that the unsigned document was not saved either.
    QCOMPARE(document->id(), 0);
    QVERIFY(fiscalizer->signMessage("x").isEmpty());
    QVERIFY(!fiscalizer->busy());

    // Signed over a missing value, the IIC would be meaningless as well.
    fake.signature = QByteArray(256, 'x');
    // The cipher signs again at this point, so the failure can only come from the missing company.
    // The message then names missing values.
    fiscalizer->setCompany(QString());
    fiscalizer->fiscalize(document.data());
    QVERIFY(fiscalizer->lastError().startsWith("Dokument nije potpisan: nedostaju"));
    QVERIFY(document->fiscal()->signature().isEmpty());
}

void TestVostrana::serverSigning()
{
    // Without a holder the central server computes the IIC.
    QCOMPARE(fiscalizer->signMessage("abc|1"), QCryptographicHash::hash("abc|1", QCryptographicHash::Md5).toHex());
    LogCapture log;
    log.setQuiet(true);
    // An empty message is refused with an empty result, and the reason stays in Sync; the
    // fiscalizer's own error remains clear.
    QVERIFY(fiscalizer->signMessageJob(QByteArray()).isEmpty());
    QVERIFY(fiscalizer->lastError().isEmpty());
    QCOMPARE(Sync::instance()->lastError(), QString("Prazna poruka za potpis"));
}

void TestVostrana::fiscalRecords_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QJsonObject>("filter");
    QTest::addColumn<QList<int>>("documents");
    QTest::addColumn<QString>("error");
    // The percent sign stands for any ordinal, as in an SQL LIKE pattern. The numbers in the
    // documents column are document ids from the records file.
    QTest::newRow("number pattern") << "/sync" << QJsonObject{{"number", "bu/%/2021/cr"}} << QList<int>{11, 12}
                                    << QString();
    // A second key in the filter narrows the result further: both conditions have to hold.
    QTest::newRow("pattern and customer") << "/sync" << QJsonObject{{"number", "%"}, {"customer_id", 2}}
                                          << QList<int>{11, 13} << QString();
    QTest::newRow("records as an object") << "/sync" << QJsonObject{{"number", "objekat"}} << QList<int>() << QString();
    // Rows that come together with an error are not handed on, because an incomplete list could be
    // taken for a full one.
    QTest::newRow("server error with rows") << "/sync" << QJsonObject{{"number", "greska%"}} << QList<int>()
                                            << QString::fromUtf8("Greška sinhronizacije: Pretraga nije potpuna");
    QTest::newRow("no answer") << "/text" << QJsonObject{{"number", "%"}} << QList<int>()
                               << QString::fromUtf8("Greška sinhronizacije: ");
}

void TestVostrana::fiscalRecords()
{
    QFETCH(QString, url);
    QFETCH(QJsonObject, filter);
    QFETCH(QList<int>, documents);
    QFETCH(QString, error);
    Sync::instance()->setUrl(server->url(url));
    LogCapture log;
    log.setQuiet(true);
    const QJsonArray rows = fiscalizer->checkVostranaFiscal(filter);
    QList<int> found;
    for (const QJsonValue &row : rows)
        found.append(row.toObject().value("document_id").toInt());
    // Lists are compared with their order, so the records have to come in the sequence of the
    // expected ids.
    QCOMPARE(found, documents);
    QVERIFY2(fiscalizer->lastError().startsWith(error), qPrintable(fiscalizer->lastError()));
    // An empty expected error is a prefix of any text, so its absence needs a check of its own.
    if (error.isEmpty())
        QVERIFY(fiscalizer->lastError().isEmpty());
}

void TestVostrana::receiptOfASaleLeftUnderWay_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("error");
    QTest::newRow("registered") << 7 << "/sync" << int(Fiscalizer::ReceiptIssued)
                                << "0b5f1d6c8a7e4f2d9c3b1a0e5d7f6c4b" << "";
    QTest::newRow("not registered") << 9 << "/sync" << int(Fiscalizer::ReceiptNotIssued) << ""
                                    << "nema registrovan račun bu/9/2021/cr";
    // No answer must not count as "not registered": the sale may well be registered, and only the
    // unknown state tells the caller so.
    QTest::newRow("server does not answer") << 7 << "/text" << int(Fiscalizer::ReceiptUnknown) << ""
                                            << "Greška sinhronizacije";
    QTest::newRow("registered, answered a second later") << 7 << "/slow" << int(Fiscalizer::ReceiptIssued)
                                                         << "0b5f1d6c8a7e4f2d9c3b1a0e5d7f6c4b" << "";
}

// A sale left under way is registered when the central server holds the
// invoice under the fiscal number the sale makes. Asked by a settlement that
// goes on from the answer (readBack), the question returns before the
// server answers.
void TestVostrana::receiptOfASaleLeftUnderWay()
{
    QFETCH(int, number);
    QFETCH(QString, url);
    QFETCH(int, answer);
    QFETCH(QString, signature);
    QFETCH(QString, error);
    // Store bu, device cr and the year 2021 of the issue date make the number bu/7/2021/cr, which
    // the records file holds. For 9 the number is bu/9/2021/cr, which is not registered.
    fiscalizer->setStore("bu");
    fiscalizer->setDevice("cr");
    Sync::instance()->setUrl(server->url(url));
    QScopedPointer<Document> document(MontenegroFixture::invoice(number, QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))));
    // A closed document with a code keeps its issue date when saved.
    document->setValue("code", QString("P01.1.2021.%1").arg(number));
    QVERIFY(document->dbSave());
    LogCapture log;
    log.setQuiet(true);
    if (url == "/slow") {
        // The -1 marks that no answer has come yet. It is checked right after the call, to show
        // that readBack() returned before the server answered.
        int found = -1;
        QObject caller;
        fiscalizer->readBack(document.data(), QString(), QDateTime(), &caller,
                             [&found](Fiscalizer::Receipt receipt) { found = receipt; });
        QCOMPARE(found, -1);
        QTRY_VERIFY_WITH_TIMEOUT(found != -1, 15000);
        QCOMPARE(found, answer);
    } else {
        // findReceipt() gives the same answer as its return value, so here the caller waits for
        // the server.
        QCOMPARE(int(fiscalizer->findReceipt(document.data(), QString(), QDateTime())), answer);
    }
    QVERIFY2(fiscalizer->lastError().contains(error), qPrintable(fiscalizer->lastError()));
    QCOMPARE(document->fiscal()->signature(), signature);
    // The document is tied to its fiscal row when the receipt was found; for the other answers
    // fiscal_id stays 0 and the sale remains unregistered.
    QCOMPARE(document->fiscalId(), answer == Fiscalizer::ReceiptIssued ? document->id() : 0);
    // The link is built again from the signature that was found, so a receipt can still be printed
    // for the recovered sale.
    if (answer == Fiscalizer::ReceiptIssued)
        QVERIFY(document->fiscal()->url().contains("iic=" + signature));
}

// The report is passed on to a registered EFIThermalPrinter with the period unchanged, but only
// when there is exactly one.
void TestVostrana::summaryReport()
{
    EFIThermalPrinter one;
    Object::registerObject("/efi-printer-1", &one);
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    fiscalizer->sumReport(start, start.addDays(1));
    QCOMPARE(one.start, start);
    QCOMPARE(one.stop, start.addDays(1));

    EFIThermalPrinter two;
    Object::registerObject("/efi-printer-2", &two);
    LogCapture log;
    // With two printers neither is chosen, and the log has the same text as for a missing one. The
    // first keeps its earlier period and the second was never called.
    fiscalizer->sumReport(start.addDays(1), start.addDays(2));
    QVERIFY(log.contains(QtCriticalMsg, "efi Nije projadjen objekat klase EFIThermalPrinter"));
    QCOMPARE(one.start, start);
    QVERIFY(!two.start.isValid());
}

// The message boxes, the dialog for late reasons and the icons need a full QApplication.
QTEST_MAIN(TestVostrana)
#include "tst_vostrana.moc"
