#include "AdapterCaller.h"
#include "FiskalizujOnlineAdapter.h"
#include "HttpServer.h"
#include "LogCapture.h"
#include "OnlineFiscalization.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QtTest>

using AdapterCaller::header;

namespace {

// Carries out invoices by returning what the test set; an invoice numbered
// "slow" takes `delayMs` in a local event loop, like a fiscalizer waiting
// for its service.
class FakeFiscalization : public OnlineFiscalization
{
public:
    QJsonObject fiscalizeInvoice(const QJsonObject &invoice) override
    {
        invoices << invoice;
        if (invoice.value("RacBrRacuna").toString() == "slow") {
            QEventLoop loop;
            QTimer::singleShot(delayMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return QJsonObject{{"status", "ok"}, {"QrString", qrString}, {"IdOfInvoice", "FO-" + invoice.value("RacBrRacuna").toString()}};
    }
    QJsonObject fiscalizeDeposit(const QJsonObject &deposit) override
    {
        deposits << deposit;
        return QJsonObject{{"status", "ok"}, {"FCDC", "f0e1d2c3-0000-4000-8000-000000000001"}, {"IdOfRecord", 7}};
    }
    QList<QJsonObject> invoices;
    QList<QJsonObject> deposits;
    QString qrString = QStringLiteral("https://efitest.tax.gov.me/ic/#/verify?iic=ABC&tin=12345678&crtd=2024-01-01T10:00:00+01:00&ord=1&bu=ab123ab123&cr=cd123cd123&sw=ef123ef123&prc=12.50");
    int delayMs = 0;
};

QJsonObject login(const QString &password)
{
    return QJsonObject{{"method", "Auth.AuthenticateUsername"}, {"id", "1"},
                       {"params", QJsonObject{{"username", "kasa"}, {"password", password}}}};
}

QJsonObject invoiceCall(const QJsonObject &args, bool session = true)
{
    return QJsonObject{{"method", "Extension.Execute"}, {"id", "inv"}, {"session", session},
                       {"params", QJsonObject{{"extension", "FiskalizujMeIC"}, {"args", args}}}};
}

} // namespace

// The online fiscalization adapter's requests and answers, called by an
// outside program over HTTP on loopback.
class TestOnlineAdapter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loginAnswersAndIds();
    void callsNeedTheSecretOrAListedPeer_data();
    void callsNeedTheSecretOrAListedPeer();
    void badBodiesGetAnAnswerAndTheConnectionCloses();
    void unknownMethodAndExtension();
    void invoiceArguments();
    void qrImage();
    void depositAndMode();
    void contentLengthCountsBytes();
    void answersGoToTheirOwnConnections();
    void slowFiscalizationTimesOut();
    void noFiscalizationConfigured();

private:
    QJsonArray call(const QJsonArray &calls, bool parallel = false)
    {
        return AdapterCaller::run(m_server->serverPort(), calls, parallel);
    }

    std::unique_ptr<LogCapture> m_log;
    HttpServer *m_server = nullptr;
    FiskalizujOnlineAdapter *m_adapter = nullptr;
    FakeFiscalization *m_fake = nullptr;
};

void TestOnlineAdapter::init()
{
    m_log = std::make_unique<LogCapture>();
    m_log->setQuiet(true);
    m_server = new HttpServer;
    m_server->setObjectName("http");
    m_server->setListenAddress("127.0.0.1");
    m_server->setPort(0);
    QVERIFY(m_server->isListening());
    m_adapter = new FiskalizujOnlineAdapter;
    m_adapter->setObjectName("fiskalizuj");
    m_adapter->setSecret("tajna-lozinka");
    m_fake = new FakeFiscalization;
    m_adapter->setFiscalization(m_fake);
    Object::registerObject("/fiskalizuj", m_adapter);
    m_server->wait("/rpc", "/fiskalizuj");
}

void TestOnlineAdapter::cleanup()
{
    delete m_server;
    delete m_adapter;
    m_log.reset();
}

void TestOnlineAdapter::loginAnswersAndIds()
{
    const QJsonArray answers = call({
        QJsonObject{{"method", "Auth.IdentifyUsername"}, {"id", 7}},
        QJsonObject{{"method", "Auth.IdentifyUsername"}, {"id", "7"}},
        login("tajna-lozinka"),
    });
    QCOMPARE(answers.size(), 3);
    const QJsonObject identify = answers.at(0).toObject();
    QCOMPARE(identify.value("status").toInt(), 200);
    QCOMPARE(identify.value("json").toObject().value("id").toString(), QString());
    QCOMPARE(identify.value("json").toObject().value("result").toString(), QString::fromLatin1(FiskalizujOnlineAdapter::identification));
    QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(identify.value("json").toObject().value("result").toString()).hasMatch());
    QCOMPARE(header(identify, "Set-Cookie"), QString());
    QCOMPARE(answers.at(1).toObject().value("json").toObject().value("id").toString(), QStringLiteral("7"));

