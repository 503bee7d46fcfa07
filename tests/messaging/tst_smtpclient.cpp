// The SMTP client against python's aiosmtpd on loopback: plain, STARTTLS
// and TLS, with and without authentication; every delivered message is read
// back by python's email package and compared with what was sent.
#include "EmailAddress.h"
#include "MimeAttachment.h"
#include "MimeHtml.h"
#include "MimeInlineFile.h"
#include "MimeMessage.h"
#include "MimeText.h"
#include "SelfSignedCertificate.h"
#include "SmtpClient.h"
#include "SmtpPeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// Apart from the case with no listener, a test starts an SmtpPeer, gives its port to an SmtpClient
// and judges the result from two sides: the client's return values and smtpError signals, and the
// events the peer reports. A session runs in a fixed order: connectToHost(), login() where
// credentials are tested, sendMail(), quit(). initTestCase() changes the SSL defaults of the whole
// process, and the TLS rows that must succeed depend on it. The declaration here lets the error
// enum travel inside a QVariant, which is how a signal spy stores it.
Q_DECLARE_METATYPE(SmtpClient::SmtpError)

namespace {

// The peer's report is JSON, whose strings cannot hold arbitrary bytes, so contents travel as
// base64 and are decoded here. A missing key gives an empty array, which then fails the comparison
// with the sent bytes.
QByteArray payload(const QJsonObject &part)
{
    return QByteArray::fromBase64(part.value("payload").toString().toLatin1());
}

// Keeps the order of emission, so a test can demand an exact sequence of errors and notice a
// surplus one.
QList<SmtpClient::SmtpError> errors(const QSignalSpy &spy)
{
    QList<SmtpClient::SmtpError> list;
    for (const QList<QVariant> &call : spy)
        list << call.at(0).value<SmtpClient::SmtpError>();
    return list;
}

// A small message from a@x.test to b@x.test.
struct SimpleMail {
    // The message is handed pointers to these three members. They are declared before it and
    // therefore destroyed after it, so the pointers hold for as long as the message exists.
    EmailAddress from{"a@x.test", ""};
    EmailAddress to{"b@x.test", ""};
    MimeText text{"hello"};
    MimeMessage message{true};
    SimpleMail()
    {
        message.setSender(&from);
        message.addTo(&to);
        message.setSubject("simple");
        message.addPart(&text);
    }
};

} // namespace

// Qt Test runs the private slots one after another; a slot ending in _data supplies the rows for
// the slot of the same name, which then runs once for each row.
class TestSmtpClient : public QObject
{
    Q_OBJECT

    SelfSignedCertificate m_trusted;

private slots:
    void initTestCase()
    {
        // The spies look up the argument type of smtpError at run time, so it has to be registered
        // before the first spy is made.
        qRegisterMetaType<SmtpClient::SmtpError>();
        // A failure here stops the run before any test function, so a missing certificate does not
        // show up as a string of TLS errors.
        QVERIFY(m_trusted.isValid());
        // The throw-away certificate is trusted like a real CA's; any other is not.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // This works on a copy, which takes effect only when set as the default below. Sockets
        // created before that keep their old configuration, so it has to happen before any client
        // exists.
        config.addCaCertificate(m_trusted.certificate());
        QSslConfiguration::setDefaultConfiguration(config);
    }

