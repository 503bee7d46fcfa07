// The register clients against an imitation of both registers on loopback;
// the imitation checks every request with xmllint against the services'
// request schemas.
#include "CRPSClient.h"
#include "LogCapture.h"
#include "NBSClient.h"
#include "PythonServer.h"
#include "SelfSignedCertificate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QtTest>

namespace {

// Account data with every character that is special in XML.
const QString user = QStringLiteral("pelkari");
// The mix of quotes, angle brackets and ampersand means that a client pasting it unescaped into
// its XML would send a malformed or altered request.
const QString password = QStringLiteral("Lo<z&\"in'ka>");
const QString licence = QStringLiteral("7e41<&>'\"");

// Hands the imitation the same constants that setAccount() gives a client, so a request matches
// only if the values survive escaping on one side and parsing on the other.
QStringList accountArguments()
{
    return {"--user", user, "--password", password, "--licence", licence};
}

} // namespace

// The tests share three steps: point a client at a port on loopback, give it the account with
// setAccount(), and let runSearch() drive one search through the event loop. The returned map
// shows what the client made of the answer, and lastRequest() shows what it had sent. The list of
// clients and the active client are static in the base class, so clients live as locals of a test
// and a search has to end before the next one can start.
class TestRegisterClients : public QObject
{
    Q_OBJECT

    static QString crpsUrl(int port, const QString &scheme = "http")
    {
        return QString("%1://127.0.0.1:%2/ServiceCrpsRegistar_noMBR.svc?singleWsdl").arg(scheme).arg(port);
    }

    static QString nbsUrl(int port, const QString &scheme = "http")
    {
        return QString("%1://127.0.0.1:%2/CommunicationOfficeService1_0/CompanyAccountXmlService.asmx?WSDL").arg(scheme).arg(port);
    }

    // Takes the base class, so the same account goes into either client. A test that needs one
    // value different has to set it after this call, as outcomes() does with the password.
    static void setAccount(PublicSubjectRegisterClient &client)
    {
        client.setUsername(user);
        client.setPassword(password);
        client.setLicenceID(licence);
    }

    // Runs one accepted search to its end and returns its one result.
    static QVariantMap runSearch(PublicSubjectRegisterClient &client, const QString &pib)
    {
        // Both spies are attached before search(), because signals emitted during the call itself
        // would otherwise be missed.
        QSignalSpy started(&client, &PublicSubjectRegisterClient::searchStarted);
        QSignalSpy completed(&client, &PublicSubjectRegisterClient::searchCompleted);
        client.search(pib);
        // searchStarted has to arrive within the call to search(). A refused search leaves the
        // count at 0 and returns here at once, without spending the ten seconds of the wait.
        if (started.count() != 1 || !QTest::qWaitFor([&] { return completed.count() > 0; }, 10000))
            return {{"failed", "no completion"}};
        // One more pass through the event loop lets a second, queued completion arrive before the
        // count is checked.
        QCoreApplication::processEvents();
        if (completed.count() != 1)
            return {{"failed", "completed twice"}};
        // The first argument of the first emission. An empty map is a regular outcome, a search
        // that found nothing or failed, which is why the helper's own errors carry the key
        // "failed" instead of being empty.
        return completed.first().first().toMap();
    }

    // What the imitation got in the latest request: "<service> <json>".
    static QJsonObject lastRequest(PythonServer &server, int count)
    {
        // count is the number of requests since this server started, not an index: after a second
        // search the caller passes 2 and gets the line at index 1.
        const QStringList lines = server.lines(count);
        if (lines.size() < count)
            return QJsonObject();
        const QString line = lines.at(count - 1);
        // Cuts at the first space: in "crps {...}" it is at index 4, so the JSON starts at 5. Text
        // that is no JSON object gives an empty object, on which the callers' text comparisons
        // fail.
        return QJsonDocument::fromJson(line.mid(line.indexOf(' ') + 1).toUtf8()).object();
    }

private slots:
    void defaults()
    {
        CRPSClient crps;
        NBSClient nbs;
        // The casts give both list elements one type; a braced list of a CRPSClient pointer and an
        // NBSClient pointer has no common type to deduce.
        for (PublicSubjectRegisterClient *client : {static_cast<PublicSubjectRegisterClient *>(&crps),
                                                    static_cast<PublicSubjectRegisterClient *>(&nbs)}) {
            QVERIFY(client->username().isEmpty());
            QVERIFY(client->password().isEmpty());
            QVERIFY(client->licenceID().isEmpty());
        }
        QVERIFY(nbs.serviceUrl().startsWith("https://"));
        QVERIFY(crps.serviceUrl().endsWith(":8115/ServiceCrpsRegistar_noMBR.svc?singleWsdl"));
        // The base class lists living clients in order of construction. The comparison is exact,
        // so a client left alive by another test would break it.
        QCOMPARE(PublicSubjectRegisterClient::clients(), (QList<PublicSubjectRegisterClient *>{&crps, &nbs}));

        QSignalSpy url(&crps, &CRPSClient::serviceUrlChanged);
        QSignalSpy name(&crps, &PublicSubjectRegisterClient::usernameChanged);
        // Setting the present value again must not emit a change signal. The null user name counts
        // as the same value, since a null QString equals an empty one.
        crps.setServiceUrl(crps.serviceUrl());
        crps.setUsername(QString());
        QCOMPARE(url.count() + name.count(), 0);
        crps.setUsername("x");
        QCOMPARE(name.count(), 1);
    }

