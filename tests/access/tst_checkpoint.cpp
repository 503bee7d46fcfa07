// Checkpoints: card requests through the centre, the checkpoint's own JSON
// port against a python terminal, the checkpoint's own grant and deny with
// its lots, and a barrier that cannot be reached.
#include "Access.h"
#include "AccessCenter.h"
#include "AccessFixture.h"
#include "AccessPoint.h"
#include "CardModel.h"
#include "DigitalOutputHEX.h"
#include "AccessModel.h"
#include "Document.h"
#include "FixedClock.h"
#include "JSONSync.h"
#include "LogCapture.h"
#include "PresenceModel.h"
#include "PythonClient.h"
#include "Stock.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "TcpSocket.h"
#include "TerminalLink.h"
#include "WebSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

const QDateTime monday(QDate(2026, 1, 12), QTime(10, 0));

Subject *subject(int id)
{
    return static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id));
}

} // namespace

class TestCheckpoint : public QObject
{
    Q_OBJECT

private slots:
    void cardRequests_data() { DbFixture::addEngineRows(); }
    void cardRequests()
    {
        ACCESS_FIXTURE(db);
        FixedClock clock(monday);
        QVERIFY(db.rule(121, 100));
        db.center();
        AccessPoint gate;
        QSignalSpy options(&gate, &AccessPoint::optionIdChanged);
        gate.setCheckpointId(130);
        QCOMPARE(gate.objectName(), QStringLiteral("Ulaz"));
        // The first option is the default: it names the area entered.
        QCOMPARE(gate.optionId(), 900);
        QCOMPARE(options.count(), 1);
        gate.setEnterAreaId(120);

        QSignalSpy granted(&gate, &AccessPoint::accessGranted);
        QSignalSpy denied(&gate, &AccessPoint::accessDenied);
        Access *event = gate.accessRequest(CardModel::instance()->findCard("A100", "mifare"));
        QVERIFY2(event->isGranted(), qPrintable(event->message()));
        QCOMPARE(granted.count(), 1);
        QCOMPARE(event->checkpointId(), 130);
        QCOMPARE(event->choiceId(), 900);
        QCOMPARE(event->enterAreaId(), 121);
        QCOMPARE(db.cli(QStringLiteral("SELECT card_id, subject_id, checkpoint_id FROM access WHERE id = %1").arg(event->id())),
                 QStringList{"1|100|130"});

        // A card without holder is refused.
        event = gate.accessRequest(CardModel::instance()->findCard("NOHOLDER", "mifare"));
        QVERIFY(!event->isGranted());
        QCOMPARE(denied.count(), 1);
    }

