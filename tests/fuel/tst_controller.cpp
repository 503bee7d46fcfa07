// The communication controller: its configuration file (read with
// defaults, a broken one refused with its path and reason and left as it
// is), the poll cycle and time-out, the frame dispatch by destination and
// source, and the indicator masks.
#include "FixedClock.h"
#include "FuelDisplay.h"
#include "FuelNozzle.h"
#include "FuelRig.h"
#include "FuelSetup.h"
#include "LogCapture.h"
#include "T_Loger.h"

#include <QFile>
#include <QtTest>

using namespace FuelSetup;

// Runs the communication controller through FuelRig, which couples it to imitated loggers, and
// checks what it does with its file, its ticks and its frames. Each test starts its own rig with a
// configuration, then drives it through cycles, single ticks or a direct read of a frame. Results
// are read from the shared list T_Loger::loggers and from the controller's polled, answered and
// lastPolled masks. A logger moves from Due through Sent to Finished, and the tests set or check
// that state to tell whether a request went out and whether a frame was accepted.
class TestController : public QObject
{
    Q_OBJECT

private slots:
    // The first row expects the path inside the message; the second expects only the reason, and
    // the test body checks the file name for both.
    void brokenConfigurationIsRefusedAndKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << QByteArray("{\"logger\": [") << "Neispravna konfiguracija ./data/petrol/config.json: ";
        QTest::newRow("an array") << QByteArray("[1, 2]") << "ocekivan JSON objekat";
    }

    void brokenConfigurationIsRefusedAndKept()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        // The broken text has to be on disk before restart, so that the new controller meets it
        // while reading its configuration.
        QVERIFY(writeConfigText(text));
        LogCapture log;
        log.setQuiet(true);
        rig.restart();
        QVERIFY2(rig.controller->lastError().contains(reason), qPrintable(rig.controller->lastError()));
        QVERIFY(rig.controller->lastError().contains("config.json"));
        QVERIFY(log.contains(QtCriticalMsg, "config.json"));
        QVERIFY(T_Loger::loggers.isEmpty());
        // With an empty logger list the ticks have nobody to ask; they are run to show that
        // polling neither fails nor touches the refused file.
        rig.cycles(2);
        QFile file("data/petrol/config.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so even rewriting the same content in another layout
        // would fail.
        QCOMPARE(file.readAll(), text);
    }

    void configurationValues()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        // Tank 1 is listed twice, with item 1 and then item 3, to see which row a nozzle of that
        // tank takes its item from.
        const QJsonArray tankTable{QJsonObject{{"id", 1}, {"item", 1}}, QJsonObject{{"id", 1}, {"item", 3}}};
        // This logger has one display with one nozzle, and of that nozzle only the address is
        // given; every other value must come from the defaults.
        QJsonObject bare{{"display", QJsonArray{QJsonObject{{"noozle", QJsonArray{QJsonObject{{"address", 3}}}}}}}};
        LogCapture log;
        log.setQuiet(true);
        QVERIFY(rig.start({{"tank", tankTable},
                           {"logger", QJsonArray{logger(7, 0x123, "A", {nozzle(1, 12, 1, 1), nozzle(2, 0, 2.5, 1),
                                                                         nozzle(3, 0, 1, 1)}),
                                                 bare}}}));
        QCOMPARE(T_Loger::loggers.size(), 2);
        const T_Loger *first = rig.logger(0);
        QCOMPARE(first->id, 7);
        // The address is kept in 8 bits: 0x123 is 291, and 291 - 256 leaves 35, which is 0x23.
        QCOMPARE(int(first->address), 0x23);
        QCOMPARE(first->state, int(T_Loger::Due));
        // Address 12 lies past the nozzle table: refused; a repeated
        // address takes the slot, the earlier nozzle stays on its display.
        QVERIFY2(log.contains(QtWarningMsg, "Adresa pistolja van opsega"), qPrintable(log.dump()));
        // Of three configured nozzles the one at 12 is dropped. The two at address 0 both stay on
        // the display, though the table slot can point to only one of them.
        QCOMPARE(first->displays.at(0)->nozzles.size(), 2);
        QCOMPARE(first->nozzles[0]->id, 3);
        QCOMPARE(first->nozzles[0]->name, QString("A P0"));
        // The later row of a repeated tank wins.
        QCOMPARE(first->nozzles[0]->itemId, 3);
        // A logger without values: everything 0 or empty; no factor is noted.
        const T_Loger *second = rig.logger(1);
        QCOMPARE(second->name, QString());
        QCOMPARE(second->bufferSize, 0);
        QCOMPARE(second->nozzles[3]->factor, 0.0);
        QCOMPARE(second->nozzles[3]->itemId, 0);
        // The index is the logger's place in the list, counted from 0.
        QCOMPARE(second->displays.at(0)->loggerIndex, 1);
        QVERIFY(log.contains(QtWarningMsg, "Faktor pistolja nije podesen"));
    }

    void pollCycleAndTimeOut()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        FixedClock clock;
        LoggerImitator second(0x21), third(0x31);
        QVERIFY(rig.start({{"tank", tanks()},
                           {"logger", QJsonArray{logger(1, 0x11, "A", {}), logger(2, 0x21, "B", {}),
                                                 logger(3, 0x31, "C", {})}}}));
        for (LoggerImitator *imitator : {&second, &third}) {
            QObject::connect(rig.controller.get(), &KomKon::sent, imitator, &LoggerImitator::receive);
            // A queued connection delivers the reply from the event loop, not inside the emission
            // of sent, so read never runs in the middle of the tick that sent the request.
            QObject::connect(imitator, &LoggerImitator::reply, rig.controller.get(), &KomKon::read,
                             Qt::QueuedConnection);
        }
        // Three loggers that answer: each is asked every seventh tick.
        QList<int> askedAt;
        // A rise of the request counter during a tick marks that tick. Fifteen ticks, 0 to 14, are
        // just enough to see three requests seven ticks apart.
        for (int tick = 0; tick < 15; ++tick) {
            const int before = rig.imitator.requests;
            rig.tick();
            if (rig.imitator.requests > before)
                askedAt << tick;
        }
        QCOMPARE(askedAt, (QList<int>{0, 7, 14}));
        // The bit number is the high half of the address: 0x11, 0x21 and 0x31 give bits 1, 2 and
        // 3, so 0x02 + 0x04 + 0x08 = 0x0E.
        QCOMPARE(int(rig.controller->polled), 0x0E);
        QCOMPARE(int(rig.controller->answered), 0x0E);

        // A silent logger holds the cycle until its time-out and is not
        // asked again meanwhile; then the next one is served.
        second.silent = true;
        const int secondBefore = second.requests;
        // The guard ends the wait after 20 ticks, more than two full cycles, so a controller that
        // stops asking fails the next check instead of hanging the test.
        for (int guard = 0; second.requests == secondBefore && guard < 20; ++guard)
            rig.tick();
        QCOMPARE(second.requests, secondBefore + 1);
        const int firstAsked = rig.imitator.requests;
        const int thirdAsked = third.requests;
        // The clock stands still during these ticks, so however many of them pass, the time-out
        // cannot expire.
        for (int i = 0; i < 5; ++i)
            rig.tick();
        QCOMPARE(second.requests, secondBefore + 1);
        QCOMPARE(rig.imitator.requests, firstAsked);
        QCOMPARE(third.requests, thirdAsked);
        QCOMPARE(rig.logger(1)->state, int(T_Loger::Sent));
        // Bit 2 belongs to the logger at 0x21; it must be clear while the request to it is
        // unanswered.
        QCOMPARE(int(rig.controller->answered) & 0x04, 0);
        // The clock moves by exactly the time-out, so the limit itself must already count as
        // expired.
        clock.advance(T_Loger::replyTimeoutMs);
        rig.tick();
        QCOMPARE(rig.logger(1)->state, int(T_Loger::Finished));
        rig.tick();
        rig.tick();
        QCOMPARE(third.requests, thirdAsked + 1);
    }

    void dispatch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");   // by the logger at 0x11
        QTest::addColumn<QString>("message");

        const quint8 flags[4] = {};
        const QByteArray records = LoggerImitator::stateRecord(16, 0, 0, flags);
        QByteArray bad = LoggerImitator::frame(0x00, 0x11, 1, records);
        // One bit is flipped after the frame was built, so the check it carries no longer fits its
        // bytes.
        bad[6] = char(bad.at(6) ^ 0x40);
        QTest::newRow("to the controller") << LoggerImitator::frame(0x00, 0x11, 1, records) << true << "";
        QTest::newRow("broadcast") << LoggerImitator::frame(0xFF, 0x11, 1, records) << true << "";
        QTest::newRow("to someone else") << LoggerImitator::frame(0x05, 0x11, 1, records) << false
                                         << "Nije meni poslato";
        // The message gives the address in decimal: 0x33 is 51.
        QTest::newRow("from an unknown logger") << LoggerImitator::frame(0x00, 0x33, 1, records) << false
                                                << "Nije definisan loger sa adresom 51";
        QTest::newRow("bad check") << bad << false << "CRC: ";
        QTest::newRow("length 0") << QByteArray::fromHex("d50000110100") << false << "Neispravna duzina okvira";
    }

    void dispatch()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        QFETCH(QString, message);
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        // Two loggers at one address: the first in the list gets the frames.
        QVERIFY(rig.start({{"tank", tanks()},
                           {"logger", QJsonArray{logger(1, 0x11, "A", {}), logger(2, 0x11, "B", {})}}}));
        // Both loggers are put in Sent by hand, so that Finished afterwards can only come from the
        // frame.
        rig.logger(0)->state = T_Loger::Sent;
        rig.logger(1)->state = T_Loger::Sent;
        // The state record carries size 16; starting from 99 makes a decoded record
        // distinguishable from an untouched field.
        rig.logger(0)->bufferSize = 99;
        LogCapture log;
        log.setQuiet(true);
        rig.controller->read(bytes);
        QCOMPARE(rig.logger(0)->state == T_Loger::Finished, decoded);
        QCOMPARE(rig.logger(0)->bufferSize == 16, decoded);
        // The second logger must stay in Sent in every row, even when the frame is accepted,
        // because only the first match gets it.
        QCOMPARE(rig.logger(1)->state, int(T_Loger::Sent));
        if (!message.isEmpty())
            QVERIFY2(log.contains(message), qPrintable(log.dump()));
    }

    // Addresses 0x10 and 0x1F share the high half 1 and therefore one indicator, bit 1. For 0x80
    // the bit number would be 8, which lies outside the eight indicators, so its mask is 0.
    void indicatorMasks()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start({{"logger", QJsonArray{logger(1, 0x10, "A", {}), logger(2, 0x1F, "B", {}),
                                                 logger(3, 0x80, "C", {})}}}));
        for (T_Loger *logger : T_Loger::loggers) {
            logger->state = T_Loger::Due;
            // poll is called directly, without a tick, so lastPolled can be checked after each
            // single logger.
            logger->poll();
            if (logger->address == 0x80) {
                QCOMPARE(int(rig.controller->lastPolled), 0);
            } else {
                QCOMPARE(int(rig.controller->lastPolled), 0x02);
            }
        }
        // polled collects the bits of all three: 0x02, the same 0x02 again, and nothing for 0x80.
        QCOMPARE(int(rig.controller->polled), 0x02);
        QCOMPARE(int(rig.controller->answered), 0);
    }
};

QTEST_MAIN(TestController)
#include "tst_controller.moc"