    // Sends one message with three kinds of recipient and five kinds of part, then checks
    // envelope, headers and parts separately, since each can be wrong while the others are right.
    void plainDelivery()
    {
        SmtpPeer peer;
        QVERIFY(peer.port() > 0);

        EmailAddress from("till@shop.test", "Prodavnica Đurić");
        EmailAddress to1("ana@x.test", "Doe, Ana");
        EmailAddress to2("bo@x.test", "");
        EmailAddress cc("cc@x.test", "Kopija");
        EmailAddress bcc("hidden@x.test", "Skriven");
        MimeMessage message(true);
        message.setSender(&from);
        message.addTo(&to1);
        message.addTo(&to2);
        message.addCc(&cc);
        message.addBcc(&bcc);
        message.setSubject("Dnevni izvještaj: čćžšđ €");
        // Lines that begin with a full stop, a lone full stop that would end
        // the data early, bare line feeds and a long line.
        const QString body = "Prvi red\r\n.tačka na početku\r\n.\r\n..\r\nbare\nfeed\r\n" + QString("x").repeated(300) + "\r\nkraj";
        MimeText text(body);
        MimeHtml html("<p>Zdravo <b>svijete</b></p>");
        QByteArray binary;
        // 7919 % 256 is 239, an odd number, so the bytes run 0, 239, 222, 205 and so on, and pass
        // through all 256 values before repeating. NUL, CR, LF and bytes above 127 are thus all in
        // the attachment. The largest product, 2999 * 7919, still fits an int.
        for (int i = 0; i < 3000; ++i)
            binary += char((i * 7919) % 256);
        MimeAttachment attachment(binary, "izvjestaj.bin");
        QTemporaryDir dir;
        QFile *file = new QFile(dir.filePath("logo.png"));
        QVERIFY(file->open(QIODevice::WriteOnly));
        static const char imageBytes[] = "PNG\x00\x01\x02 image bytes";
        // The fourth byte is NUL, so a conversion without a length would stop after "PNG". sizeof
        // counts 19 bytes with the terminator; subtracting one leaves the 18 that are meant.
        const QByteArray image(imageBytes, sizeof(imageBytes) - 1);
        file->write(image);
        // Closing flushes the bytes to disk before the part is given the file.
        file->close();
        MimeInlineFile inlineFile(file);
        inlineFile.setContentId("logo");
        // The equals sign is the escape character of quoted-printable, and blanks at the end of a
        // line may be lost in transit, so both need encoding. The text has a tab and a space
        // before its line break and a space at the very end.
        MimeText qp("Ćao = tri\t \r\nsljedeći red ");
        qp.setEncoding(MimePart::EncodingQuotedPrintable);
        // The order here is the order of the checks by index below: 0 text, 1 HTML, 2 attachment,
        // 3 inline file, 4 quoted-printable text.
        for (MimePart *part : QList<MimePart *>{&text, &html, &attachment, &inlineFile, &qp})
            message.addPart(part);

        SmtpClient client("127.0.0.1", peer.port(), SmtpClient::TcpConnection);
        // Made before connecting, so that the count of 0 after quit() covers the whole session.
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QVERIFY(client.connectToHost());
        // The multi-line EHLO answer was read whole: the last line is kept.
        QVERIFY2(client.getResponseText().startsWith("250 ") && client.getResponseText().endsWith("\r\n"),
                 qPrintable(client.getResponseText()));
        QVERIFY2(client.sendMail(message), qPrintable(client.getLastError()));
        client.quit();
        QCOMPARE(spy.count(), 0);

        const QList<QJsonObject> ehlo = peer.events("ehlo");
        QCOMPARE(ehlo.size(), 1);
        QCOMPARE(ehlo.first().value("name").toString(), QString("localhost"));
        const QList<QJsonObject> messages = peer.events("message");
        QCOMPARE(messages.size(), 1);
        const QJsonObject got = messages.first();
        QCOMPARE(got.value("defects").toArray(), QJsonArray());
        QCOMPARE(got.value("from").toString(), QString("till@shop.test"));
        // The envelope names everyone, in the order To, Cc, Bcc. The blind recipient must appear
        // here, or get no mail, and nowhere in the message itself.
        QCOMPARE(got.value("rcpt").toArray(), (QJsonArray{"ana@x.test", "bo@x.test", "cc@x.test", "hidden@x.test"}));
        const QJsonObject headers = got.value("headers").toObject();
        QCOMPARE(headers.value("Subject").toString(), message.getSubject());
        QVERIFY(!headers.contains("Bcc"));
        // Searching the raw bytes also covers places the parsed headers would not show, such as a
        // part's own headers.
        QVERIFY(!QByteArray::fromBase64(got.value("raw").toString().toLatin1()).contains("hidden"));
        const QJsonObject addresses = got.value("addresses").toObject();
        QCOMPARE(addresses.value("From").toArray(), (QJsonArray{QJsonArray{"Prodavnica Đurić", "till@shop.test"}}));
        // The comma inside "Doe, Ana" must reach the other side quoted; otherwise the parser would
        // see two addresses in place of one.
        QCOMPARE(addresses.value("To").toArray(), (QJsonArray{QJsonArray{"Doe, Ana", "ana@x.test"}, QJsonArray{"", "bo@x.test"}}));
        QCOMPARE(addresses.value("Cc").toArray(), (QJsonArray{QJsonArray{"Kopija", "cc@x.test"}}));
        QCOMPARE(got.value("multipart").toString(), QString("multipart/related"));

        const QJsonArray parts = got.value("parts").toArray();
        QCOMPARE(parts.size(), 5);
        // Every line end arrives as CR LF; compared here as line feeds.
        QString expectedBody = body;
        expectedBody.replace("\r\n", "\n");
        QCOMPARE(QString::fromUtf8(payload(parts.at(0).toObject())).replace("\r\n", "\n"), expectedBody);
        QCOMPARE(parts.at(1).toObject().value("type").toString(), QString("text/html"));
        QCOMPARE(QString::fromUtf8(payload(parts.at(1).toObject())).trimmed(), html.getHtml());
        const QJsonObject att = parts.at(2).toObject();
        QCOMPARE(att.value("filename").toString(), QString("izvjestaj.bin"));
        QCOMPARE(att.value("disposition").toString(), QString("attachment"));
        QCOMPARE(payload(att), binary);
        const QJsonObject inl = parts.at(3).toObject();
        QCOMPARE(inl.value("filename").toString(), QString("logo.png"));
        QCOMPARE(inl.value("disposition").toString(), QString("inline"));
        QCOMPARE(payload(inl), image);
        const QJsonObject quoted = parts.at(4).toObject();
        QCOMPARE(quoted.value("cte").toString(), QString("quoted-printable"));
        // Line ends are not normalised here, unlike for the first text: the encoded part must give
        // back its exact bytes, the trailing blanks included.
        QCOMPARE(payload(quoted), qp.getText().toUtf8());
    }

