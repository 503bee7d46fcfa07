// The access client against a centre on loopback (clone, notifications,
// pushes answered by the centre, queued commands with their time-out, a
// dropped connection), and its reading of single messages.
#include "Access.h"
#include "AccessCenter.h"
#include "AccessClient.h"
#include "AccessFixture.h"
#include "Command.h"
#include "Document.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "PresenceModel.h"
#include "Subject.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "WebSocket.h"
#include "WebSocketServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

QByteArray bytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

// A ticket printer as the client sees one: found by its class name,
// printing by name.
class FakePrinter : public Object
{
    Q_OBJECT
public:
    FakePrinter() { setInterface(QStringLiteral("TicketPrinter"), this); }
    QList<QJsonObject> tickets;
    QStringList types;
public slots:
    void printTicket(QJsonObject row, QString type)
    {
        tickets.append(row);
        types.append(type);
    }
};

} // namespace

class TestAccessClient : public QObject
{
    Q_OBJECT

private slots:
    void againstCentre_data() { DbFixture::addEngineRows(); }
    void againstCentre()
    {
        ACCESS_FIXTURE(db);
        QVERIFY(db.rule(120, 100));
        AccessCenter *center = db.center();
        center->setToken(QStringLiteral("tajna"));
        center->webSocketServer()->setCompression(true);
        center->webSocketServer()->setPort(0);
        QVERIFY(center->webSocketServer()->getPort() > 0);
        QList<QJsonObject> heard;
        connect(center->webSocketServer(), &WebSocketServer::received, this,
                [&heard](const QByteArray &data) { heard.append(QJsonDocument::fromJson(data).object()); });

        LogCapture log;
        AccessClient client;
        client.setPath(QStringLiteral("/klijent"));
        client.setPort(center->webSocketServer()->getPort());
        client.setToken(QStringLiteral("tajna"));
        client.setUser(7);
        client.setCommandTimeout(400);
        QSignalSpy cloned(&client, &AccessClient::isClonedChanged);
        client.start(2000);
        QVERIFY(cloned.wait(10000));

        // The first message of the client's life is the clone request, number 0.
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().value("command").toString(), QStringLiteral("clone"));
        QCOMPARE(heard.first().value("index").toInt(-1), 0);
        QCOMPARE(heard.first().value("user_id").toInt(), 7);
        QCOMPARE(heard.first().value("version").toInt(-1), 0);
        // The clone reply filled the client's own models with the centre's rows.
        QCOMPARE(client.subjectModel()->rowCount(), SubjectModel::instance()->rowCount());
        QVERIFY(client.subjectModel() != SubjectModel::instance());
        QCOMPARE(client.graphModel()->rowCount(), SubjectGraphModel::instance()->rowCount());
        QCOMPARE(client.statusObject().value("color").toString(), QStringLiteral("green"));

        // A granted entry opens a presence that reaches the client by notification.
        Access *entry = center->accessRequest(json(R"({"subject_id": 100, "enter_area_id": 120})"));
        QVERIFY(entry->isGranted());
        const int documentId = entry->value(QStringLiteral("document_id")).toInt();
        QTRY_VERIFY_WITH_TIMEOUT(client.presenceModel()->rowsById.contains(documentId), 5000);
        auto *copy = static_cast<Document *>(client.presenceModel()->rowsById.value(documentId));
        QCOMPARE(copy->locationId(), 120);

        // The location push moves the centre's document; the client learns it
        // from the notification, in place.
        PresenceModel *centerPresence = center->presenceModel();
        QCOMPARE(centerPresence->occupied(120), 1);
        client.setLocation(121, copy);
        QTRY_COMPARE_WITH_TIMEOUT(copy->locationId(), 121, 5000);
        // The centre counts the subject where it now stands.
        QCOMPARE(centerPresence->occupied(120), 0);
        QCOMPARE(centerPresence->occupied(121), 1);
        QCOMPARE(db.cli(QStringLiteral("SELECT location_id FROM document WHERE id = %1").arg(documentId)),
                 QStringList{"121"});

