// QUORION key codes, number and text forms, and the readers of status
// blocks and collected data lines, without the printer.
#include "QuorionReply.h"
#include "QuorionText.h"

#include <QtTest>

namespace {

// A status block of the given length: error 0, state "R", receipt number
// bytes 00 00 01 2C, device number, clock and extended fields as far as
// the length reaches.
QByteArray block(int length)
{
    // The length is passed explicitly because the bytes contain zeros, which would otherwise end
    // the string early. The receipt number sits in bytes 11 to 14, where 01 2C is 300.
    QByteArray b("\x06\x00R\x00\x00\x00\x00\x00\x01\x00\x01\x00\x00\x01\x2c\x00QP", 18);
    // Eleven characters and six zeros fill bytes 18 to 34, which puts the clock at byte 35. Tests
    // below rely on that position.
    b += QByteArray("QM-00012345").append(QByteArray(6, '\0'));
    b += "14.12.2026 10:02|";
    b += "0|301|12|0|0|0|12550|100|200|300|0|0|0|x";
    // left() returns the whole block when the length exceeds it, so block(200) simply means
    // everything.
    return b.left(length);
}

} // namespace

// Checks both directions of the protocol as plain functions: QuorionText builds what is sent,
// QuorionReply reads what comes back. Replies are cut short on purpose, because a reader must take
// the fields that are there and leave the others at their defaults.
class TstQuorionReply : public QObject
{
    Q_OBJECT

private slots:
    // The key strings are computed while the rows are built, so keyCodes() only compares texts and
    // a row can use whichever keyPress() overload it needs.
    void keyCodes_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("item 17") << QuorionText::keyPress(17) << ";49;55";
        QTest::newRow("minus") << QuorionText::keyPress(-3) << ";45;51";
        // The decimal point has code 29, and zeros at the end of the fraction are dropped: 2.5
        // with three places is 50;29;53, and 2.0 is just 50.
        QTest::newRow("quantity 2.5") << QuorionText::keyPress(2.5, 3) << ";50;29;53";
        QTest::newRow("quantity 1.5") << QuorionText::keyPress(1.5, 3) << ";49;29;53";
        QTest::newRow("quantity 2.000") << QuorionText::keyPress(2.0, 3) << ";50";
        QTest::newRow("quantity 3") << QuorionText::keyPress(3.0, 3) << ";51";
        QTest::newRow("price 350") << QuorionText::keyPress(350.0) << ";51;53;48";
        QTest::newRow("half") << QuorionText::keyPress(0.5) << ";48;29;53";
        // 1.15 * 100 is slightly below 115 in binary floating point. Cutting it off would give
        // 114; rounding to two places gives 115.
        QTest::newRow("price cents noise") << QuorionText::keyPress(1.15 * 100, 2) << ";49;49;53";
        QTest::newRow("text") << QuorionText::keyPress(QStringLiteral("1050")) << ";49;48;53;48";
        QTest::newRow("empty text") << QuorionText::keyPress(QString()) << "";
        // This letter lies outside Latin-1 and has no one-byte code, so it becomes key 0.
        QTest::newRow("wide letter") << QuorionText::keyPress(QStringLiteral("ž")) << ";0";
    }

    void keyCodes()
    {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QCOMPARE(keys, expected);
    }

    void amountsPercentsAndTexts()
    {
        QCOMPARE(QuorionText::amount(12.5), QStringLiteral("12,50"));
        // The value rounds to zero and must not keep its minus sign.
        QCOMPARE(QuorionText::amount(-0.001), QStringLiteral("0,00"));
        // Percentages are sent in hundredths, without a decimal separator.
        QCOMPARE(QuorionText::percent(12.5), QStringLiteral("1250"));
        QCOMPARE(QuorionText::percent(10), QStringLiteral("1000"));
        // Separators and quotes cannot shift the fields after the text.
        QCOMPARE(QuorionText::quoted(QStringLiteral("Sok \"Bi\"; 0,5l\n")), QStringLiteral("\"Sok 'Bi', 0,5l \""));
    }

    void statusBlocksByLength()
    {
        // The second byte is the error code, 1F hex being 31. It is enough for one entry, and the
        // later fields keep their defaults.
        const QuorionReply::Status two = QuorionReply::status(QByteArray("\x06\x1f", 2));
        QCOMPARE(two.error, 31);
        QCOMPARE(two.entries.size(), 1);
        QCOMPARE(two.receiptNumber, 0);
        QVERIFY(!two.hasSerial);

        // With the first byte alone there is no error code, which counts as error 0 with no
        // entries.
        const QuorionReply::Status one = QuorionReply::status(QByteArray(1, '\x06'));
        QCOMPARE(one.error, 0);
        QVERIFY(one.entries.isEmpty());

        const QuorionReply::Status shortNumber = QuorionReply::status(block(14));
        QCOMPARE(shortNumber.receiptNumber, 1); // bytes 11 to 13 only: 00 00 01

        // 40 bytes hold the whole serial number but only the first five characters of the clock,
        // so a partly received clock is not reported.
        const QuorionReply::Status serial = QuorionReply::status(block(40));
        QCOMPARE(serial.state, QStringLiteral("R"));
        QCOMPARE(serial.receiptNumber, 300);
        QVERIFY(serial.hasSerial);
        // The zero bytes that fill the field are not part of the serial number.
        QCOMPARE(serial.serial, QStringLiteral("QM-00012345"));
        QVERIFY(!serial.hasClock);
        QVERIFY(!serial.hasExtended);

        const QuorionReply::Status full = QuorionReply::status(block(200));
        QVERIFY(full.hasClock);
        QCOMPARE(full.deviceTime, QDateTime(QDate(2026, 12, 14), QTime(10, 2)));
        QVERIFY(full.hasExtended);
        QCOMPARE(full.extended.size(), 14);
        QCOMPARE(full.extended.at(2), 12);
        QCOMPARE(full.extended.at(6), 12550);
        // The last field is the letter x; it still takes its place in the list, as 0, so the
        // fields keep their positions.
        QCOMPARE(full.extended.at(13), 0); // not a number
        QCOMPARE(full.entries.last().key, 63);
        QCOMPARE(full.entries.last().text, QStringLiteral("Power fail flag"));

        QByteArray big = block(15);
        // With 80 in the highest byte the number is 2147483648, one more than an int can hold, and
        // it is read as 0 instead of turning negative.
        big[11] = char(0x80);
        big[13] = 0;
        big[14] = 0;
        QCOMPARE(QuorionReply::status(big).receiptNumber, 0);

        // 51 bytes end right after the 16 clock characters. Spoiling the first of them, at byte
        // 35, must give an invalid time.
        QByteArray badClock = block(51);
        badClock[35] = 'x';
        QVERIFY(!QuorionReply::status(badClock).deviceTime.isValid());
    }

    void taxRateLines()
    {
        // The sixth byte is the rate number counted from 1. The rate starts at byte 33, low byte
        // first, in hundredths: 34 hex is 52, 08 hex times 256 is 2048, together 2100, so 21.00.
        QByteArray line = QByteArray("PR\x01\x04\x01\x02", 6) + QByteArray(27, ' ') + QByteArray("\x34\x08\x00\n", 4);
        int index = -1;
        double rate = 0;
        QVERIFY(QuorionReply::taxRate(line, &index, &rate));
        QCOMPARE(index, 1);
        QCOMPARE(rate, 21.0);
        // Cut after the low byte, the line leaves 52, read as 0.52.
        QVERIFY(QuorionReply::taxRate(line.left(34), &index, &rate));
        QCOMPARE(rate, 0.52);
        // The rate number alone is accepted with a rate of 0; one byte less and the index itself
        // is gone, so the line is refused.
        QVERIFY(QuorionReply::taxRate(line.left(6), &index, &rate));
        QCOMPARE(rate, 0.0);
        QVERIFY(!QuorionReply::taxRate(line.left(5), &index, &rate));
    }

    void itemRecords_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("group");
        QTest::addColumn<double>("price");
        // The price may have a space in front and uses a decimal comma. Tax group 2 on the line is
        // group 1 in the program.
        QTest::newRow("item") << QByteArray("1;17;\"Sok\";;2;;; 1,20\n") << true << 17 << "Sok" << 1 << 1.2;
        QTest::newRow("national letters") << QByteArray("1;5;\"Čaj\";;1;;;2,00\n") << true << 5 << "Čaj" << 0 << 2.0;
        QTest::newRow("too few fields") << QByteArray("1;17;\"Sok\";;2\n") << false << 0 << "" << 0 << 0.0;
        QTest::newRow("unquoted name") << QByteArray("1;17;Sok;;2;;;1,20\n") << false << 0 << "" << 0 << 0.0;
        QTest::newRow("bad price") << QByteArray("1;17;\"Sok\";;2;;;x\n") << false << 0 << "" << 0 << 0.0;
        QTest::newRow("bad id") << QByteArray("1;x;\"Sok\";;2;;;1,00\n") << false << 0 << "" << 0 << 0.0;
    }

    void itemRecords()
    {
        QFETCH(QByteArray, buffer);
        QuorionReply::Item item;
        const bool valid = QuorionReply::item(buffer, &item);
        QTEST(valid, "valid");
        // A refused record gives no values to compare, so the remaining columns of such a row are
        // only fillers.
        if (!valid)
            return;
        QTEST(item.id, "id");
        QTEST(item.name, "name");
        QTEST(item.taxGroup, "group");
        QTEST(item.price, "price");
    }

    void systemReportTurnover()
    {
        double amount = 0;
        bool found = false;
        // The heading line is passed over and the ninth field of the line starting with 1 is
        // taken, 125,50.
        QVERIFY(QuorionReply::turnover("0;Sistemski\n1;1;1;1;1;0;0;0;125,50;0\n", &amount, &found));
        QCOMPARE(amount, 125.5);
        QVERIFY(!QuorionReply::turnover("1;1;1;1;1;0;0;0\n", &amount, &found));
        // The two results tell different failures apart: here the line was there but had only
        // eight fields. In the next case no such line exists, and found goes back to false.
        QVERIFY(found);
        QVERIFY(!QuorionReply::turnover("0;nothing\n", &amount, &found));
        QVERIFY(!found);
    }

    void errorTexts()
    {
        const auto texts = QuorionReply::errorTexts();
        QCOMPARE(texts.size(), 118);
        QMap<int, QString> byCode;
        for (const auto &t : texts)
            byCode.insert(t.first, QString::fromUtf8(t.second));
        // Inserting into the map merges equal codes, so the same size before and after proves that
        // no code is listed twice.
        QCOMPARE(byCode.size(), 118);
        QCOMPARE(byCode.value(31), QStringLiteral("Receipt Paper End"));
        // The run of three spaces belongs to the table's text and must not be tidied up.
        QCOMPARE(byCode.value(43), QStringLiteral("Network   Error"));
        QCOMPARE(byCode.value(163), byCode.value(164));
        // These codes have no entry. Code 77 is the one TstQuorion uses to get an error message
        // without a text.
        QVERIFY(!byCode.contains(26) && !byCode.contains(77) && !byCode.contains(177));
    }
};

QTEST_MAIN(TstQuorionReply)
#include "tst_quorionreply.moc"
