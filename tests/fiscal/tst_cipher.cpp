/*
 * Checks a PKCS#12 certificate holder against the openssl command line: which files it loads, what
 * it signs and what it keeps to itself. One set of certificate files is made up front, together
 * with the DER form of cert.pem, and holders are compared with that copy and with signatures
 * openssl makes from key.pem. Each test creates its own holders as locals, because a living holder
 * can occupy Cipher::instance() and would be seen by the next test.
 */
#include "OpenSSLCipher.h"

#include "LogCapture.h"
#include "TempWorkDir.h"
#include "TestCertificates.h"
#include "TestEnv.h"

#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

class TestCipher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loading_data();
    void loading();
    void signatureMatchesOpenssl_data();
    void signatureMatchesOpenssl();
    void loadedKeyOutlivesFileAndFailuresRetry();
    void keyAndPassPhraseStayInside();
    void instanceAndChangeSignals();

private:
    QByteArray opensslSignature(const QByteArray &message);
    TestCertificates certificates;
    // Expected publicCertificate() of the valid rows in loading(); filled once in initTestCase()
    // and only read later.
    QByteArray certificateDer;
};

void TestCipher::initTestCase()
{
    QVERIFY2(certificates.make(), qPrintable(certificates.error()));
    // Starts at -1 so that a run that reports no exit code cannot pass for success.
    int exitCode = -1;
    certificateDer = TestEnv::run("openssl", {"x509", "-in", certificates.path("cert.pem"), "-outform", "DER"},
                                  QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
}

void TestCipher::loading_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error");

    const QString pass = TestCertificates::password();
    const QString loadError = "Greska ucitavanja sertifikata";
    QTest::newRow("no pass phrase, a password configured") << "plain.p12" << "nesto" << true << QString();
    QTest::newRow("no pass phrase, no password") << "plain.p12" << QString() << true << QString();
    QTest::newRow("protected, right password") << "protected.p12" << pass << true << QString();
    // A null password leaves the holder's default, which is not this file's.
    QTest::newRow("protected, password not configured") << "protected.p12" << QString() << false << loadError;
    // QString("") is empty but not null, so unlike the row above this one does reach
    // setPassword().
    QTest::newRow("protected, empty password") << "protected.p12" << QString("") << false << loadError;
    QTest::newRow("older file format") << "legacy.p12" << pass << true << QString();
    QTest::newRow("older file format, wrong password") << "legacy.p12" << "480918" << false << loadError;
    // The extra CA certificate must not be picked by mistake: loading() expects the same DER bytes
    // as for the other valid files.
    QTest::newRow("with a CA certificate") << "chain.p12" << QString() << true << QString();
    QTest::newRow("certificate without key") << "certonly.p12" << QString() << false << loadError;
    QTest::newRow("elliptic-curve key") << "ec.p12" << QString() << false << loadError;
    QTest::newRow("PEM instead of PKCS#12") << "cert.pem" << QString() << false << "nije u PKCS#12 obliku";
    QTest::newRow("missing file") << "missing.p12" << QString() << false << "Nije pronadjen fajl ";
}

void TestCipher::loading()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(bool, valid);
    QFETCH(QString, error);

    LogCapture log;
    log.setQuiet(true);
    OpenSSLCipher holder;
    holder.setObjectName("cipher");
    holder.setCertificate(certificates.path(file));
    // isNull() rather than isEmpty() keeps the rows with no password and with an empty one apart.
    if (!password.isNull())
        holder.setPassword(password);
    QCOMPARE(holder.isValid(), valid);
    QCOMPARE(holder.hasPrivateKey(), valid);
    if (valid) {
        QCOMPARE(holder.publicCertificate(), certificateDer);
        QVERIFY(holder.lastError().isEmpty());
        // 256 bytes is the length of a signature by a 2048-bit RSA key.
        QCOMPARE(holder.signMessage("x").size(), 256);
    } else {
        QVERIFY(holder.publicCertificate().isEmpty());
        QVERIFY2(holder.lastError().contains(error), qPrintable(holder.lastError()));
        QVERIFY(log.contains(QtCriticalMsg, error));
        // An unusable holder answers with an empty array, so callers must take an empty signature
        // as failure.
        QVERIFY(holder.signMessage("x").isEmpty());
    }
}

// Feeds the message to openssl on standard input and returns the raw signature, or an empty array
// when openssl fails.
QByteArray TestCipher::opensslSignature(const QByteArray &message)
{
    int exitCode = -1;
    const QByteArray out = TestEnv::run("openssl", {"dgst", "-sha256", "-sign", certificates.path("key.pem")},
                                        message, &exitCode);
    return exitCode == 0 ? out : QByteArray();
}