    // The enums travel as int and are cast back in the test. ehloCount is 2 for STARTTLS, because
    // the client must greet again once the link is encrypted, and 1 otherwise. An empty mechanism
    // means that no AUTH may reach the server.
    void connections_data()
    {
        QTest::addColumn<QString>("serverMode");
        QTest::addColumn<int>("connection");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("allowPlain");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("ehloCount");
        QTest::addColumn<QString>("mechanism");
        const int tcp = SmtpClient::TcpConnection, ssl = SmtpClient::SslConnection, starttls = SmtpClient::StartTlsConnection;
        const int plain = SmtpClient::AuthPlain, login = SmtpClient::AuthLogin;
        // The server would accept these credentials; it is the client that must hold them back.
        QTest::newRow("plain link: credentials refused unless allowed") << "--plain-auth" << tcp << plain << false << "p" << false << 1 << "";
        QTest::newRow("plain link allowed, PLAIN") << "--plain-auth" << tcp << plain << true << "p" << true << 1 << "PLAIN";
        QTest::newRow("plain link allowed, LOGIN") << "--plain-auth" << tcp << login << true << "p" << true << 1 << "LOGIN";
        QTest::newRow("STARTTLS, PLAIN") << "--starttls" << starttls << plain << false << "p" << true << 2 << "PLAIN";
        // Here the refusal comes from the server, so the AUTH event is expected, with its ok flag
        // false.
        QTest::newRow("STARTTLS, wrong password") << "--starttls" << starttls << login << false << "bad" << false << 2 << "LOGIN";
        QTest::newRow("TLS, LOGIN") << "--tls" << ssl << login << false << "p" << true << 1 << "LOGIN";
        // An empty password is still sent and left to the server to refuse; it does not count as
        // having no login.
        QTest::newRow("TLS, empty password") << "--tls" << ssl << plain << false << "" << false << 1 << "PLAIN";
    }
    void connections()
    {
        QFETCH(QString, serverMode);
        QFETCH(int, connection);
        QFETCH(int, method);
        QFETCH(bool, allowPlain);
        QFETCH(QString, password);
        QFETCH(bool, loggedIn);
        QFETCH(int, ehloCount);
        QFETCH(QString, mechanism);
        // The only account is "user" with password "p". The two TLS modes take a certificate and a
        // key path after the switch, while --plain-auth stands alone.
        QStringList arguments{"--auth", "user:p"};
        if (serverMode == "--plain-auth")
            arguments << serverMode;
        else
            arguments << serverMode << m_trusted.certificatePath() << m_trusted.keyPath();
        SmtpPeer peer(arguments);
        QVERIFY(peer.port() > 0);

        SmtpClient client("127.0.0.1", peer.port(), SmtpClient::ConnectionType(connection));
        client.setAllowPlainAuth(allowPlain);
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QVERIFY2(client.connectToHost(), qPrintable(client.getLastError()));
        QCOMPARE(client.login("user", password, SmtpClient::AuthMethod(method)), loggedIn);
        if (!loggedIn)
            QVERIFY(errors(spy).contains(SmtpClient::AuthenticationError));
        SimpleMail mail;
        // The server requires a login, so after a refused one the mail has to fail too; both calls
        // share one expected value.
        QCOMPARE(client.sendMail(mail.message), loggedIn);
        client.quit();

        QCOMPARE(peer.events("ehlo", ehloCount).size(), ehloCount);
        // An expected AUTH is asked for with a count of 1 and a limit of 10000. Where none may
        // come, the count is 0 and the limit only 300, so a passing run is not held up by an event
        // that must not occur.
        const QList<QJsonObject> auth = peer.events("auth", mechanism.isEmpty() ? 0 : 1, mechanism.isEmpty() ? 300 : 10000);
        if (mechanism.isEmpty()) {
            QVERIFY(auth.isEmpty()); // nothing of the credentials went out
        } else {
            QCOMPARE(auth.size(), 1);
            QCOMPARE(auth.first().value("mechanism").toString(), mechanism);
            QCOMPARE(auth.first().value("login").toString(), QString("user"));
            QCOMPARE(auth.first().value("ok").toBool(), loggedIn);
        }
        QCOMPARE(peer.events("message", loggedIn ? 1 : 0, loggedIn ? 10000 : 300).size(), loggedIn ? 1 : 0);
    }

