#include "LogCapture.h"
#include "TcpServer.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

class TestTcpServer : public QObject
{
    Q_OBJECT

    static QTcpSocket *connectClient(QObject *parent, int port)
    {
        auto *c = new QTcpSocket(parent);
        c->connectToHost(QHostAddress::LocalHost, quint16(port));
        return c;
    }

private slots:
    void listensAndBroadcasts()
    {
        TcpServer server;
        QSignalSpy portSpy(&server, &TcpServer::portChanged);
        server.setPort(0);
        QVERIFY(server.isListening());
        const int port = server.getPort();
        QVERIFY(port > 0);
        QCOMPARE(portSpy.count(), 1);

        // A second listener on the same port fails: that tells a second instance apart.
        TcpServer second;
        second.setPort(port);
        QVERIFY(!second.isListening());
        QCOMPARE(second.getPort(), 0);

        // A port that cannot be opened is reported, and the server keeps its port.
        LogCapture log;
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::Any));
        server.setPort(taken.serverPort());
        QCOMPARE(server.getPort(), port);
        QCOMPARE(portSpy.count(), 1);
        QVERIFY(log.contains(QtCriticalMsg, QString("Port %1 nije otvoren").arg(taken.serverPort())));
        // The same port again changes nothing.
        server.setPort(port);
        QCOMPARE(portSpy.count(), 1);

        QSignalSpy received(&server, &TcpServer::received);
        QSignalSpy sent(&server, &TcpServer::sent);
        server.write("nobody");
        QCOMPARE(sent.count(), 1);

        QObject owner;
        QTcpSocket *a = connectClient(&owner, port);
        QTcpSocket *b = connectClient(&owner, port);
        QTRY_COMPARE(server.socketCount(), 2);
        a->write("hello");
        QTRY_VERIFY(!received.isEmpty());
        QCOMPARE(received.first().first().toByteArray(), QByteArray("hello"));

        server.write("all");
        QTRY_COMPARE(b->bytesAvailable(), qint64(3));
        QTRY_COMPARE(a->bytesAvailable(), qint64(3));
        QCOMPARE(b->readAll(), QByteArray("all"));

        a->disconnectFromHost();
        QTRY_COMPARE(server.socketCount(), 1);
    }

    void pythonClientWord()
    {
        TcpServer server;
        server.setListenAddress("127.0.0.1");
        server.setPort(0);
        QVERIFY(server.isListening());
        QSignalSpy received(&server, &TcpServer::received);
        QProcess py;
        py.start(TestEnv::python(), {"-c", QString("import socket; s=socket.create_connection(('127.0.0.1', %1)); s.sendall(b'pelkari'); s.close()").arg(server.getPort())});
        QTRY_VERIFY(!received.isEmpty());
        QCOMPARE(received.first().first().toByteArray(), QByteArray("pelkari"));
        if (py.state() != QProcess::NotRunning)
            py.waitForFinished();
        QCOMPARE(py.exitCode(), 0);
    }

    void acceptList()
    {
        LogCapture log;
        TcpServer server;
        server.setObjectName("srv");
        server.setPort(0);
        QSignalSpy changed(&server, &TcpServer::acceptListChanged);
        server.setAcceptList("10.1.2.3");
        server.setAcceptList("10.1.2.3");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(server.acceptList(), QString("10.1.2.3"));

        QObject owner;
        QTcpSocket *refused = connectClient(&owner, server.getPort());
        QTRY_VERIFY(log.contains(QtCriticalMsg, "Connection refused "));
        QTRY_COMPARE(refused->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(server.socketCount(), 0);

        server.setAcceptList("127.0.0.1,10.1.2.3");
        connectClient(&owner, server.getPort());
        QTRY_COMPARE(server.socketCount(), 1);

        // A list is checked as a list: empty parts and parts that are no
        // address admit nobody; a bad part is a configuration error, never "allow all".
        QObject later;
        for (const QString &list : {QString(","), QString("bogus"), QString("127.0.0.l")}) {
            log.clear();
            server.setAcceptList(list);
            QCOMPARE(server.acceptList(), list);
            QCOMPARE(log.contains(QtCriticalMsg, "Neispravne adrese u listi dozvoljenih"), list != ",");
            // The client admitted before goes with the first of these lists.
            QCOMPARE(server.socketCount(), 0);
            log.clear();
            connectClient(&later, server.getPort());
            QTRY_COMPARE(log.count(QtCriticalMsg, "Connection refused "), 1);
            QCOMPARE(server.socketCount(), 0);
        }
        // An empty text admits everybody.
        server.setAcceptList("");
        connectClient(&owner, server.getPort());
        QTRY_COMPARE(server.socketCount(), 1);
    }

    // Clients that connected before the list are held to it when it comes:
    // a list that names them keeps them, one that does not disconnects
    // them, and what they sent but the server had not read is never passed on.
    void listSetWhileClientsAreConnected()
    {
        LogCapture log;
        TcpServer server;
        server.setObjectName("srv");
        server.setPort(0);
        QSignalSpy received(&server, &TcpServer::received);
        QObject owner;
        QTcpSocket *a = connectClient(&owner, server.getPort());
        QTcpSocket *b = connectClient(&owner, server.getPort());
        QTRY_COMPARE(server.socketCount(), 2);
        QTRY_COMPARE(b->state(), QAbstractSocket::ConnectedState);

        server.setAcceptList("10.1.2.3,127.0.0.1");
        QCOMPARE(server.socketCount(), 2);
        QVERIFY(!log.contains("Connection refused "));

        b->write("kasno");
        QVERIFY(b->waitForBytesWritten(5000));
        server.setAcceptList("10.1.2.3");
        QCOMPARE(log.count(QtCriticalMsg, "not in accept list"), 2);
        QCOMPARE(server.socketCount(), 0);
        QTRY_COMPARE(a->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(b->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(received.count(), 0);
    }
};

QTEST_MAIN(TestTcpServer)
#include "tst_tcpserver.moc"