        // The status push sets the centre's icon and comes back with it.
        client.setActiveIcon(QStringLiteral("zvijezda"));
        QTRY_COMPARE_WITH_TIMEOUT(center->statusObject().value("icon").toString(), QStringLiteral("zvijezda"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(client.statusObject().value("icon").toString(), QStringLiteral("zvijezda"), 5000);

        // Commands are answered, never decided as requests to pass: only the
        // one real entry is stored.
        QCOMPARE(db.cli(QStringLiteral("SELECT COUNT(*) FROM access")), QStringList{"1"});

        // Queued commands: one unanswered (its number differs from the
        // index it carries) fails after the time-out and frees the line.
        QJsonObject lost = json(R"({"command": "push", "index": 501, "token": "tajna"})");
        Command stuck(bytes(lost));
        stuck.command = "500";
        QJsonObject asked = json(R"({"command": "push", "index": 502, "token": "tajna"})");
        Command answered(bytes(asked));
        answered.command = "502";
        client.addCommand(&stuck);
        client.addCommand(&answered);
        QTRY_COMPARE_WITH_TIMEOUT(stuck.state(), Command::Error, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(answered.state(), Command::Finished, 5000);
        QCOMPARE(json(answered.responseData.constData()).value("index").toInt(), 502);
        QVERIFY(!client.currentCommand());

        // A dropped connection empties the mirrored models but keeps the
        // graph and isCloned; the reconnection clones again with the next number.
        const int clonesBefore = heard.size();
        for (QWebSocket *ws : center->webSocketServer()->pool())
            ws->abort();
        QTRY_VERIFY_WITH_TIMEOUT(!client.isConnected(), 5000);
        QCOMPARE(client.subjectModel()->rowCount(), 0);
        QCOMPARE(client.presenceModel()->rowCount(), 0);
        QVERIFY(client.graphModel()->rowCount() > 0);
        QVERIFY(client.isCloned());
        QTRY_VERIFY_WITH_TIMEOUT(client.subjectModel()->rowCount() > 0, 10000);
        QVERIFY(heard.size() > clonesBefore);
        QCOMPARE(heard.last().value("command").toString(), QStringLiteral("clone"));
        QVERIFY(heard.last().value("index").toInt() > 2);
        QCOMPARE(client.presenceModel()->rowCount(), 1);
        QVERIFY(!log.contains("tajna"));
    }

    void unknownPeerIsRefused()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        AccessCenter *center = db.center();
        center->setToken(QStringLiteral("tajna"));
        center->webSocketServer()->setCompression(true);
        center->webSocketServer()->setPort(0);
        LogCapture log;
        AccessClient client;
        client.setPort(center->webSocketServer()->getPort());
        client.setToken(QStringLiteral("kriva"));
        QSignalSpy connected(&client, &AccessClient::isConnectedChanged);
        client.start(2000);
        QVERIFY(connected.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QtCriticalMsg, "klijent nije ovlascen"), 5000);
        QVERIFY(!client.isCloned());
    }

    void readingMessages()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // Without a centre the client's models are the process-wide ones.
        delete SubjectModel::existing();
        delete ItemModel::existing();
        delete SubjectGraphModel::existing();
        AccessClient client;
        QCOMPARE(SubjectModel::instance(), client.subjectModel());
        QCOMPARE(SubjectGraphModel::instance(), client.graphModel());
        QCOMPARE(client.subjectModel()->rowCount(), 0);   // never loaded from the table
        client.presenceModel()->setProperty("editLocations", QStringLiteral("Z1,Z2"));

