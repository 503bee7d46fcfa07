#include "DelayReasonDialog.h"
#include "EFIService.h"
#include "FiscalClient.h"
#include "LogCapture.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// The older e-fiscalization client and the delay reason form.
class TestOlderClient : public QObject
{
    Q_OBJECT

private slots:
    void keyFilesComeFromTheSettings();
    void endpointSignalsOnlyChanges();
    void registrationEnvelope();
    void headerLeavesOutAnEmptyDelivery();
    void placeholderSignature();
    void preparedRequest();
    void delayReasonForm();
};

void TestOlderClient::keyFilesComeFromTheSettings()
{
    TempWorkDir dir;
    {
        LogCapture log;
        FiscalClient client;
        QCOMPARE(log.count(QtCriticalMsg, "nije pronadjen pem fajl "), 2);
        QVERIFY(log.contains(FiscalClient::defaultKeyFile()));
    }
    QVERIFY(QDir().mkpath("data"));
    QFile key("client.pem");
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n");
    key.close();
    QSettings settings("data/settings.ini", QSettings::IniFormat);
    settings.setValue("efi/clientKeyFile", "client.pem");
    settings.setValue("efi/clientCertificateFile", "missing.p12");
    settings.sync();
    LogCapture log;
    FiscalClient client;
    QCOMPARE(log.count(QtCriticalMsg, "nije pronadjen pem fajl "), 1);
    QVERIFY(log.contains("missing.p12"));
    QCOMPARE(client.signMessage("anything"), QByteArray());
}

void TestOlderClient::endpointSignalsOnlyChanges()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    FiscalClient client;
    QCOMPARE(client.endpoint(), QString::fromLatin1(EFIService::defaultServiceUrl));
    QSignalSpy spy(&client, &FiscalClient::endpointChanged);
    client.setEndpoint(client.endpoint());
    QCOMPARE(spy.count(), 0);
    client.setEndpoint("https://127.0.0.1:1/fs-v1");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("https://127.0.0.1:1/fs-v1"));
}

void TestOlderClient::registrationEnvelope()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    FiscalClient client;
    EFISettings codes;
    codes.store = "ab123ab123";
    codes.company = "12345678";
    codes.software = "cd456cd456";
    codes.maintainerCode = "ef789ef789";
    client.setSettings(codes);
    client.startDocument();
    client.registerTCR();

    const QString xml = client.document()->toString(-1);
    QVERIFY2(xml.startsWith("<?xml version=\"1.0\"?>"), qPrintable(xml));
    // An outside parser reads the envelope and finds the request in it.
    QFile file(dir.filePath("tcr.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    file.close();
    int exitCode = -1;
    const QByteArray out = TestEnv::run("xmllint", {"--xpath",
        "concat(name(/*), '|', name(/*/*), '|', name(/*/*/*), '|', "
        "/*/*/*/*[local-name()='TCR']/@BusinUnitCode, '|', /*/*/*/*[local-name()='TCR']/@IssuerTIN, '|', "
        "/*/*/*/*[local-name()='TCR']/@SoftCode, '|', /*/*/*/*[local-name()='TCR']/@MaintainerCode, '|', "
        "/*/*/*/*[local-name()='TCR']/@TCRIntID, '|', /*/*/*/*[local-name()='TCR']/@Type, '|', "
        "/*/*/*/*[local-name()='TCR']/@ValidFrom, '|', namespace-uri(/*/*/*/*[local-name()='TCR']), '|', "
        "count(/*/*/*/*[local-name()='Header']/@UUID), '|', count(/*/*/*/*[local-name()='Header']/@SubseqDelivType))",
        file.fileName()}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(QString::fromUtf8(out).trimmed(),
             QStringLiteral("soap:Envelope|soap:Body|RegisterTCRRequest|ab123ab123|12345678|cd456cd456|"
                            "ef789ef789|1|REGULAR|2020-10-20|%1|1|0").arg(EFIService::schemaNamespace));
    QCOMPARE(client.request().attribute("Id"), QStringLiteral("Request"));
}

void TestOlderClient::headerLeavesOutAnEmptyDelivery()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    FiscalClient client;
    client.startDocument();
    client.createRequest("RegisterTCRRequest");
    client.appendHeader();
    client.appendHeader(QString(""));
    client.appendHeader("NOINTERNET");
    const QDomNodeList headers = client.request().elementsByTagName("Header");
    QCOMPARE(headers.size(), 3);
    QVERIFY(!headers.at(0).toElement().hasAttribute("SubseqDelivType"));
    QVERIFY(!headers.at(1).toElement().hasAttribute("SubseqDelivType"));
    QCOMPARE(headers.at(2).toElement().attribute("SubseqDelivType"), QStringLiteral("NOINTERNET"));
    const QString uuid = headers.at(0).toElement().attribute("UUID");
    QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(uuid).hasMatch(),
             qPrintable(uuid));
    const QDateTime sent = QDateTime::fromString(headers.at(0).toElement().attribute("SendDateTime"), Qt::ISODate);
    QVERIFY(qAbs(sent.secsTo(QDateTime::currentDateTime())) < 60);
}