    // A certificate that nobody vouches for ends the connection, for both TLS kinds.
    void untrustedCertificate()
    {
        // This certificate is sound in itself but never added to the default configuration, so
        // trust is the one thing it lacks compared with m_trusted.
        SelfSignedCertificate stranger;
        QVERIFY(stranger.isValid());
        for (const auto &mode : {std::make_pair(QString("--tls"), SmtpClient::SslConnection),
                                 std::make_pair(QString("--starttls"), SmtpClient::StartTlsConnection)}) {
            SmtpPeer peer({mode.first, stranger.certificatePath(), stranger.keyPath()});
            SmtpClient client("127.0.0.1", peer.port(), mode.second);
            QSignalSpy spy(&client, &SmtpClient::smtpError);
            QVERIFY(!client.connectToHost());
            // Only the last error is fixed; others may be reported before it during the failed
            // handshake.
            QCOMPARE(errors(spy).last(), SmtpClient::ConnectionError);
        }
    }

    // A value outside the known methods must fail with a single error and leave the session
    // usable, which the second login on the same connection proves.
    void unknownLoginMethod()
    {
        SmtpPeer peer({"--auth", "user:p", "--plain-auth"});
        SmtpClient client("127.0.0.1", peer.port());
        client.setAllowPlainAuth(true);
        QVERIFY(client.connectToHost());
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QVERIFY(!client.login("user", "p", SmtpClient::AuthMethod(5)));
        QCOMPARE(errors(spy), QList<SmtpClient::SmtpError>{SmtpClient::AuthenticationError});
        QVERIFY(client.login("user", "p", SmtpClient::AuthPlain));
    }