    const QJsonObject authenticated = answers.at(2).toObject();
    QCOMPARE(AdapterCaller::headerNames(authenticated), (QStringList{"Content-Length", "Content-Type", "Set-Cookie"}));
    QVERIFY(authenticated.value("length_ok").toBool());
    QVERIFY(authenticated.value("closed").toBool());
    const QString cookie = header(authenticated, "Set-Cookie");
    QVERIFY2(QRegularExpression("^daridor\\.e3\\.session=[0-9a-f]{88}; expires=Wed, 03-Sep-2064 16:36:13 GMT; "
                                "path=/; secure; HttpOnly; SameSite=None$").match(cookie).hasMatch(), qPrintable(cookie));
    const QJsonObject identity = authenticated.value("json").toObject().value("result").toObject();
    QCOMPARE(identity.value("identity.type").toString(), QStringLiteral("device"));
    QCOMPARE(identity.value("identity.id").toString(), QStringLiteral("6e25b0c7-84af-1c4a-b3d2-05f7a9c1e86b"));
    QCOMPARE(identity.value("organization.regno").toString(), QStringLiteral("99999999999"));
    QVERIFY(identity.contains("provider.id") && identity.value("provider.id").isNull());
    // Indented JSON, members in name order.
    const QString text = authenticated.value("text").toString();
    QVERIFY(text.indexOf("\"identity.culture\"") < text.indexOf("\"identity.email\""));
    QVERIFY(text.contains("\n        \"identity.type\": \"device\""));
    // A second login gets a session of its own.
    const QJsonArray again = call({login("tajna-lozinka")});
    QVERIFY(header(again.at(0).toObject(), "Set-Cookie") != cookie);
    QVERIFY2(!m_log->dump().contains("tajna-lozinka"), "the secret reached the log");
}

void TestOnlineAdapter::callsNeedTheSecretOrAListedPeer_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QStringList>("peers");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loginAccepted");
    QTest::addColumn<bool>("callAccepted");
    QTest::newRow("right secret") << "tajna" << QStringList() << "tajna" << true << true;
    QTest::newRow("wrong secret") << "tajna" << QStringList() << "tajn" << false << false;
    QTest::newRow("nothing configured") << "" << QStringList() << "" << false << false;
    QTest::newRow("listed peer") << "" << QStringList{"127.0.0.1"} << "" << true << true;
    QTest::newRow("listed subnet, wrong secret") << "tajna" << QStringList{"127.0.0.0/8"} << "x" << true << true;
}

void TestOnlineAdapter::callsNeedTheSecretOrAListedPeer()
{
    QFETCH(QString, secret);
    QFETCH(QStringList, peers);
    QFETCH(QString, password);
    QFETCH(bool, loginAccepted);
    QFETCH(bool, callAccepted);
    m_adapter->setSecret(secret);
    m_adapter->setAllowedPeers(peers);
    const QJsonArray answers = call({
        invoiceCall(QJsonObject{{"Value", "{\"RacBrRacuna\": \"1\"}"}}),
        login(password),
        invoiceCall(QJsonObject{{"Value", "{\"RacBrRacuna\": \"2\"}"}}),
    });
    QCOMPARE(answers.size(), 3);
    const bool listed = !peers.isEmpty();
    // Before any login only a listed peer gets through.
    QCOMPARE(answers.at(0).toObject().value("json").toObject().contains("result"), listed);
    const QJsonObject loginAnswer = answers.at(1).toObject().value("json").toObject();
    QCOMPARE(loginAnswer.contains("result"), loginAccepted);
    if (!loginAccepted) {
        QCOMPARE(loginAnswer.value("error").toObject().value("code").toInt(), 401);
        QVERIFY(m_log->contains(QtCriticalMsg, "Prijava odbijena"));
    }
    const QJsonObject callAnswer = answers.at(2).toObject().value("json").toObject();
    QCOMPARE(callAnswer.contains("result"), callAccepted);
    QCOMPARE(callAnswer.value("id").toString(), QStringLiteral("inv"));
    QCOMPARE(m_fake->invoices.size(), int(listed) + int(callAccepted));
}

