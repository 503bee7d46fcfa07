// HttpServer with curl and raw TCP clients on loopback.
#include "HttpServer.h"
#include "HttpSocket.h"
#include "LogCapture.h"
#include "Object.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Keeps every request it is handed; answers with the body it got unless told
// to stay silent (so several requests can share one connection).
class RecordingHandler : public HttpSocket
{
public:
    // One request as it was handed over. The header lines keep their line ends, so the last one is
    // the blank `\r\n`.
    struct Seen {
        QByteArray body;
        QStringList header;
    };
    QList<Seen> requests;
    // Both switches are read when a request arrives, so a test must set them before it sends
    // anything.
    bool answer = true;
    bool keepAlive = false;

    void processRequest(QByteArray data, QStringList header) override
    {
        // Recorded before anything else, so a request counts even when it gets no answer or has no
        // socket to answer on.
        requests.append({data, header});
        if (!answer || !socket())
            return;
        // The length lets a client on a kept connection tell where this answer ends without
        // waiting for the close.
        socket()->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(data.size())
                        + "\r\nContent-Type: text/plain\r\n\r\n" + data);
        if (!keepAlive)
            socket()->close();
    }
};

} // namespace

class TestHttpServer : public QObject
{
    Q_OBJECT

    HttpServer *server = nullptr;
    // Server and handler are made anew for each test function and each data row, so counts start
    // at zero and no route carries over.
    RecordingHandler *handler = nullptr;

    // The port is asked for on each call, because the system picks it when the server starts
    // listening.
    QString url(const QString &path) const { return QString("http://127.0.0.1:%1%2").arg(server->getPort()).arg(path); }

    // Gives a connected socket that `owner` deletes, or null after five seconds without a
    // connection; callers have to check for null.
    QTcpSocket *client(QObject *owner)
    {
        auto *c = new QTcpSocket(owner);
        c->connectToHost(QHostAddress::LocalHost, quint16(server->getPort()));
        if (!c->waitForConnected(5000))
            return nullptr;
        return c;
    }

    // Sends one piece and waits until the server has logged `mark` for it,
    // so the next piece arrives in a read of its own.
    static bool sendPiece(QTcpSocket *c, const QByteArray &piece, LogCapture &log, const QString &mark)
    {
        // The same line may already be in the log from an earlier piece, so the wait is for one
        // more occurrence, not for its mere presence.
        const int before = log.count(mark);
        c->write(piece);
        c->flush();
        // The server lives in this thread. Waiting here keeps the event loop running, which the
        // server needs to read the piece.
        return QTest::qWaitFor([&] { return log.count(mark) > before; }, 5000);
    }

    // curl's output; the server keeps serving while curl runs.
    static QByteArray curl(const QStringList &arguments, int *exitCode = nullptr)
    {
        // Only the state of the process is polled while events are handled; a blocking
        // `waitForFinished` would stop the server in this same thread and curl would never get its
        // answer.
        QProcess process;
        process.start("curl", QStringList{"-s", "-S", "--max-time", "10"} + arguments);
        // A curl that outlives its own time limit is ended: its output so far is the answer.
        if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 15000)) {
            process.kill();
            process.waitForFinished(3000);
        }
        // A curl that crashed or was killed has no usable exit code and is reported as -1, which
        // cannot be taken for success.
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAllStandardOutput();
    }