void TestOlderClient::placeholderSignature()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    FiscalClient client;
    client.startDocument();
    client.tcrRequest();
    QDomElement request = client.request();
    const QByteArray digest = QCryptographicHash::hash(client.c14n(&request).toUtf8(), QCryptographicHash::Sha256).toBase64();
    client.signRequest();

    QDomElement signature = request.lastChildElement();
    QCOMPARE(signature.tagName(), QStringLiteral("Signature"));
    QCOMPARE(signature.namespaceURI(), QStringLiteral("http://www.w3.org/2000/09/xmldsig#"));
    QCOMPARE(signature.elementsByTagName("DigestValue").at(0).toElement().text(), QString::fromLatin1(digest));
    QDomElement signedInfo = signature.firstChildElement("SignedInfo");
    const QByteArray infoHash = QCryptographicHash::hash(client.c14n(&signedInfo).toUtf8(), QCryptographicHash::Sha256).toBase64();
    QCOMPARE(signature.firstChildElement("SignatureValue").text(), "POTPIS" + QString::fromLatin1(infoHash));
    QCOMPARE(signature.elementsByTagName("X509Certificate").at(0).toElement().text(), QStringLiteral("SERTIFIKAT"));
    QCOMPARE(signedInfo.firstChildElement("Reference").attribute("URI"), QStringLiteral("#Request"));

    // Without a request nothing is signed, and the reason is logged.
    FiscalClient empty;
    log.clear();
    empty.signRequest();
    QVERIFY(log.contains(QtCriticalMsg, "signRequest"));
}

void TestOlderClient::preparedRequest()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    FiscalClient client;
    client.setEndpoint("https://127.0.0.1:9/fs-v1");
    client.startDocument();
    client.registerTCR();
    client.sendRequest();
    const QNetworkRequest request = client.preparedRequest();
    QCOMPARE(request.url().toString(), QStringLiteral("https://127.0.0.1:9/fs-v1"));
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("text/xml;charset=utf-8"));
    QCOMPARE(request.rawHeader("SoapAction"), QByteArray("\"https://efi.tax.gov.me/fs/RegisterTCR\""));
    QCOMPARE(request.rawHeader("Accept-Encoding"), QByteArray("compress"));
}

void TestOlderClient::delayReasonForm()
{
    DelayReasonDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(479, 537));
    auto *group = dialog.findChild<QGroupBox *>("groupBox");
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral("Izaberite razlog kanaknadne fiskalizacije"));
    // Top to bottom: 1, 4, 2, 5, 3.
    const QStringList order{"radioButton_1", "radioButton_4", "radioButton_2", "radioButton_5", "radioButton_3"};
    for (int i = 0; i < order.size(); ++i) {
        auto *radio = group->findChild<QRadioButton *>(order.at(i));
        QVERIFY2(radio, qPrintable(order.at(i)));
        QCOMPARE(radio->geometry(), QRect(0, 24 + 29 * i, 112, 23));
    }
    auto *last = dialog.findChild<QLabel *>("label_5");
    QVERIFY(last);
    QVERIFY(last->wordWrap());
    QCOMPARE(last->geometry(), QRect(70, 450, 302, 51));
    QCOMPARE(last->text(), QStringLiteral("There is a subsequent sending conditioned by the way of doing business "
                                          "that prevents successful fiscalization."));
}

QTEST_MAIN(TestOlderClient)
#include "tst_olderclient.moc"