void TestOnlineAdapter::badBodiesGetAnAnswerAndTheConnectionCloses()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    const QJsonArray answers = call({QJsonObject{{"raw", "hello"}}, QJsonObject{{"raw", "[1,2]"}},
                                     QJsonObject{{"raw", "{\"id\": \"9\"}"}}});
    QCOMPARE(answers.size(), 3);
    for (const QJsonValue &value : answers) {
        const QJsonObject answer = value.toObject();
        QCOMPARE(answer.value("status").toInt(), 200);
        QVERIFY(answer.value("closed").toBool());
        QCOMPARE(answer.value("json").toObject().value("error").toObject().value("code").toInt(), -32700);
    }
    QVERIFY(m_log->contains(QtDebugMsg, "JSON parse result1:"));
    QVERIFY(m_fake->invoices.isEmpty());
}

void TestOnlineAdapter::unknownMethodAndExtension()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    const QJsonArray answers = call({
        QJsonObject{{"method", "auth.identifyusername"}, {"id", "3"}},
        QJsonObject{{"method", "Extension.Execute"}, {"id", "4"}, {"params", QJsonObject{{"extension", "Other"}}}},
    });
    const QJsonObject unknown = answers.at(0).toObject().value("json").toObject();
    QCOMPARE(unknown, (QJsonObject{{"id", "3"}}));
    QVERIFY(m_log->contains(QtDebugMsg, "Nepoznat method "));
    const QJsonObject extension = answers.at(1).toObject().value("json").toObject();
    QCOMPARE(extension.value("result").toObject(),
             (QJsonObject{{"error", QJsonObject{{"code", 4}, {"message", "Nepoznata ekstenzija Other"}}}}));
    QVERIFY(m_log->contains(QtCriticalMsg, "Nepoznata ekstenzija "));
}

void TestOnlineAdapter::invoiceArguments()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    const QString value = "{\\r\\n\"RacBrRacuna\": 15,\\r\\n\"TipNakDostave\": \"NOINTERNET\", \"Stavke\": []}";
    const QJsonArray answers = call({
        invoiceCall(QJsonObject{{"Value", value}, {"TipNakDostave", "BOUNDBOOK"}, {"Mode", 2}}),
        invoiceCall(QJsonObject{{"Value", "not json"}}),
    });
    QCOMPARE(m_fake->invoices.size(), 2);
    // The escaped line breaks parse as real ones; the argument's reason wins.
    QCOMPARE(m_fake->invoices.at(0).value("RacBrRacuna").toInt(), 15);
    QCOMPARE(m_fake->invoices.at(0).value("TipNakDostave").toString(), QStringLiteral("BOUNDBOOK"));
    QCOMPARE(m_fake->invoices.at(1), QJsonObject());
    QVERIFY(m_log->contains(QtDebugMsg, "JSON parse result2:"));

    const QJsonObject first = answers.at(0).toObject().value("json").toObject().value("result").toObject();
    QCOMPARE(first.value("ExecutionMode").toInt(), 2);
    QCOMPARE(first.value("RacBrRac").toInt(), 15);
    QVERIFY(!first.contains("QrCodeBase64"));
    const QString elapsed = first.value("Elapsed").toString();
    QVERIFY2(QRegularExpression("^\\d+(\\.\\d{1,6})?$").match(elapsed).hasMatch(), qPrintable(elapsed));
    const QJsonObject second = answers.at(1).toObject().value("json").toObject().value("result").toObject();
    QVERIFY(!second.contains("ExecutionMode"));
    QVERIFY(!second.contains("RacBrRac"));
}