    void jsonPort()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.rule(121, 100));
        db.center();
        AccessPoint gate;
        gate.setCheckpointId(130);
        gate.setLeaveAreaId(131);
        TerminalLink link("/g1-ap");
        gate.jsonPort()->setAgent(link.port());

        PythonClient terminal(
            "tests/access/terminal.py",
            link.terminal({"send:{\"options\": true}", "recv", "recv", "send:{\"option\": 0}", "recv",
                           "send:{\"option\": 901}", "recv",
                           "send:{\"access\": {\"id\": 55, \"card_code\": \"A100\", \"card_type\": \"mifare\", "
                           "\"choice_id\": 900, \"filename\": \"k.jpg\", \"subject_id\": 101}}",
                           "recv", "send:{}", "recv", "send:ne json", "recv"}));
        const QString options = "{\"options\":[{\"id\":900,\"name\":\"Hala\",\"weight\":3},"
                                "{\"id\":901,\"name\":\"Parking\",\"weight\":0}]}";
        const QStringList lines = terminal.lines(9, 20000);
        QCOMPARE(lines.value(0), QStringLiteral("open"));
        QCOMPARE(lines.value(1), "recv " + options);
        QCOMPARE(lines.value(2), "recv " + options);
        QCOMPARE(lines.value(3), QStringLiteral("recv {\"option\":900}"));
        QCOMPARE(lines.value(4), QStringLiteral("recv {\"option\":901}"));
        QCOMPARE(gate.optionId(), 901);

        // The access answer: the terminal's own id and file name, the
        // decision, and the holder the card model knows, not the one sent.
        const QJsonObject access =
            QJsonDocument::fromJson(lines.value(5).mid(5).toUtf8()).object().value("access").toObject();
        QCOMPARE(access.value("id").toInt(), 55);
        QCOMPARE(access.value("filename").toString(), QStringLiteral("k.jpg"));
        QCOMPARE(access.value("subject_id").toInt(), 100);
        QCOMPARE(access.value("enter_area_id").toInt(), 121);
        QCOMPARE(access.value("leave_area_id").toInt(), 131);
        QCOMPARE(access.value("granted").toInt(), 1);
        QCOMPARE(access.value("message").toString(), QStringLiteral("Ana (100) Dozvoljen pristup "));
        QVERIFY(access.value("remote_id").toInt() > 0);
        QCOMPARE(db.cli(QStringLiteral("SELECT subject_id, granted FROM access WHERE id = %1")
                            .arg(access.value("remote_id").toInt())),
                 QStringList{"100|1"});

        QCOMPARE(lines.value(6), QStringLiteral("recv {}"));
        QCOMPARE(lines.value(7), QStringLiteral("recv {}"));
        QCOMPARE(terminal.finish(), 0);

        // With a token, a request without it is refused.
        gate.setToken("tajna");
        PythonClient stranger("tests/access/terminal.py", link.terminal({"send:{\"options\": true}", "recv"}));
        const QStringList refused = stranger.lines(2);
        QVERIFY2(refused.value(1).contains("\"error\""), qPrintable(refused.join('\n')));
        QVERIFY(!refused.value(1).contains("tajna"));
    }

    // The checkpoint's own decision for a known subject.
    void grantAndDeny_data() { DbFixture::addEngineRows(); }
    void grantAndDeny()
    {
        ACCESS_FIXTURE(db);
        FixedClock clock(monday);
        AccessCenter *center = db.center();
        PresenceModel *presence = center->presenceModel();
        Stock parking;
        parking.setCapacity(2);
        Object::registerObject("/parking", &parking);
        Stock street;
        Object::registerObject("/street", &street);

        AccessPoint entry;
        entry.setCheckpointId(131);
        entry.setEnterAreaId(120);
        entry.setRepeatUsage(false);
        entry.setEnterLotId("/parking");
        QSignalSpy granted(&entry, &AccessPoint::accessGranted);
        QSignalSpy denied(&entry, &AccessPoint::accessDenied);

        entry.grant(subject(100));
        QCOMPARE(granted.count(), 1);
        QCOMPARE(parking.occupied(), 1);
        Document *document = presence->customerPresence(100);
        QVERIFY(document);
        QCOMPARE(presence->rowCount(), 1);
        // A granted passage is stored as granted, with its checkpoint.
        QCOMPARE(db.cli(QStringLiteral("SELECT granted, checkpoint_id, enter_area_id, subject_id FROM access "
                                       "WHERE document_id = %1").arg(document->id())),
                 QStringList{"1|131|120|100"});
        QCOMPARE(db.cli(QStringLiteral("SELECT type_id, status FROM document WHERE id = %1").arg(document->id())),
                 QStringList{"7|open"});

        // Again into the same area: refused, but the first row gets its duration.
        clock.advance(30000);
        entry.grant(subject(100));
        QCOMPARE(denied.count(), 1);
        QCOMPARE(document->accessModel()->rowCount(), 1);
        QCOMPARE(db.cli(QStringLiteral("SELECT duration FROM access WHERE document_id = %1").arg(document->id())),
                 QStringList{"30"});
        entry.setRepeatUsage(true);
        entry.grant(subject(100));
        QCOMPARE(granted.count(), 2);
        QCOMPARE(presence->rowCount(), 1);
        QCOMPARE(parking.occupied(), 2);

        // Full: Boris is refused and nothing changes.
        entry.grant(subject(101));
        QCOMPARE(denied.count(), 2);
        QCOMPARE(parking.occupied(), 2);
        QVERIFY(!presence->customerPresence(101) || presence->customerPresence(101)->accessModel()->rowCount() == 0);

        // Both lots are asked first: an empty leave lot leaves the enter lot alone.
        AccessPoint lane;
        lane.setCheckpointId(131);
        lane.setEnterAreaId(121);
        parking.setOccupied(0);
        lane.setEnterLotId("/parking");
        lane.setLeaveLotId("/street");
        QSignalSpy laneDenied(&lane, &AccessPoint::accessDenied);
        lane.grant(subject(103));
        QCOMPARE(laneDenied.count(), 1);
        QCOMPARE(parking.occupied(), 0);

        // A save that fails gives the places back and signals nothing.
        street.setOccupied(1);
        QVERIFY(db.exec("ALTER TABLE access RENAME TO access_away"));
        QSignalSpy laneGranted(&lane, &AccessPoint::accessGranted);
        lane.grant(subject(103));
        QCOMPARE(laneGranted.count(), 0);
        QCOMPARE(parking.occupied(), 0);
        QCOMPARE(street.occupied(), 1);
        QVERIFY(db.exec("ALTER TABLE access_away RENAME TO access"));

        // The exit closes the document, numbers it and drops it from the model.
        AccessPoint exit;
        exit.setCheckpointId(131);
        exit.setLeaveAreaId(120);
        exit.setMaxDuration(60000);
        clock.advance(61000);
        QSignalSpy exitGranted(&exit, &AccessPoint::accessGranted);
        const int id = document->id();
        LogCapture log;
        exit.grant(subject(100));
        QCOMPARE(exitGranted.count(), 1);
        QVERIFY(log.contains(QtWarningMsg, "Prisustvo ograniceno, zapis nije uparen"));
        QVERIFY(!presence->customerPresence(100));
        QCOMPARE(db.cli(QStringLiteral("SELECT status, number > 0 FROM document WHERE id = %1").arg(id)),
                 QStringList{"ok|1"});

        // A new entry afterwards opens a new document.
        entry.grant(subject(100));
        QVERIFY(presence->customerPresence(100));
        QVERIFY(presence->customerPresence(100)->id() != id);

        QSignalSpy deny(&entry, &AccessPoint::accessDenied);
        entry.deny(subject(100));
        QCOMPARE(deny.count(), 1);
    }

    // The barrier's controller cannot be reached: the decision still
    // stands, is stored and signalled, and the next one works too.
    void barrierUnreachable()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FixedClock clock(monday);
        QVERIFY(db.rule(120, 100));
        db.center();
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 deadPort = closed.serverPort();
        closed.close();

        TcpSocket controller;
        controller.setAddress(QStringLiteral("127.0.0.1"));
        controller.setPort(deadPort);
        controller.start();
        DigitalOutputHEX barrier;
        connect(&barrier, &DigitalOutputHEX::sent, &controller, &TcpSocket::write);
        AccessPoint gate;
        gate.setCheckpointId(131);
        gate.setEnterAreaId(120);
        connect(&gate, &AccessPoint::accessGranted, &barrier, &DigitalOutputHEX::pass);
        QSignalSpy sent(&barrier, &DigitalOutputHEX::sent);

        Access *first = gate.accessRequest(CardModel::instance()->findCard("A100", "mifare"));
        QVERIFY(first->isGranted());
        QCOMPARE(sent.count(), 1);
        QVERIFY(controller.socket()->state() != QAbstractSocket::ConnectedState);
        clock.advance(2000);
        Access *second = gate.accessRequest(CardModel::instance()->findCard("B101", "mifare"));
        QVERIFY(!second->isGranted());
        QCOMPARE(db.cli("SELECT count(*) FROM access"), QStringList{"2"});
    }
};

QTEST_MAIN(TestCheckpoint)
#include "tst_checkpoint.moc"
