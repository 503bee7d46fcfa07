// The data logger on a database: a dispensing taken from the imitated
// logger becomes one stored, listed order, and the read position that
// leaves it behind is stored with it; a table of reply frames against what
// they change; and an order that cannot be stored is asked for again
// instead of being lost or listed.
#include "Baza.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FuelDisplay.h"
#include "FuelNozzle.h"
#include "FuelRig.h"
#include "FuelSetup.h"
#include "LogCapture.h"
#include "T_Loger.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Feeds a T_Loger in two ways: through the whole rig, where the imitator keeps dispensings and the
// controller's cycles fetch them, or through deliver, which hands it one hand-made frame. A state
// record gives the buffer size and the logger's write and read positions; a dispensing becomes an
// order only if it is the unread record at the read position. The position then moves on and is
// stored, which keeps a record from being taken twice. An order that fails to store must leave the
// position alone, so that the same record is asked for again.
const quint8 noFlags[4] = {};

QByteArray state(int size, int write, int read)
{
    return LoggerImitator::stateRecord(size, write, read, noFlags);
}

// The type is 'b' or 'm', which decides how the quantity is scaled. The nozzle is taken as an int
// and narrowed to a byte, so addresses up to 255 can be tried.
QByteArray dispensing(char type, int index, int nozzle, quint32 quantity, quint32 totalizer = 1000000)
{
    return LoggerImitator::dispensingRecord(type, index, quint8(nozzle), quantity, totalizer);
}