void TestOnlineAdapter::qrImage()
{
    TempWorkDir dir;
    m_adapter->setAllowedPeers({"127.0.0.1"});
    const QJsonArray answers = call({
        invoiceCall(QJsonObject{{"Value", "{}"}, {"QRS", 4}, {"QRF", "PNG"}}),
        invoiceCall(QJsonObject{{"Value", "{}"}, {"QRS", 2.5}, {"QRF", "PNG"}}),
        invoiceCall(QJsonObject{{"Value", "{}"}, {"QRS", 0}}),
    });
    const QString base64 = answers.at(0).toObject().value("json").toObject().value("result").toObject().value("QrCodeBase64").toString();
    const QByteArray png = QByteArray::fromBase64(base64.toLatin1());
    QImage image;
    QVERIFY(image.loadFromData(png, "PNG"));
    QCOMPARE(image.width(), image.height());
    QCOMPARE(image.width() % 4, 0);
    QVERIFY(image.width() / 4 >= 21);
    // No quiet zone: the finder pattern starts at the first pixel.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::black));
    // An outside reader decodes the link back (it needs a white margin).
    QImage framed(image.width() + 32, image.height() + 32, QImage::Format_RGB32);
    framed.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            framed.setPixel(x + 16, y + 16, image.pixel(x, y));
    QVERIFY(framed.save(dir.filePath("qr.png")));
    int exitCode = -1;
    const QByteArray decoded = TestEnv::run("zbarimg", {"--quiet", "--raw", dir.filePath("qr.png")}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(QString::fromUtf8(decoded).trimmed(), m_fake->qrString);

    QVERIFY(!answers.at(1).toObject().value("json").toObject().value("result").toObject().contains("QrCodeBase64"));
    QVERIFY(!answers.at(2).toObject().value("json").toObject().value("result").toObject().contains("QrCodeBase64"));
    // A format the image library cannot write gives an empty text.
    QCOMPARE(m_adapter->qrCodeToByte64("abc", 3, "NOSUCHFORMAT"), QString());
    QCOMPARE(m_adapter->qrCodeToByte64(QString(3000, 'x'), 3), QString());
}

void TestOnlineAdapter::depositAndMode()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    const QJsonObject deposit{{"DepoDatVrijProm", "2024-01-01T08:00:00+01:00"}, {"DepoIznosGot", 50.5}};
    const QJsonArray answers = call({
        QJsonObject{{"method", "Extension.Execute"}, {"id", "d"},
                    {"params", QJsonObject{{"extension", "FiskalizujMeRegisterCashDeposit"},
                                           {"args", QJsonObject{{"RegisterData", deposit}, {"Mode", "test"}}}}}},
        QJsonObject{{"method", "Extension.Execute"}, {"id", "e"},
                    {"params", QJsonObject{{"extension", "FiskalizujMeRegisterCashDeposit"},
                                           {"args", QJsonObject{{"RegisterData", deposit}}}}}},
    });
    QCOMPARE(m_fake->deposits.size(), 2);
    QCOMPARE(m_fake->deposits.first(), deposit);
    const QJsonObject first = answers.at(0).toObject().value("json").toObject().value("result").toObject();
    QCOMPARE(first.value("Mode").toString(), QStringLiteral("test"));
    QCOMPARE(first.value("FCDC").toString(), QStringLiteral("f0e1d2c3-0000-4000-8000-000000000001"));
    QVERIFY(!answers.at(1).toObject().value("json").toObject().value("result").toObject().contains("Mode"));
}

void TestOnlineAdapter::contentLengthCountsBytes()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    m_fake->qrString = QStringLiteral("šččšđž");
    const QJsonArray answers = call({invoiceCall(QJsonObject{{"Value", "{}"}})});
    const QJsonObject answer = answers.at(0).toObject();
    QVERIFY(answer.value("length_ok").toBool());
    QCOMPARE(answer.value("json").toObject().value("result").toObject().value("QrString").toString(), m_fake->qrString);
}

void TestOnlineAdapter::answersGoToTheirOwnConnections()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    m_fake->delayMs = 800;
    const QJsonArray answers = call({invoiceCall(QJsonObject{{"Value", "{\"RacBrRacuna\": \"slow\"}"}}),
                                     invoiceCall(QJsonObject{{"Value", "{\"RacBrRacuna\": \"fast\"}"}})},
                                    true);
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0).toObject().value("json").toObject().value("result").toObject().value("IdOfInvoice").toString(),
             QStringLiteral("FO-slow"));
    QCOMPARE(answers.at(1).toObject().value("json").toObject().value("result").toObject().value("IdOfInvoice").toString(),
             QStringLiteral("FO-fast"));
}

void TestOnlineAdapter::slowFiscalizationTimesOut()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    m_adapter->setTimeout(200);
    m_fake->delayMs = 1500;
    const QJsonArray answers = call({invoiceCall(QJsonObject{{"Value", "{\"RacBrRacuna\": \"slow\"}"}})});
    const QJsonObject answer = answers.at(0).toObject().value("json").toObject();
    QCOMPARE(answer.value("error").toObject().value("code").toInt(), 408);
    QCOMPARE(answer.value("id").toString(), QStringLiteral("inv"));
    // The fiscalization itself runs to its end; its late answer is dropped.
    QCOMPARE(m_fake->invoices.size(), 1);
    QTest::qWait(1600);
}

void TestOnlineAdapter::noFiscalizationConfigured()
{
    m_adapter->setAllowedPeers({"127.0.0.1"});
    m_adapter->setFiscalization(nullptr);
    m_fake = nullptr;
    const QJsonArray answers = call({invoiceCall(QJsonObject{{"Value", "{}"}})});
    const QJsonObject result = answers.at(0).toObject().value("json").toObject().value("result").toObject();
    QCOMPARE(result.value("status").toString(), QStringLiteral("error"));
    QCOMPARE(result.value("details").toString(), QStringLiteral("Fiskalizacija nije podešena"));
}

QTEST_MAIN(TestOnlineAdapter)
#include "tst_onlineadapter.moc"