    // Line breaks or angle brackets in the subject, a name or an address
    // would write further headers or envelope commands: nothing is sent.
    void injectionRefused_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::newRow("subject") << "Hi\r\nBcc: evil@x.test" << "" << "a@x.test" << "b@x.test";
        // A bare line feed without a carriage return must be refused as well.
        QTest::newRow("name") << "Hi" << "Ana\nBcc: evil@x.test" << "a@x.test" << "b@x.test";
        QTest::newRow("sender") << "Hi" << "" << "a@x.test>\r\nRCPT TO:<evil@x.test" << "b@x.test";
        // There is no line break here: the bracket alone would end the address and turn the rest
        // into a parameter of the command.
        QTest::newRow("recipient") << "Hi" << "" << "a@x.test" << "b@x.test> NOTIFY=NEVER";
        QTest::newRow("no sender") << "Hi" << "" << "" << "b@x.test";
    }
    void injectionRefused()
    {
        QFETCH(QString, subject);
        QFETCH(QString, name);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        SmtpPeer peer;
        SmtpClient client("127.0.0.1", peer.port());
        QVERIFY(client.connectToHost());
        EmailAddress from(sender, "");
        EmailAddress to(recipient, name);
        MimeText text("body");
        MimeMessage message(true);
        message.setSender(&from);
        message.addTo(&to);
        message.setSubject(subject);
        message.addPart(&text);
        // Made after connecting, so the list holds only what the refused message caused.
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QVERIFY(!client.sendMail(message));
        QCOMPARE(errors(spy), QList<SmtpClient::SmtpError>{SmtpClient::InvalidMessageError});
        // The connection is still good for a proper message, which alone arrives.
        SimpleMail mail;
        QVERIFY(client.sendMail(mail.message));
        const QList<QJsonObject> messages = peer.events("message");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().value("rcpt").toArray(), QJsonArray{"b@x.test"});
    }

    // A refused recipient stops the envelope before the next one.
    void refusedRecipient()
    {
        SmtpPeer peer({"--refuse", "b@x.test"});
        SmtpClient client("127.0.0.1", peer.port());
        QVERIFY(client.connectToHost());
        SimpleMail mail;
        EmailAddress other("c@x.test", "");
        mail.message.addBcc(&other);
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QVERIFY(!client.sendMail(mail.message));
        QCOMPARE(errors(spy), QList<SmtpClient::SmtpError>{SmtpClient::PermanentReplyError});
        // The refusal is still the last reply; an accepted recipient after it would have replaced
        // the 550.
        QCOMPARE(client.getResponseCode(), 550);
        QCOMPARE(peer.events("message", 0, 300).size(), 0);
    }

    // A server that never speaks: the greeting times out and a QUIT after it
    // neither waits nor fails the program.
    void silentServer()
    {
        SmtpPeer peer({"--silent"});
        SmtpClient client("127.0.0.1", peer.port());
        // Has to be set before connectToHost(), since the wait for the greeting takes place inside
        // that call.
        client.setResponseTimeout(300);
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!client.connectToHost());
        QCOMPARE(errors(spy), QList<SmtpClient::SmtpError>{SmtpClient::ResponseTimeoutError});
        client.quit();
        // The limit covers the connection, the 300 ms wait and quit() together, with ample room
        // for a slow machine.
        QVERIFY(clock.elapsed() < 5000);
    }

    void nothingListening()
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port. Its number is read before close(), because
        // serverPort() returns 0 once the server has stopped listening; connecting to it
        // afterwards finds no one there.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        SmtpClient client("127.0.0.1", port);
        client.setConnectionTimeout(1000);
        QSignalSpy spy(&client, &SmtpClient::smtpError);
        QVERIFY(!client.connectToHost());
        QCOMPARE(errors(spy), QList<SmtpClient::SmtpError>{SmtpClient::ConnectionError});
        // quit() must also return when there never was a connection.
        client.quit();
    }
};

QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