    void montenegrinRegister()
    {
        PythonServer server("subjects/register_peer.py", accountArguments());
        QVERIFY(server.port() > 0);
        CRPSClient client;
        client.setObjectName("CRPS");
        client.setServiceUrl(crpsUrl(server.port()));
        setAccount(client);

        const QVariantMap result = runSearch(client, "02000001");
        // CRPS results have these eight keys, with a small "city". The NBS result in
        // serbianRegister() spells it "City" and adds TaxIdentificationNumber, which makes nine;
        // outcomes() relies on both sizes.
        const QVariantMap expected{{"name", "Pelkari d.o.o."}, {"address", "Njegoseva 1"}, {"city", "Podgorica"},
                                   {"MunicipalityName", "Podgorica"}, {"NationalIdentificationNumber", "5-0000001"},
                                   {"ActivityName", "Trgovina na malo"}, {"ActivityCode", "4711"},
                                   {"InitializationDate", "2010-03-04T00:00:00"}};
        QCOMPARE(result, expected);

        const QJsonObject request = lastRequest(server, 1);
        // Compared with the raw constants: the text was escaped by the client, parsed by the
        // imitation and reported as JSON, so a value escaped twice or not at all would differ
        // here.
        QCOMPARE(request.value("user").toString(), user);
        QCOMPARE(request.value("password").toString(), password);
        QCOMPARE(request.value("pib").toString(), QString("02000001"));
        QCOMPARE(request.value("action").toString(), QString("http://tempuri.org/IServiceCrpsRegistar_noMBR/PretraziRegistar"));
        QCOMPARE(request.value("contentType").toString(), QString("text/xml;charset=UTF-8"));
    }