void TestCipher::signatureMatchesOpenssl_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("message");
    const QByteArray line = QString::fromUtf8("02888555|2019-06-12T17:05:43+02:00|9952|tt123tt123|kk123kk123|ss123ss123|99.01 čž").toUtf8();
    QTest::newRow("signature line") << "protected.p12" << line;
    QTest::newRow("empty message") << "protected.p12" << QByteArray();
    // The length is given because the array begins with a zero byte, where a plain C string would
    // end.
    QTest::newRow("binary bytes") << "plain.p12" << QByteArray("\0\x01\xff\r\n", 5);
    QTest::newRow("key from an older file") << "legacy.p12" << line;
}

void TestCipher::signatureMatchesOpenssl()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, message);
    OpenSSLCipher holder;
    holder.setCertificate(certificates.path(file));
    holder.setPassword(TestCertificates::password());
    const QByteArray signature = holder.signMessage(message);
    // Checked before the comparison, so an empty result from a failed openssl run cannot match an
    // empty signature.
    QCOMPARE(signature.size(), 256);
    QCOMPARE(signature, opensslSignature(message));
    // PKCS#1 v1.5 is deterministic: the same message signs the same.
    QCOMPARE(holder.signMessage(message), signature);
}

void TestCipher::loadedKeyOutlivesFileAndFailuresRetry()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    OpenSSLCipher holder;
    // The default path, relative to the working folder.
    QCOMPARE(holder.certificate(), QString("./data/fiscal/certificate.pfx"));
    QVERIFY(!holder.isValid());
    QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen fajl ./data/fiscal/certificate.pfx"));

    // A failed load is tried again on the next call.
    QVERIFY(QDir().mkpath("data/fiscal"));
    QVERIFY(QFile::copy(certificates.path("plain.p12"), "data/fiscal/certificate.pfx"));
    QVERIFY(holder.isValid());
    QVERIFY(holder.lastError().isEmpty());

    // Once loaded, the file is not needed any more.
    QVERIFY(QFile::remove("data/fiscal/certificate.pfx"));
    // Ignored by a holder that has already loaded: the certificate and key of plain.p12 stay in
    // use although the path now names other.p12.
    holder.setCertificate(certificates.path("other.p12"));
    QVERIFY(holder.isValid());
    QCOMPARE(holder.publicCertificate(), certificateDer);
    QCOMPARE(holder.signMessage("abc"), opensslSignature("abc"));
}

void TestCipher::keyAndPassPhraseStayInside()
{
    const QMetaObject *mo = &OpenSSLCipher::staticMetaObject;
    // The scan from index 0 covers inherited members too. Turning hasPrivateKey() into a slot,
    // property or invokable method would fail these loops, since the meta-object would then list
    // it.
    for (int i = 0; i < mo->propertyCount(); ++i)
        QVERIFY2(!QByteArray(mo->property(i).name()).toLower().contains("key"), mo->property(i).name());
    for (int i = 0; i < mo->methodCount(); ++i)
        QVERIFY2(!mo->method(i).methodSignature().toLower().contains("privatekey"), mo->method(i).methodSignature().constData());

    // Neither a successful nor a failed load writes the pass phrase.
    LogCapture log;
    log.setQuiet(true);
    for (const QString &file : {"protected.p12", "legacy.p12"}) {
        OpenSSLCipher holder;
        holder.setCertificate(certificates.path(file));
        holder.setPassword(TestCertificates::password());
        QVERIFY(holder.isValid());
        OpenSSLCipher wrong;
        wrong.setCertificate(certificates.path(file));
        // The wrong pass phrase contains the right one, so the search at the end finds either if
        // it is logged.
        wrong.setPassword(TestCertificates::password() + "x");
        QVERIFY(!wrong.isValid());
    }
    // Proves that the capture received something; otherwise the next check would pass on an empty
    // log.
    QVERIFY(!log.lines().isEmpty());
    QVERIFY(!log.contains(TestCertificates::password()));
}

void TestCipher::instanceAndChangeSignals()
{
    QVERIFY(!Cipher::instance());
    {
        OpenSSLCipher first;
        OpenSSLCipher second;
        // The holder created first stays the instance while a second one is alive.
        QCOMPARE(Cipher::instance(), &first);

        first.setCertificate(certificates.path("plain.p12"));
        // The spy starts after setCertificate(), so the one signal it counts comes from the load
        // inside isValid().
        QSignalSpy changed(&first, &Cipher::publicCertificateChanged);
        QVERIFY(first.isValid());
        QCOMPARE(changed.count(), 1);
        // Setting the bytes already held emits nothing, so the count stays at 1.
        first.setPublicCertificate(certificateDer);
        QCOMPARE(changed.count(), 1);

        QSignalSpy password(&first, &Cipher::passwordChanged);
        QCOMPARE(first.password(), QStringLiteral("480917"));
        first.setPassword(QStringLiteral("480917"));
        QCOMPARE(password.count(), 0);
        first.setPassword("drugo");
        QCOMPARE(password.count(), 1);
    }
    // A holder that is gone is no instance.
    QVERIFY(!Cipher::instance());
    OpenSSLCipher third;
    QCOMPARE(Cipher::instance(), &third);
}

QTEST_MAIN(TestCipher)
#include "tst_cipher.moc"