        QSignalSpy displays(&client, &AccessClient::displayUpdated);
        QSignalSpy connected(&client, &AccessClient::isConnectedChanged);
        QSignalSpy arrived(&client, &AccessClient::subjectArrived);
        client.read(R"({"command": "clone", "status": {"text": "radi"},
            "subject": [{"id": 1, "name": "Zona 1", "code": "Z1"}, {"id": 2, "name": "Zona 2", "code": "Z2"},
                        {"id": 3, "name": "Van", "code": "X9"}, {"id": 4, "name": "Vozac"}, {"id": 5, "name": "Auto", "code": "PG123"}],
            "presence": [{"id": 40, "status": "open", "location_id": 3, "number": 9, "customer_id": 4, "driver_id": 4, "vehicle_id": 5}],
            "display": [{"code": "D1", "text": "a"}, {"code": "D2", "text": "b"}]})");
        QVERIFY(client.isCloned());
        QCOMPARE(client.subjectModel()->rowCount(), 5);
        QCOMPARE(client.presenceModel()->rowCount(), 1);
        QCOMPARE(displays.size(), 2);
        QCOMPARE(displays.at(1).at(0).toJsonObject().value("code").toString(), QStringLiteral("D2"));
        QCOMPARE(connected.size(), 1);
        QCOMPARE(client.statusObject(), json(R"({"text": "radi"})"));

        // Subjects: a known id is updated in place, an unknown one created.
        Subject *zone = static_cast<Subject *>(client.subjectModel()->rowsById.value(1));
        client.read(R"({"command": "notify", "subject": [{"id": 1, "name": "Zona jedan", "code": "Z1"}, {"id": 6, "name": "Novi"}]})");
        QCOMPARE(client.subjectModel()->rowsById.value(1), zone);
        QCOMPARE(zone->name(), QStringLiteral("Zona jedan"));
        QCOMPARE(client.subjectModel()->rowCount(), 6);

        // Presence moves: only a move from outside the area into it announces an arrival.
        struct Move {
            const char *name;
            int from, to;
            bool arrives;
        };
        const QList<Move> moves{{"outside to inside", 3, 1, true},
                                {"inside to inside", 1, 2, false},
                                {"inside to outside", 2, 3, false},
                                {"to a code that is only part of a listed one", 3, 8, false}};
        client.read(R"({"command": "notify", "subject": [{"id": 8, "name": "Zona", "code": "Z"}]})");
        for (const Move &m : moves) {
            auto *document = static_cast<Document *>(client.presenceModel()->rowsById.value(40));
            QCOMPARE(document->locationId(), m.from);
            arrived.clear();
            // A notification carries the whole document.
            QJsonObject moved = json(R"({"id": 40, "status": "open", "number": 9, "customer_id": 4, "driver_id": 4, "vehicle_id": 5})");
            moved.insert("location_id", m.to);
            client.read(bytes(QJsonObject{{"command", "notify"}, {"presence", QJsonArray{moved}}}));
            QVERIFY2(arrived.size() == (m.arrives ? 1 : 0), m.name);
            QCOMPARE(client.presenceModel()->rowsById.value(40), document);
        }
        // A new document inside announces nothing; one not open is created and removed again.
        arrived.clear();
        LogCapture log;
        client.read(R"({"command": "notify", "presence": [{"id": 41, "status": "open", "location_id": 1},
                                                          {"id": 42, "status": "ok", "location_id": 1}]})");
        QCOMPARE(arrived.size(), 0);
        QVERIFY(client.presenceModel()->rowsById.contains(41));
        QVERIFY(!client.presenceModel()->rowsById.contains(42));
        QVERIFY(log.contains(QtInfoMsg, "Kreiran dokument"));
        QVERIFY(log.contains("Uklonjen dokument"));

        // Replies: without a command, to another command, and a text that is no JSON.
        client.read(R"({"index": 3})");
        QVERIFY(log.contains(QtWarningMsg, "stigao odgovor bez komande"));
        Command waiting(QByteArray("{}"));
        waiting.command = "4";
        client.addCommand(&waiting);
        client.takeNextCommand();
        client.read(R"({"index": 3})");
        QVERIFY(log.contains(QtWarningMsg, "Stigao Odgovor na pogresnu komandu"));
        QCOMPARE(client.currentCommand(), &waiting);
        client.read("nije json");
        QVERIFY(log.contains(QtCriticalMsg, "neobradjena situacija"));

        // Tickets: no printer, a path that is no printer, an unknown document, a good one.
        client.printDocument(40);
        QVERIFY(log.contains(QtCriticalMsg, "Stampac nije postavljen"));
        client.setPrinter(QStringLiteral("/nema"));
        QCOMPARE(client.printer(), QString());
        FakePrinter printer;
        Object::registerObject(QStringLiteral("/stampac"), &printer);
        client.setPrinter(QStringLiteral("/stampac"));
        QCOMPARE(client.printer(), QStringLiteral("/stampac"));
        client.printDocument(99);
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen dokument"));
        client.printDocument(40);
        QCOMPARE(printer.tickets.size(), 1);
        QCOMPARE(printer.types.first(), QStringLiteral("default"));
        const QJsonObject ticket = printer.tickets.first();
        QCOMPARE(ticket.value("number").toInt(), 9);
        QCOMPARE(ticket.value("customer").toString(), QStringLiteral("Vozac"));
        QCOMPARE(ticket.value("id").toInt(), 40);
        QVERIFY(ticket.contains("issue_date"));
        // Driver by name, vehicle by its plate; no trailer.
        QCOMPARE(ticket.value("driver").toString(), QStringLiteral("Vozac"));
        QCOMPARE(ticket.value("vehicle").toString(), QStringLiteral("PG123"));
        QCOMPARE(ticket.value("trailer").toString(), QString());

        // A pending ticket prints when its document is created.
        client.setPendingPrintId(43);
        client.read(R"({"command": "notify", "presence": [{"id": 43, "status": "open", "location_id": 1}]})");
        QCOMPARE(printer.tickets.size(), 2);
        QCOMPARE(client.pendingPrintId(), 0);

        // Pushes take numbers while the socket is closed.
        const qint64 before = client.messageIndex();
        client.setActiveIcon(QStringLiteral("kuca"));
        QCOMPARE(client.messageIndex(), before + 1);
        QCOMPARE(client.statusObject().value("icon").toString(), QStringLiteral("kuca"));
        QCOMPARE(client.statusObject().value("text").toString(), QStringLiteral("radi"));

        // Clearing keeps the graph and isCloned.
        client.clearModel();
        QCOMPARE(client.subjectModel()->rowCount(), 0);
        QCOMPARE(client.presenceModel()->rowCount(), 0);
        QVERIFY(client.isCloned());
    }
};

QTEST_MAIN(TestAccessClient)
#include "tst_accessclient.moc"