private slots:
    void init()
    {
        server = new HttpServer;
        server->setObjectName("http");
        server->setListenAddress("127.0.0.1");
        // Port 0 asks the system for any free port, so parallel runs do not collide. The address
        // is set first, so listening begins on loopback.
        server->setPort(0);
        QVERIFY(server->isListening());
        handler = new RecordingHandler;
        // The route finds its handler by this registered name, so registering must precede `wait`;
        // an unknown name only logs an error.
        Object::registerObject("/test-handler", handler);
        server->wait("/echo", "/test-handler");
    }

    void cleanup()
    {
        // The server goes first, so that it does not outlive a handler it still has a route to.
        delete server;
        delete handler;
    }

    void handlerAndPage()
    {
        TempWorkDir dir;
        QFile page(dir.filePath("page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html>stranica</html>");
        page.close();
        server->setResponseFile(page.fileName());

        int exitCode = -1;
        // The body is 7 bytes long, which is the `Content-Length: 7` looked for below.
        QCOMPARE(curl({"--data-binary", "{\"a\":1}", url("/echo")}, &exitCode), QByteArray("{\"a\":1}"));
        QCOMPARE(exitCode, 0);
        QCOMPARE(handler->requests.size(), 1);
        const QStringList header = handler->requests.first().header;
        QCOMPARE(header.first(), QString("POST /echo HTTP/1.1\r\n"));
        QCOMPARE(header.last(), QString("\r\n"));
        QVERIFY(header.contains("Content-Length: 7\r\n"));

        // Every other path, whatever the method, a query included, gets the page.
        for (const QString &path : {"/", "/echo?x=1", "/other"}) {
            // `/echo?x=1` gets the page although `/echo` has a handler: the route is matched
            // against the whole target, query included.
            const QByteArray head = curl({"-i", url(path)});
            QVERIFY2(head.startsWith("HTTP/1.1 200 OK\r\n"), head.constData());
            QVERIFY(head.contains("Content-Type: text/html\r\n"));
            QVERIFY(head.endsWith("\r\n\r\n<html>stranica</html>"));
        }
        QCOMPARE(curl({"-X", "DELETE", url("/x")}), QByteArray("<html>stranica</html>"));
        // Still the single POST from above, so none of the page requests also reached the handler.
        QCOMPARE(handler->requests.size(), 1);

        // A page that cannot be read is an empty 200 answer.
        server->setResponseFile(dir.filePath("missing.html"));
        const QByteArray empty = curl({"-i", url("/")});
        QVERIFY2(empty.startsWith("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n"), empty.constData());
    }

    void shippedPageIsServed()
    {
        server->setResponseFile(TestEnv::sourceFile("RES/fiscal.html"));
        QFile page(server->responseFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(curl({url("/")}), page.readAll());
    }

    void registration()
    {
        LogCapture log;
        QSignalSpy changed(server, &HttpServer::responseFileChanged);
        // Setting the value it already has must not emit the change signal.
        server->setResponseFile(server->responseFile());
        QCOMPARE(changed.count(), 0);

        server->wait("/x", "/nobody");
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen objekat /nobody, klase HttpSocket"));

        // A second handler under the same path takes it over.
        RecordingHandler second;
        Object::registerObject("/test-second", &second);
        server->wait("/echo", "/test-second");
        curl({"--data", "x", url("/echo")});
        QCOMPARE(second.requests.size(), 1);
        QCOMPARE(handler->requests.size(), 0);
    }

    // Requests taken apart and put together again across reads.
    void assembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        // Without a mark the test does not wait between pieces, and two writes could then arrive
        // as one read, which would leave the split untested.
        QTest::addColumn<QStringList>("marks"); // log line awaited after each piece but the last
        QTest::addColumn<QList<QByteArray>>("bodies"); // bodies handed to the handler

        const QByteArray post = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n";
        // Ten bytes are announced: three come with the header and seven in the next read, and the
        // handler must see them joined as one body.
        QTest::newRow("body in segments")
            << QList<QByteArray>{post + "abc", "defghij"}
            << QStringList{"Header zavrsen, ocekuje se"}
            << QList<QByteArray>{"abcdefghij"};
        // The cut falls inside the word `Host`, so the first part must be kept and joined. A
        // request without a body still reaches the handler, with an empty one.
        QTest::newRow("header in two segments, no body")
            << QList<QByteArray>{"GET /echo HTTP/1.1\r\nHo", "st: x\r\n\r\n"}
            << QStringList{"header nije zavrsen u ovom paketu"}
            << QList<QByteArray>{""};
        // The length is already known after the first read, but the body begins only after the
        // blank line in the second.
        QTest::newRow("length before the blank line's read")
            << QList<QByteArray>{"POST /echo HTTP/1.1\r\nContent-Length: 3\r\n", "\r\nabc"}
            << QStringList{"header nije zavrsen u ovom paketu"}
            << QList<QByteArray>{"abc"};
        // Lengths of 2 and 3 divide one read into two requests. The second also shows that the
        // header name may be in any case and that blanks around the number are ignored.
        QTest::newRow("two requests back to back")
            << QList<QByteArray>{"POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nabPOST /echo HTTP/1.1\r\ncontent-LENGTH:  3 \r\n\r\ncde"}
            << QStringList{}
            << QList<QByteArray>{"ab", "cde"};
        // With no length given there is nothing to mark the end of the body, so the second GET is
        // handed over as the body of the first: one request, not two.
        QTest::newRow("no length takes what follows")
            << QList<QByteArray>{"GET /echo HTTP/1.1\r\n\r\nGET /echo HTTP/1.1\r\n\r\n"}
            << QStringList{}
            << QList<QByteArray>{"GET /echo HTTP/1.1\r\n\r\n"};
        // An explicit zero differs from a missing length: the body ends at once, and the bytes
        // that follow are read as a request of their own.
        QTest::newRow("length zero ends the body")
            << QList<QByteArray>{"GET /echo HTTP/1.1\r\nContent-Length: 0\r\n\r\nPOST /echo HTTP/1.1\r\nContent-Length: 1\r\n\r\nz"}
            << QStringList{}
            << QList<QByteArray>{"", "z"};
        // The handler gets nothing for the first request, yet reading goes on with the next one on
        // the same connection.
        QTest::newRow("negative length is dropped")
            << QList<QByteArray>{"POST /echo HTTP/1.1\r\nContent-Length: -5\r\n\r\nPOST /echo HTTP/1.1\r\nContent-Length: 1\r\n\r\nq"}
            << QStringList{}
            << QList<QByteArray>{"q"};
        // Only `\r\n\r\n` closes a header, so this input stays incomplete and the handler is not
        // called.
        QTest::newRow("bare line feeds never end a header")
            << QList<QByteArray>{"GET /echo HTTP/1.1\nHost: x\n\n"}
            << QStringList{}
            << QList<QByteArray>{};
    }

    void assembly()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, marks);
        QFETCH(QList<QByteArray>, bodies);
        // An answer would also close the connection, and later requests on it would be lost.
        handler->answer = false;
        LogCapture log;
        // Deletes the client socket on each way out, including the early return of a failed check.
        QObject owner;
        QTcpSocket *c = client(&owner);
        QVERIFY(c);
        for (int i = 0; i < pieces.size(); ++i) {
            if (i < marks.size())
                QVERIFY2(sendPiece(c, pieces.at(i), log, marks.at(i)), qPrintable(log.dump()));
            else
                c->write(pieces.at(i));
        }
        c->flush();
        // The log shows when the last piece has been read.
        QTRY_VERIFY(log.contains(QtWarningMsg, "header nije zavrsen u ovom paketu") || handler->requests.size() >= bodies.size());
        QTRY_COMPARE(handler->requests.size(), bodies.size());
        for (int i = 0; i < bodies.size(); ++i) {
            // Bodies are compared by position, so requests on one connection must also be handed
            // over in the order they were sent.
            QCOMPARE(handler->requests.at(i).body, bodies.at(i));
            QCOMPARE(handler->requests.at(i).header.last(), QString("\r\n"));
        }
    }

    void interleavedClientsKeepTheirRequests()
    {
        handler->answer = false;
        LogCapture log;
        QObject owner;
        QTcpSocket *a = client(&owner);
        QTcpSocket *b = client(&owner);
        QVERIFY(a && b);
        // The first client stops after 3 of its 6 bytes while the second sends a complete request.
        // The unfinished one must be kept per connection, or the bodies would mix; it is therefore
        // delivered second, as `aaaAAA`.
        QVERIFY(sendPiece(a, "POST /echo HTTP/1.1\r\nContent-Length: 6\r\n\r\naaa", log, "Header zavrsen, ocekuje se"));
        QVERIFY(sendPiece(b, "POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nbb", log, " Request: "));
        a->write("AAA");
        QTRY_COMPARE(handler->requests.size(), 2);
        QCOMPARE(handler->requests.at(0).body, QByteArray("bb"));
        QCOMPARE(handler->requests.at(1).body, QByteArray("aaaAAA"));
    }

    void oversizedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        // The filler alone is as long as the limit, so the request line and the header name push
        // the whole over it.
        QTest::newRow("header") << "GET /echo HTTP/1.1\r\nX: " + QByteArray(HttpServer::maxHeaderSize, 'x') + "\r\n\r\n"
                                << QByteArray("HTTP/1.1 431 ");
        // One byte above the limit is announced but just three are sent, so the refusal has to
        // come from the announced length, not from counting what arrives.
        QTest::newRow("body") << "POST /echo HTTP/1.1\r\nContent-Length: " + QByteArray::number(HttpServer::maxBodySize + 1) + "\r\n\r\nabc"
                              << QByteArray("HTTP/1.1 413 ");
        // A lone blank line ends the header before there was a request line to read.
        QTest::newRow("no request line") << QByteArray("\r\n") << QByteArray("HTTP/1.1 400 ");
    }

    void oversizedRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        LogCapture log;
        QObject owner;
        QTcpSocket *c = client(&owner);
        QVERIFY(c);
        c->write(request);
        // A refusal also closes the connection, and that is what this waits for.
        QTRY_COMPARE(c->state(), QAbstractSocket::UnconnectedState);
        // `HTTP/1.1 ` takes 9 characters, so the three from position 9 are the status: 431, 413 or
        // 400.
        QVERIFY(log.contains(QtWarningMsg, "Zahtjev odbijen: " + QString::fromLatin1(status.mid(9, 3))));
        // Bytes still in flight when the server closes may cost the client
        // the answer; what it does get is the refusal.
        const QByteArray got = c->readAll();
        QVERIFY2(got.isEmpty() || got.startsWith(status), got.left(40).constData());
        QCOMPARE(handler->requests.size(), 0);
    }

    // python's http.client on two keep-alive connections taking turns.
    void pythonKeepAliveClients()
    {
        // Without this the handler would close after each answer and the connections could not be
        // used again.
        handler->keepAlive = true;
        QProcess py;
        // The script gets the port and the body limit as arguments, so it follows the server's
        // constant instead of holding a copy.
        py.start(TestEnv::python(), {TestEnv::sourceFile("tests/network/http_client.py"),
                                     QString::number(server->getPort()), QString::number(HttpServer::maxBodySize)});
        QVERIFY2(py.waitForStarted(10000), qPrintable("Reference not reached: python cannot be started: " + py.errorString()));
        QVERIFY(QTest::qWaitFor([&py] { return py.state() == QProcess::NotRunning; }, 20000));
        const QString out = QString::fromUtf8(py.readAllStandardOutput());
        QCOMPARE(out, QString("ok 10\nstatus 413\n"));
        // Ten requests are answered and the one refused with 413 is missing here, as it must not
        // reach the handler.
        QCOMPARE(handler->requests.size(), 10);
        // A socket kept for each request would exceed this bound, so it shows that connections are
        // reused and finished ones are let go.
        QCOMPARE(server->socketCount() <= 3, true);
    }

    void writeResponseAnswersTheLatestRequest()
    {
        handler->answer = false;
        QObject owner;
        QTcpSocket *c = client(&owner);
        QVERIFY(c);
        // The handler stays silent, so the connection is left open for the server to answer by
        // itself.
        c->write("GET /echo HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        QTRY_COMPARE(handler->requests.size(), 1);
        // Status line and length are added by the server, 2 for the body `{}`; the caller supplies
        // only the content type. The connection is closed afterwards, which the wait below relies
        // on.
        server->writeResponse("{}", {{"Content-Type", "application/json"}});
        QTRY_COMPARE(c->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(c->readAll(), QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: application/json\r\n\r\n{}"));
    }
};

QTEST_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
