// The mail sender component: its settings, and mails sent from its own
// thread to python's aiosmtpd.
#include "LogCapture.h"
#include "SelfSignedCertificate.h"
#include "SmtpPeer.h"
#include "SmtpSender.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QThread>
#include <QtTest>

// Each mail is queued to an SmtpSender that works in its own thread, so outcomes are read from
// outside: from the events an SmtpPeer reports and from the log lines LogCapture collects. A test
// makes its settings first, queues the mail with send(), and waits for an event or a log line
// before it asserts anything. The STARTTLS test relies on initTestCase() having added
// m_certificate to the process-wide SSL defaults. connectionType() and settings() send no mail and
// look only at properties and their change signals.
class TestSmtpSender : public QObject
{
    Q_OBJECT

    SelfSignedCertificate m_certificate;

    // The slot is found by name and posted to the sender's thread with copies of the arguments, so
    // this returns before the mail is sent. Success here means only that the call was queued. A
    // failed QVERIFY leaves this helper, not the test that called it.
    static void send(SmtpSender &sender, const QString &subject, const QString &text)
    {
        QVERIFY(QMetaObject::invokeMethod(&sender, "sendMail", Qt::QueuedConnection, Q_ARG(QString, subject), Q_ARG(QString, text)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_certificate.isValid());
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(m_certificate.certificate());
        QSslConfiguration::setDefaultConfiguration(config);
    }

    // Input is matched in any case and stored in capitals; "TSL" is the spelling that selects
    // STARTTLS. An unknown word such as "smtps" is stored as "TCP" and must be the one row that
    // logs a complaint.
    void connectionType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("complaint");
        QTest::newRow("ssl") << "ssl" << "SSL" << int(SmtpClient::SslConnection) << false;
        QTest::newRow("tsl") << "tsl" << "TSL" << int(SmtpClient::StartTlsConnection) << false;
        QTest::newRow("Tcp") << "Tcp" << "TCP" << int(SmtpClient::TcpConnection) << false;
        QTest::newRow("other") << "smtps" << "TCP" << int(SmtpClient::TcpConnection) << true;
    }
    void connectionType()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(int, type);
        QFETCH(bool, complaint);
        LogCapture log;
        SmtpSender sender;
        // A new sender has an empty text but already uses TCP, so even choosing "Tcp" counts as a
        // change and is signalled.
        QCOMPARE(sender.connectionType(), QString());
        QCOMPARE(sender.connectionTypeInUse(), SmtpClient::TcpConnection);
        QSignalSpy spy(&sender, &SmtpSender::connectionTypeChanged);
        sender.setConnectionType(text);
        // The second spelling leads to the same stored value: "ssl" is kept as "SSL", so setting
        // "SSL" changes nothing. For "smtps" both calls end at "TCP". Hence one signal in each
        // row.
        sender.setConnectionType(text.toUpper());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), stored);
        QCOMPARE(sender.property("connectionType").toString(), stored);
        QCOMPARE(int(sender.connectionTypeInUse()), type);
        QCOMPARE(log.contains(QtCriticalMsg, "Invalid connection type, using default TCP, available TCP SSL TSL"), complaint);
    }

    void settings()
    {
        SmtpSender sender;
        sender.setObjectName("mailer");
        QCOMPARE(sender.thread()->objectName(), QString("SMTP"));
        QCOMPARE(sender.port(), 25);
        // With no subject set, the object name stands in; in the same way the user name below
        // comes from the sender address.
        QCOMPARE(sender.subject(), QString("mailer"));
        sender.setFrom("till@shop.test");
        QCOMPARE(sender.username(), QString("till@shop.test"));

        QSignalSpy toSpy(&sender, &SmtpSender::toChanged);
        // The text is kept as given, with its space and trailing comma, and setting the same text
        // again gives no second signal.
        sender.setTo("a@x.test, b@x.test,");
        QCOMPARE(sender.to(), QString("a@x.test, b@x.test,"));
        sender.setTo("a@x.test, b@x.test,");
        QCOMPARE(toSpy.count(), 1);

        // The password is written but never read back.
        QSignalSpy passwordSpy(&sender, &SmtpSender::passwordChanged);
        sender.setPassword("tajna");
        // Read through the property system, as a binding would; the change signal must carry the
        // mask as well.
        QCOMPARE(sender.property("password").toString(), QString("***"));
        QCOMPARE(passwordSpy.first().first().toString(), QString("***"));
    }

    // Queued from this thread, sent in the sender's: recipients of the three
    // kinds, the object name as subject, and no credentials to a relay that
    // takes mail without them.
    void sendsThroughRelay()
    {
        SmtpPeer peer;
        SmtpSender sender;
        sender.setObjectName("Blagajna 1");
        sender.setHost("127.0.0.1");
        sender.setPort(peer.port());
        sender.setFrom("till@shop.test");
        sender.setTo("a@x.test,b@x.test");
        sender.setCc("c@x.test");
        sender.setBcc("d@x.test");
        LogCapture log;
        send(sender, "", "Smjena zatvorena");
        const QList<QJsonObject> messages = peer.events("message");
        QCOMPARE(messages.size(), 1);
        const QJsonObject got = messages.first();
        QCOMPARE(got.value("rcpt").toArray(), (QJsonArray{"a@x.test", "b@x.test", "c@x.test", "d@x.test"}));
        QCOMPARE(got.value("headers").toObject().value("Subject").toString(), QString("Blagajna 1"));
        // The setting has no space after its comma, the header does: the text was split into
        // addresses and joined anew.
        QCOMPARE(got.value("headers").toObject().value("To").toString(), QString("a@x.test, b@x.test"));
        // The peer can report the message before the sender's thread has logged its success, so
        // this line is waited for.
        QVERIFY(QTest::qWaitFor([&]() { return log.contains("Mail sent"); }, 5000));
    }

    // STARTTLS with a login: the user name falls back to the sender address;
    // a refused login ends the attempt before anything is sent.
    void loginOverStartTls()
    {
        SmtpPeer peer({"--starttls", m_certificate.certificatePath(), m_certificate.keyPath(), "--auth", "till@shop.test:tajna"});
        SmtpSender sender;
        sender.setHost("127.0.0.1");
        sender.setPort(peer.port());
        sender.setConnectionType("tsl");
        sender.setFrom("till@shop.test");
        sender.setTo("a@x.test");
        sender.setPassword("pogresna");
        LogCapture log;
        send(sender, "Prvi", "odbijen");
        // Waiting for this line also makes sure that the first attempt has ended with the wrong
        // password before the right one is set from this thread.
        QVERIFY(QTest::qWaitFor([&]() { return log.contains(QtCriticalMsg, "Failed to login!"); }, 10000));
        QVERIFY(!log.contains("pogresna"));

        sender.setPassword("tajna");
        send(sender, "Drugi", "primljen");
        const QList<QJsonObject> messages = peer.events("message");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().value("headers").toObject().value("Subject").toString(), QString("Drugi"));
        // Both logins reached the server, yet only "Drugi" became a message, so the refused
        // attempt stopped at the login.
        const QList<QJsonObject> auth = peer.events("auth", 2);
        QCOMPARE(auth.size(), 2);
        QCOMPARE(auth.last().value("login").toString(), QString("till@shop.test"));
        QVERIFY(!log.contains("tajna"));
    }

    // Credentials are not sent over plain TCP unless allowed.
    void noCredentialsOverPlainTcp()
    {
        SmtpPeer peer({"--auth", "u:p", "--plain-auth"});
        SmtpSender sender;
        sender.setHost("127.0.0.1");
        sender.setPort(peer.port());
        sender.setFrom("till@shop.test");
        sender.setTo("a@x.test");
        sender.setUsername("u");
        sender.setPassword("p");
        LogCapture log;
        send(sender, "s", "t");
        QVERIFY(QTest::qWaitFor([&]() { return log.contains(QtCriticalMsg, "Failed to login!"); }, 10000));
        // The logged failure shows that the attempt is over, so a limit of 0 is enough: no later
        // AUTH can belong to it.
        QVERIFY(peer.events("auth", 0, 0).isEmpty());
        // Nothing else changes between the two attempts, so this permission alone decides whether
        // the login goes out.
        sender.setAllowPlainAuth(true);
        send(sender, "s", "t");
        QCOMPARE(peer.events("message").size(), 1);
    }

    void withoutSenderNothingIsSent()
    {
        SmtpPeer peer;
        SmtpSender sender;
        sender.setHost("127.0.0.1");
        sender.setPort(peer.port());
        sender.setTo("a@x.test");
        LogCapture log;
        send(sender, "s", "t");
        QVERIFY(QTest::qWaitFor([&]() { return log.contains(QtCriticalMsg, "Failed to send mail!"); }, 5000));
        // The absent EHLO shows that the missing sender address was noticed before any SMTP
        // session began.
        QVERIFY(peer.events("ehlo", 0, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSmtpSender)
#include "tst_smtpsender.moc"