    void serbianRegister()
    {
        PythonServer server("subjects/register_peer.py", accountArguments());
        NBSClient client;
        client.setObjectName("NBS");
        client.setServiceUrl(nbsUrl(server.port()));
        setAccount(client);

        const QVariantMap result = runSearch(client, "100000001");
        const QVariantMap expected{{"name", "Pelkari doo Beograd"}, {"address", "Knez Mihailova 1"}, {"City", "Beograd"},
                                   {"NationalIdentificationNumber", "07000001"}, {"TaxIdentificationNumber", "100000001"},
                                   {"ActivityName", "Trgovina na malo"}, {"ActivityCode", "4711"},
                                   {"MunicipalityName", "Stari Grad"}, {"InitializationDate", "2005-01-02T00:00:00"}};
        QCOMPARE(result, expected);

        QJsonObject request = lastRequest(server, 1);
        QCOMPARE(request.value("licence").toString(), licence);
        QCOMPARE(request.value("password").toString(), password);
        // A missing key reads as undefined, for which isNull() is false. The check therefore needs
        // an explicit null in the report, and the empty object that lastRequest() returns on
        // failure does not pass it.
        QVERIFY(request.value("action").isNull());

        // A changed account goes out with the next request.
        client.setLicenceID("drugi");
        // The imitation was started with the first licence, so the changed one gets no data and
        // the map is empty. The request is still reported, as the second line.
        QVERIFY(runSearch(client, "100000001").isEmpty());
        request = lastRequest(server, 2);
        QCOMPARE(request.value("licence").toString(), QString("drugi"));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pib");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QVariantMap>("expected");
        // The message without its prefix; outcomes() puts the kind and a space in front. An empty
        // text marks a row that expects data, where no message is checked.
        QTest::addColumn<QString>("critical");

        // The imitation returns the number inside the name, so one row covers escaping in the
        // request and decoding in the answer.
        const QString odd = QStringLiteral("12\"<3>'&4");
        for (const QString kind : {"crps", "nbs"}) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + " markup in the number") << kind << odd << password
                << QVariantMap{{"name", "Echo " + odd}} << QString();
            QTest::newRow(k + " unknown number") << kind << "99999999" << password << QVariantMap()
                                                 << QString::fromUtf8("Nije pronađen subjekat");
            QTest::newRow(k + " answer no XML") << kind << "broken" << password << QVariantMap()
                                                << QString::fromUtf8("Greška parsiranja odgovora");
            // Refused before the DOM parser sees it, which would overflow
            // the stack at this depth.
            QTest::newRow(k + " answer nested too deep") << kind << "deep" << password << QVariantMap()
                                                         << QString::fromUtf8("Greška parsiranja odgovora: XML je ugnježden");
            // "kriva" replaces the right password. The imitation refuses it with HTTP status 500,
            // which Qt reports as InternalServerError, so a bad account surfaces as a network
            // error.
            QTest::newRow(k + " wrong account") << kind << "02000001" << "kriva" << QVariantMap()
                                                << "Network error: InternalServerError";
        }
        QTest::newRow("crps two records") << "crps" << "02000002" << password
            << QVariantMap{{"name", "Prva"}, {"address", "Prva adresa"}, {"city", "Bar"}, {"MunicipalityName", "Bar"}}
            << QString();
        // The empty address is spelled out for the reader; leaving the key out would compare the
        // same, because a missing entry reads as an empty text.
        QTest::newRow("crps record without address") << "crps" << "02000003" << password
            << QVariantMap{{"name", "Bez adrese"}, {"address", ""}, {"city", "Kotor"}, {"MunicipalityName", "Kotor"}}
            << QString();
        QTest::newRow("nbs two accounts") << "nbs" << "100000002" << password
            << QVariantMap{{"name", "Prvi racun"}, {"City", "Novi Sad"}, {"TaxIdentificationNumber", "100000002"}}
            << QString();
        // The message ending in 2 differs from the one for an answer that is no XML at all, so
        // these rows show that the outer answer was read and the result inside it was not.
        QTest::newRow("nbs empty result") << "nbs" << "emptyresult" << password << QVariantMap()
                                          << QString::fromUtf8("Greška parsiranja odgovora 2");
        QTest::newRow("nbs unreadable result") << "nbs" << "badinner" << password << QVariantMap()
                                               << QString::fromUtf8("Greška parsiranja odgovora 2");
        QTest::newRow("nbs result nested too deep") << "nbs" << "deepinner" << password << QVariantMap()
                                                    << QString::fromUtf8("Greška parsiranja odgovora 2: XML je ugnježden");
    }

    // Each search ends in one completion: the expected values (keys not
    // listed must be empty texts), or an empty map after a critical line.
    void outcomes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pib);
        QFETCH(QString, password);
        QFETCH(QVariantMap, expected);
        QFETCH(QString, critical);
        PythonServer server("subjects/register_peer.py", accountArguments());
        CRPSClient crps;
        NBSClient nbs;
        crps.setServiceUrl(crpsUrl(server.port()));
        nbs.setServiceUrl(nbsUrl(server.port()));
        // The cast turns the first operand into the base class, to which the second then converts.
        // Without it the two operands would be unrelated types and the expression would not
        // compile.
        PublicSubjectRegisterClient &client = kind == "crps" ? static_cast<PublicSubjectRegisterClient &>(crps) : nbs;
        // Log lines begin with the object name, so the expected message for the nbs rows starts
        // with "nbs ".
        client.setObjectName(kind);
        setAccount(client);
        // Has to follow setAccount(), which would overwrite the row's password with the right one.
        client.setPassword(password);

        LogCapture log;
        const QVariantMap result = runSearch(client, pib);
        QVERIFY(!result.contains("failed"));
        if (expected.isEmpty()) {
            QVERIFY(result.isEmpty());
            QVERIFY2(log.contains(QtCriticalMsg, kind + " " + critical), qPrintable(log.dump()));
        } else {
            // The loop below walks the keys of the result, so a key the client dropped would never
            // be compared; the size reveals it.
            QCOMPARE(result.size(), kind == "crps" ? 8 : 9);
            for (auto it = result.cbegin(); it != result.cend(); ++it)
                QCOMPARE(it.value().toString(), expected.value(it.key()).toString());
        }
        // The slot for the running search has to be free again after failures as well as after
        // answers, or the next search would be refused.
        QVERIFY(!PublicSubjectRegisterClient::activeClient());
        // contains() on a list compares whole entries, so this looks for a line that reads exactly
        // "INVALID crps" or "INVALID nbs", the report of a request that broke the schema.
        QVERIFY(!server.lines(1).contains("INVALID " + kind));
    }

    void oneSearchAtATimeAndTimeOut()
    {
        PythonServer server("subjects/register_peer.py", accountArguments());
        CRPSClient crps;
        NBSClient nbs;
        crps.setObjectName("CRPS");
        nbs.setObjectName("NBS");
        crps.setServiceUrl(crpsUrl(server.port()));
        nbs.setServiceUrl(nbsUrl(server.port()));
        setAccount(crps);
        setAccount(nbs);
        // Only the client that is left waiting gets the short time-out; the NBS search at the end
        // keeps its default and is not hurried.
        crps.setTimeout(300);

        LogCapture log;
        QSignalSpy started(&nbs, &PublicSubjectRegisterClient::searchStarted);
        nbs.search(QString());
        QVERIFY(log.contains(QtCriticalMsg, "NBS Niste unijeli pib/jmbg za online pretragu"));

        // The register never answers; meanwhile every other search is refused.
        QSignalSpy completed(&crps, &PublicSubjectRegisterClient::searchCompleted);
        crps.search("silent");
        QCOMPARE(PublicSubjectRegisterClient::activeClient(), &crps);
        nbs.search("100000001");
        crps.search("02000001");
        // Both refusals name CRPS, the owner of the running search, although one of them came from
        // the NBS client.
        QCOMPARE(log.count(QtCriticalMsg, "Postoji aktivna pretraga, sacekajte rezultat  CRPS"), 2);
        // Covers two calls on the NBS client, the empty number and the refused search: neither may
        // announce a start.
        QCOMPARE(started.count(), 0);

        // The time-out ends it empty, and the next search is accepted at once.
        QTRY_COMPARE(completed.count(), 1);
        QVERIFY(completed.first().first().toMap().isEmpty());
        QVERIFY(log.contains(QtCriticalMsg, "CRPS Network error: "));
        // If the timed-out search still held the slot, this one would not start and runSearch()
        // would return its "failed" map, which has no name.
        QCOMPARE(runSearch(nbs, "100000001").value("name").toString(), QString("Pelkari doo Beograd"));

        // Ended by hand while idle: still logged and announced.
        completed.clear();
        crps.notifyCompleted({{"name", "Rucno"}});
        QCOMPARE(completed.count(), 1);
        QVERIFY(log.contains("CRPS Pretraga zavrsena "));
    }

    void refusedConnection()
    {
        // Listening without a port number lets the system choose a free one. After close() nothing
        // accepts connections there, so the search is refused at once instead of timing out. The
        // number is read before closing, because a closed server reports port 0.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        CRPSClient client;
        client.setObjectName("CRPS");
        client.setServiceUrl(crpsUrl(port));
        LogCapture log;
        QVERIFY(runSearch(client, "02000001").isEmpty());
        QVERIFY(log.contains(QtCriticalMsg, "CRPS Network error: ConnectionRefusedError"));
    }

    void accountNeverLogged()
    {
        PythonServer server("subjects/register_peer.py", accountArguments());
        CRPSClient crps;
        NBSClient nbs;
        crps.setServiceUrl(crpsUrl(server.port()));
        nbs.setServiceUrl(nbsUrl(server.port()));
        setAccount(crps);
        setAccount(nbs);
        LogCapture log;
        runSearch(crps, "02000001");
        runSearch(nbs, "100000001");
        // Without this check an empty log would pass the next line and prove nothing.
        QVERIFY(!log.lines().isEmpty());
        QVERIFY2(!log.contains(password) && !log.contains(licence), qPrintable(log.dump()));
    }

    void httpsService()
    {
        SelfSignedCertificate certificate;
        QVERIFY(certificate.isValid());
        PythonServer server("subjects/register_peer.py",
                            accountArguments() + QStringList{"--tls", certificate.certificatePath(), certificate.keyPath()});
        QVERIFY(server.port() > 0);
        NBSClient client;
        client.setObjectName("NBS");
        client.setServiceUrl(nbsUrl(server.port(), "https"));
        setAccount(client);

        // A certificate nobody vouches for fails the search.
        LogCapture log;
        // The default configuration does not know this certificate, so the handshake fails and the
        // search ends like other network errors, with an empty map.
        QVERIFY(runSearch(client, "100000001").isEmpty());
        QVERIFY(log.contains(QtCriticalMsg, "NBS Network error: SslHandshakeFailedError"));

        const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = previous;
        trusting.addCaCertificate(certificate.certificate());
        // The client was built before this change and is not told of it, so the search below
        // succeeds only if the default configuration is taken up when the request is made.
        QSslConfiguration::setDefaultConfiguration(trusting);
        const QVariantMap result = runSearch(client, "100000001");
        // Restored before the comparison, since a failing QCOMPARE leaves the function and the
        // process would go on trusting the certificate.
        QSslConfiguration::setDefaultConfiguration(previous);
        QCOMPARE(result.value("name").toString(), QString("Pelkari doo Beograd"));
    }
};

QTEST_MAIN(TestRegisterClients)
#include "tst_registerclients.moc"