// Goes around the controller's dispatch and calls the logger directly, so no poll, queue or event
// loop takes part.
void deliver(T_Loger *logger, const QByteArray &records)
{
    const QByteArray frame = LoggerImitator::frame(0, logger->address, 1, records);
    logger->processFrame(reinterpret_cast<const uchar *>(frame.constData()), frame.size());
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void dispensingBecomesStoredOrder_data() { DbFixture::addEngineRows(); }
    void dispensingBecomesStoredOrder()
    {
        if (DbFixture::engineOfRow() == DbFixture::Mysql)
            REQUIRE_MYSQL();
        FuelRig rig(DbFixture::engineOfRow());
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start(FuelRig::standardConfig()));
        // Cycles over an empty buffer must not produce an order.
        rig.cycles(2);
        QCOMPARE(rig.orderCount(), 0);

        // Nozzle 1, quantity 12345 and totalizer 500000; in hundredths these are the 123.45 and
        // 5000.00 checked below.
        rig.imitator.dispense({1, 12345, 500000});
        rig.cycles(2);
        QCOMPARE(rig.orderCount(), 1);
        Document *order = rig.lastOrder();
        QVERIFY(order->id() > 0);
        QCOMPARE(order->status(), QString("ok"));
        QCOMPARE(order->typeId(), 11);
        QCOMPARE(order->description(), QString("L1 P1 - Kafa"));
        DocumentItem *line = order->documentItemModel()->at(0);
        QCOMPARE(line->value("quantity").toDouble(), 123.45);
        QCOMPARE(line->description(), QString("L1 P1 - Kafa"));

        // The display shows the dispensing and names its order.
        const FuelDisplay *display = rig.logger()->displays.at(0);
        QCOMPARE(display->amount, 123.45);
        QCOMPARE(display->total, 5000.0);
        QVERIFY(display->unitPrice > 0);
        QCOMPARE(display->unitPrice, line->priceWithTax());
        QCOMPARE(display->documentId, order->id());
        QCOMPARE(display->nozzleId, 11);

        // The quantity is compared as a whole number, 123.45 * 1000 = 123450, so both engines give
        // the same text whatever their decimal format.
        const QStringList stored = rig.db.cli(QStringLiteral(
            "SELECT d.type_id, d.status, %1 FROM document d JOIN document_item i ON i.document_id = d.id "
            "WHERE d.id = %2").arg(rig.db.master().whole("i.quantity * 1000")).arg(order->id()));
        QCOMPARE(stored, QStringList{"11|ok|123450"});
        // Record 0 has been taken, so the next one to read is 1.
        QCOMPARE(rig.storedPosition("L1").toDouble(), 1.0);

        // A second dispensing of the same nozzle is a second order; the
        // same record is not taken twice.
        rig.imitator.dispense({1, 200, 500200});
        // More cycles than one record needs, so that a record taken twice would show up as a third
        // order.
        rig.cycles(3);
        QCOMPARE(rig.orderCount(), 2);
        QCOMPARE(rig.lastOrder()->documentItemModel()->at(0)->value("quantity").toDouble(), 2.0);

        // A restarted controller goes on from the stored position.
        rig.restart();
        QCOMPARE(rig.logger()->readPosition(), 2);
        // The write index starts equal to the read position, so nothing counts as unread until the
        // logger has reported its state.
        QCOMPARE(int(rig.logger()->writeIndex), 2);
        rig.cycles(3);
        QCOMPARE(rig.orderCount(), 2);
        QCOMPARE(rig.db.cli("SELECT COUNT(*) FROM document WHERE type_id = 11"), QStringList{"2"});
    }

    void replyFrames_data()
    {
        QTest::addColumn<int>("position");     // the controller's read position before
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("orders");       // made by the frame
        QTest::addColumn<int>("after");        // read position after
        QTest::addColumn<double>("amount");    // of nozzle 1 afterwards
        QTest::addColumn<QString>("message");  // a line that must be written; empty: none

        // Read position 2 and write position 3 leave one unread record. Its quantity is divided by
        // the nozzle's factor, 12345 / 100 = 123.45, and the position goes to 3.
        QTest::newRow("state, then the dispensing")
            << 2 << state(16, 3, 2) + dispensing('b', 2, 1, 12345) << 1 << 3 << 123.45 << "";
        // Here the divisor is a fixed 1000, not the nozzle's factor: 12345 / 1000 = 12.345.
        QTest::newRow("'m' counts thousandths")
            << 2 << state(16, 3, 2) + dispensing('m', 2, 1, 12345) << 1 << 3 << 12.345 << "";
        // The position runs in a ring of 16 slots: 15 + 1 = 16 becomes 0.
        QTest::newRow("last slot wraps to 0")
            << 15 << state(16, 0, 15) + dispensing('b', 15, 1, 100) << 1 << 0 << 1.0 << "";
        // A size of 0 cannot serve as a divisor for the wrap, so the next position is 0 and the
        // order is still made.
        QTest::newRow("buffer size 0: every advance gives 0")
            << 2 << state(0, 3, 2) + dispensing('b', 2, 1, 100) << 1 << 0 << 1.0 << "";
        // Record 1 arrives while 2 is due: the nozzle shows 700 / 100 = 7.00, but no order is made
        // and the position stays.
        QTest::newRow("not the record asked for: quantities only")
            << 2 << state(16, 3, 2) + dispensing('b', 1, 1, 700) << 0 << 2 << 7.0 << "";
        // The index fits, but write and read position are equal, so the record counts as already
        // read.
        QTest::newRow("nothing unread") << 2 << state(16, 2, 2) + dispensing('b', 2, 1, 700) << 0 << 2 << 7.0 << "";
        // The logger reports read position 4 while the controller stands at 2; it follows to 4,
        // and the skip is logged.
        QTest::newRow("logger moved ahead: its position is adopted")
            << 2 << state(16, 5, 4) << 0 << 4 << 0.0 << " PRESKOCENO L2 - 4";
        QTest::newRow("exactly 1000 is not too large")
            << 2 << state(16, 3, 2) + dispensing('b', 2, 1, 100000) << 1 << 3 << 1000.0 << "";
        // 100001 / 100 = 1000.01 is just over the limit; the limit adds only a message and does
        // not hold back the order.
        QTest::newRow("over 1000: noted, order made")
            << 2 << state(16, 3, 2) + dispensing('b', 2, 1, 100001) << 1 << 3 << 1000.01
            << "Prevelik racun za automatsku stampu";
        // The message names the logger by its decimal address, 0x11 = 17.
        QTest::newRow("unconfigured nozzle") << 2 << state(16, 3, 2) + dispensing('b', 2, 3, 100) << 0 << 2 << 0.0
                                             << "Nema pistolja 3 na Logeru 17";
        QTest::newRow("nozzle address past the table")
            << 2 << state(16, 3, 2) + dispensing('b', 2, 12, 100) << 0 << 2 << 0.0 << "Adresa pistolja van opsega";
        QTest::newRow("nozzle address 255") << 2 << state(16, 3, 2) + dispensing('m', 2, 255, 100) << 0 << 2 << 0.0
                                            << "Adresa pistolja van opsega";
        // Dividing by a factor of 0 is impossible, so the record is left unread and can be taken
        // once the factor is set.
        QTest::newRow("factor 0: the record stays unread")
            << 2 << state(16, 3, 2) + dispensing('b', 2, 2, 100) << 0 << 2 << 0.0 << "Faktor pistolja nije podesen";
        // The amount column watches nozzle 1, while this record is for nozzle 2, hence 0.0 in
        // spite of the order.
        QTest::newRow("factor 0 does not stop 'm'")
            << 2 << state(16, 3, 2) + dispensing('m', 2, 2, 100) << 1 << 3 << 0.0 << "";
        // Unlike the factor 0 row, the position moves on here: the record is given up, so it
        // cannot block the ones behind it.
        QTest::newRow("fuel not an item: consumed without an order")
            << 2 << state(16, 3, 2) + dispensing('b', 2, 4, 100) << 0 << 3 << 0.0 << " Nije pronadjeno gorivo ";
        // Each record begins with its own length, that byte included: 3 + 2 + 2 = 7 bytes. The
        // last type, 'z', has code 122 and is unknown.
        QTest::newRow("notices are only logged")
            << 2 << QByteArray("\x03r\x05\x02t\x02z", 7) << 0 << 2 << 0.0 << "Nepoznata komanda 122 na Logeru 17";
        // A record of length 0 would never move the reader forward, so the rest of the frame is
        // dropped, here with a dispensing that would otherwise fit. The size 1 is needed because a
        // plain string would end at the zero byte.
        QTest::newRow("zero-length record ends the frame")
            << 2 << state(16, 3, 2) + QByteArray("\x00", 1) + dispensing('b', 2, 1, 100) << 0 << 2 << 0.0
            << "zapis duzine 0";
    }

    void replyFrames()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, records);
        QFETCH(int, orders);
        QFETCH(int, after);
        QFETCH(double, amount);
        QFETCH(QString, message);

        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start(FuelRig::standardConfig()));
        T_Loger *logger = rig.logger();
        // Position and write index are set to the same value, so the logger starts with nothing
        // unread and only the frame can change that. Rows that end at 2 also expect 2 in the
        // database.
        logger->rxIndex.setValue(position);
        logger->writeIndex = quint8(position);
        LogCapture log;
        log.setQuiet(true);
        deliver(logger, records);
        // Holds for every row: even a frame whose records are refused ends the wait for a reply.
        QCOMPARE(logger->state, int(T_Loger::Finished));
        QCOMPARE(rig.orderCount(), orders);
        QCOMPARE(logger->readPosition(), after);
        QVERIFY2(rig.storedPosition("L1").toDouble() == after, qPrintable(rig.storedPosition("L1")));
        // Where 0.0 is expected only an exact zero passes, because the tolerance of QCOMPARE is
        // relative to the values.
        QCOMPARE(logger->nozzles[1]->amount, amount);
        if (!message.isEmpty())
            QVERIFY2(log.contains(message), qPrintable(log.dump()));
        if (orders) {
            const DocumentItem *line = rig.lastOrder()->documentItemModel()->at(0);
            QCOMPARE(line->value("item_id").toInt(), 1);
        }
    }

    void stateFlagsOfConfiguredSlots()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        using namespace FuelSetup;
        QVERIFY(rig.start({{"tank", tanks()},
                           {"logger", QJsonArray{logger(1, 0x11, "L1", {nozzle(1, 0, 1, 1), nozzle(2, 5, 1, 1)})}}}));
        T_Loger *logger = rig.logger();
        // Slot 0: bit 0 of A0 and bits 0/1 of B0; slot 5: bit 2 of A1 and bits 2/3 of B1.
        const quint8 flags[4] = {0x01, 0x04, 0x02, 0x04};
        // 0x02 in B0 has bit 0 clear and bit 1 set, so slot 0 gets flagB0 false and flagB1 true;
        // 0x04 in B1 has bit 2 set and bit 3 clear, so slot 5 gets the reverse. Exchanged bits
        // would fail on both slots.
        deliver(logger, LoggerImitator::stateRecord(16, 0, 0, flags));
        QCOMPARE(logger->nozzles[0]->flagA, true);
        QCOMPARE(logger->nozzles[0]->flagB0, false);
        QCOMPARE(logger->nozzles[0]->flagB1, true);
        QCOMPARE(logger->nozzles[5]->flagA, true);
        QCOMPARE(logger->nozzles[5]->flagB0, true);
        QCOMPARE(logger->nozzles[5]->flagB1, false);
    }

    void unstoredOrderIsAskedForAgain()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start(FuelRig::standardConfig()));
        rig.cycles(1);
        QSqlQuery sql(Baza::instance()->database());
        // The trigger makes SQLite abort each insert into document, which imitates a failing store
        // while the rest of the database keeps working.
        QVERIFY2(sql.exec("CREATE TRIGGER no_orders BEFORE INSERT ON document "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
                 qPrintable(sql.lastError().text()));
        rig.imitator.dispense({1, 4200, 900000});
        {
            LogCapture log;
            log.setQuiet(true);
            // Several cycles, so that the logger asks for the record again and fails again without
            // leaving anything behind.
            rig.cycles(3);
            QVERIFY2(log.contains(QtCriticalMsg, "Narudzba nije sacuvana"), qPrintable(log.dump()));
        }
        QCOMPARE(rig.orderCount(), 0);
        // The position must stay at 0 both in memory and in the database; had either moved, the
        // dispensing would be skipped now or after a restart.
        QCOMPARE(rig.logger()->readPosition(), 0);
        QCOMPARE(rig.storedPosition("L1").toInt(), 0);
        QCOMPARE(rig.logger()->nozzles[1]->documentId, 0);
        // No item may remain without its document, so a failed order leaves nothing half stored.
        QCOMPARE(rig.db.cli("SELECT COUNT(*) FROM document_item"), QStringList{"0"});

        QVERIFY(sql.exec("DROP TRIGGER no_orders"));
        // No new dispense call is made: the order that appears now comes from the record still
        // waiting at position 0, 4200 / 100 = 42.00.
        rig.cycles(3);
        QCOMPARE(rig.orderCount(), 1);
        QCOMPARE(rig.logger()->readPosition(), 1);
        QCOMPARE(rig.db.cli("SELECT COUNT(*) FROM document WHERE type_id = 11"), QStringList{"1"});
        QCOMPARE(rig.lastOrder()->documentItemModel()->at(0)->value("quantity").toDouble(), 42.0);
    }
};

QTEST_MAIN(TestLogger)
#include "tst_logger.moc"
