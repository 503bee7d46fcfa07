// The checkpoint terminal server against a python terminal over a web
// socket: options on link up, keep-alive, picked options, card codes with
// the Wiegand-26 conversion, decisions and the stored event, pictures.
#include "Access.h"
#include "AccessCenter.h"
#include "AccessFixture.h"
#include "CheckpointServer.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "PythonClient.h"
#include "TerminalLink.h"
#include "WebSocket.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

QJsonObject member(const QString &line, const char *key)
{
    return QJsonDocument::fromJson(line.mid(5).toUtf8()).object().value(key).toObject();
}

} // namespace

class TestTerminalServer : public QObject
{
    Q_OBJECT

private slots:
    void wiegand26_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("code");
        QTest::newRow("odd number of digits") << "ABC" << "02001794";
        QTest::newRow("empty") << "" << "00000001";
        QTest::newRow("four bytes, reversed") << "04A1B2C3" << "01654209";
        QTest::newRow("one digit") << "1" << "02000002";
        QTest::newRow("not hexadecimal") << "ZZ12" << "00000001";
    }

    void wiegand26()
    {
        QFETCH(QString, serial);
        QFETCH(QString, code);
        QCOMPARE(CheckpointServer::wiegand26(serial), code);
    }

    void terminal()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO card (id, subject_id, code, type) VALUES (6, 101, '02001794', 'mifare')"));
        QVERIFY(db.rule(120, 100));
        QVERIFY(db.rule(121, 101));
        db.center();
        CheckpointServer server;
        server.setCheckpointId(130);
        server.setEnterAreaId(121);
        TerminalLink link("/g1-ts");
        server.setPort(link.path());
        QSignalSpy optionChanged(&server, &CheckpointServer::optionChanged);
        QSignalSpy connected(&server, &CheckpointServer::connectedChanged);

        PythonClient terminal(
            "tests/access/terminal.py",
            link.terminal({"recv", "send:{\"buyer-option\": 901, \"code\": \"A100\", \"type\": \"x\"}", "recv", "recv",
                           "send:{\"buyer-option\": 901}", "send:{\"buyer-option\": 0, \"code\": \"ABC\"}", "recv", "recv",
                           "send:{\"code\": \"C3B2A104\"}", "recv", "recv"}));
        const QStringList lines = terminal.lines(8, 20000);
        QVERIFY2(lines.size() >= 8, qPrintable(lines.join("\n") + terminal.errors()));
        QCOMPARE(lines.value(0), QStringLiteral("open"));
        QCOMPARE(lines.value(1), QStringLiteral("recv {\"options\":[{\"id\":900,\"name\":\"Hala\"},{\"id\":901,\"name\":\"Parking\"}]}"));
        QVERIFY(server.connected());
        QCOMPARE(connected.count(), 1);

        // A card of the card model, the picked option carried into the decision.
        QCOMPARE(lines.value(2), QStringLiteral("recv {\"granted\":true}"));
        const QJsonObject first = member(lines.value(3), "access");
        QCOMPARE(first.value("granted").toInt(), 1);
        QCOMPARE(first.value("choice_id").toInt(), 901);
        QCOMPARE(first.value("enter_area_id").toInt(), 120);
        QCOMPARE(first.value("checkpoint_id").toInt(), 130);
        // What the terminal was told is what is stored: the event is not
        // written again after the decision.
        QCOMPARE(db.cli(QStringLiteral("SELECT granted, choice_id, enter_area_id FROM access WHERE id = %1")
                            .arg(first.value("id").toInt())),
                 QStringList{"1|901|120"});

        // The same option again changes nothing; option 0 is no pick, so
        // the checkpoint's own option (900, Hala) holds; the converted code
        // finds Boris's card.
        QCOMPARE(optionChanged.count(), 2);
        QCOMPARE(server.option(), 0);
        QCOMPARE(lines.value(4), QStringLiteral("recv {\"granted\":true}"));
        const QJsonObject second = member(lines.value(5), "access");
        QCOMPARE(second.value("card_code").toString(), QStringLiteral("02001794"));
        QCOMPARE(second.value("card_type").toString(), QStringLiteral("mifare"));
        QCOMPARE(second.value("subject_id").toInt(), 101);
        QCOMPARE(second.value("enter_area_id").toInt(), 121);

        // A code no card has: refused, and told so twice.
        QCOMPARE(lines.value(6), QStringLiteral("recv {\"granted\":false}"));
        QCOMPARE(member(lines.value(7), "access").value("granted").toInt(), 0);
        QCOMPARE(member(lines.value(7), "access").value("card_code").toString(), CheckpointServer::wiegand26("C3B2A104"));
        QCOMPARE(terminal.finish(), 0);
        QTRY_VERIFY(!server.connected());
    }

    void keepAliveAndPictures()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        db.center();
        CheckpointServer server;
        TerminalLink link("/g2-ts");
        server.setPort(link.path());
        LogCapture log;
        PythonClient terminal("tests/access/terminal.py",
                              link.terminal({"send:{\"capture\": {\"name\": \"a.jpg\", \"base64\": \"AAEC\"}}", "recv"}));
        QCOMPARE(terminal.lines(1).value(0), QStringLiteral("open"));
        // No checkpoint yet: no options and no keep-alive on this link.
        QTRY_VERIFY(log.contains(QtCriticalMsg, "IngressModel nije jos ucitan"));
        // Without a synchronisation the picture is reported, not lost silently.
        QTRY_VERIFY(server.lastError().contains("a.jpg"));
        server.pong();
        QCOMPARE(terminal.lines(2).value(1), QStringLiteral("recv {\"pong\":true}"));
        QCOMPARE(terminal.finish(), 0);
        QCOMPARE(CheckpointServer::pongInterval, 30000);

        server.setPort("/nema");
        QVERIFY(log.contains(QtCriticalMsg, "Port object /nema not found"));
    }
};

QTEST_MAIN(TestTerminalServer)
#include "tst_terminalserver.moc"
