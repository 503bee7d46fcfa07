// HCP frames and number forms, worked by hand from the protocol, and the
// reply reader fed in every split.
#include "HcpFrame.h"
#include "Splits.h"

#include <QtTest>

namespace {

// Feeds a reply frame the way the driver does: the start byte opens it.
QList<HcpFrame::Reader::Event> feed(HcpFrame::Reader &reader, const QList<QByteArray> &chunks)
{
    // Collects what the reader reports other than Pending, so a good frame leaves exactly one
    // event in the list. The caller keeps the reader and can ask it for the code and data
    // afterwards, or feed it again.
    QList<HcpFrame::Reader::Event> events;
    for (const QByteArray &chunk : chunks) {
        for (const char c : chunk) {
            if (!reader.inFrame()) {
                // Any other byte outside a frame is dropped here and does not reach the reader.
                if (uchar(c) == 0x01 || uchar(c) == 0x02)
                    reader.start(uchar(c));
                continue;
            }
            const HcpFrame::Reader::Event e = reader.take(uchar(c));
            if (e != HcpFrame::Reader::Pending)
                events << e;
        }
    }
    return events;
}

} // namespace

// Outgoing frames are compared with fixed bytes, so a change in layout, byte order or checksum
// shows at once. Replies go through feed() into a Reader, and a good one is then checked for its
// code, its data and a closed frame.
class TstHcpFrame : public QObject
{
    Q_OBJECT

private slots:
    void requestFrames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        // A start byte, a length that counts the code and the data, the code, then a 16-bit sum
        // with its high byte first. The sum leaves out the start byte: 01 + 38 = 0039.
        QTest::newRow("no data") << 0x38 << QByteArray() << QByteArray::fromHex("0201380039");
        QTest::newRow("one byte") << 0x70 << QByteArray(1, '\0') << QByteArray::fromHex("020270000072");
        // Text opens with 03 and has a zero byte between the length and the code. The length
        // counts that byte too: zero, code and three data bytes make 5.
        QTest::newRow("print text") << 0x1A << QByteArray::fromHex("00ff41")
                                    << QByteArray::fromHex("030500" "1a00ff41015f");
        // Quantities go in thousandths, low byte first: 2.5 is 2500, or 09C4, sent as c4 09 00 00.
        QTest::newRow("sale 123 x 2.5") << 0x30 << HcpFrame::le32(123) + HcpFrame::quantity(2.5)
                                        << QByteArray::fromHex("0209307b000000c40900000181");
        QTest::newRow("cash 12.50") << 0x33 << HcpFrame::amount(12.5) + char(HcpFrame::paymentKind(0))
                                    << QByteArray::fromHex("020633e2040000010120");
        // The bytes add up to 547, or 0223, so the carry has to reach the high byte of the sum
        // more than once.
        QTest::newRow("cancel") << 0x30 << HcpFrame::le32(255) + HcpFrame::quantity(1)
                                << QByteArray::fromHex("020930ff000000e80300000223");
        const QByteArray item = HcpFrame::itemRecord(123, QStringLiteral("Sok"), 1, 1.5);
        // After the id come eight FF bytes, the name with its closing zero, the group in the upper
        // half of a byte (1 becomes 10) and the price in hundredths (150 is 96). The length is 1 +
        // 4 + 8 + 4 + 1 + 4 = 22, or 16 in hex.
        QTest::newRow("item Sok") << 0x0C << item
                                  << QByteArray::fromHex("02160c7b000000ffffffffffffffff536f6b00109600000" "00a68");
    }

    void requestFrames()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QTEST(HcpFrame::request(uchar(code), data), "frame");
    }

    void numberForms()
    {
        // 7.25 is 725 hundredths, or 02D5, low byte first. The fifth byte is the payment kind, 3
        // on the program's side and 2 on the line.
        QCOMPARE(HcpFrame::amount(7.25) + char(HcpFrame::paymentKind(3)), QByteArray::fromHex("d502000002"));
        QCOMPARE(HcpFrame::paymentKind(4), char(3));
        QCOMPARE(HcpFrame::paymentKind(2), char(1));
        // An unknown kind falls back to 1, the same value that kinds 0 and 2 give.
        QCOMPARE(HcpFrame::paymentKind(-1), char(1));
        // Negative quantities are sent in two's complement: -1000 is FFFFFC18.
        QCOMPARE(HcpFrame::quantity(-1), QByteArray::fromHex("18fcffff"));
        // Halves go up: 2.5 to 3, -0.5 to 0, -1.5 to -1.
        QCOMPARE(HcpFrame::scaled(0.025, 100), qint64(3));
        QCOMPARE(HcpFrame::scaled(-0.005, 100), qint64(0));
        QCOMPARE(HcpFrame::scaled(-0.015, 100), qint64(-1));
        // 2.675 is stored in binary as slightly less than that, yet it has to count as the half
        // 267.5 and go up to 268.
        QCOMPARE(HcpFrame::scaled(2.675, 100), qint64(268));
        const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
        QCOMPARE(HcpFrame::pointInTime(epoch.addSecs(1)), QByteArray::fromHex("e803000000000000"));
        // Time is a signed 64-bit count of milliseconds from the start of 2000, so one millisecond
        // earlier is -1, all bits set.
        QCOMPARE(HcpFrame::pointInTime(epoch.addMSecs(-1)), QByteArray::fromHex("ffffffffffffffff"));
    }

    void itemNamesAreCutAtThirtyBytes()
    {
        // Cut first, blanks stripped after; the cut may split a letter.
        const QString name = QStringLiteral(" ") + QString(28, QLatin1Char('a')) + QStringLiteral("žb");
        const QByteArray record = HcpFrame::itemRecord(1, name, 0, 1);
        const QByteArray stored = record.mid(12, record.indexOf('\0', 12) - 12);
        // The name is 32 bytes in UTF-8: a blank, 28 letters, two bytes for ž and one for b. The
        // first 30 end with C5, the first byte of ž, and stripping the blank leaves 29. Stripping
        // first would have let the whole ž fit.
        QCOMPARE(stored, QByteArray(28, 'a') + QByteArray("\xC5"));
        QCOMPARE(uchar(record.at(12 + stored.size() + 1)), uchar(0x00)); // group A
        // Group 17 shifted into the upper half is 0110; only the low byte 10 is kept, the same as
        // for group 1.
        QCOMPARE(uchar(HcpFrame::itemRecord(1, "x", 17, 1).at(14)), uchar(0x10)); // kept to 8 bits
    }

    void replyFramesInEverySplit_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("status ok") << QByteArray::fromHex("02027f000081") << 0x7F << QByteArray(1, '\0');
        QTest::newRow("tax rates") << QByteArray::fromHex("020b203408bc020000000000000125") << 0x20
                                   << QByteArray::fromHex("3408bc02000000000000");
        // 90 data bytes in hex and the code make the length 91, which is negative if it is read as
        // a signed char.
        QByteArray longData(0x90, 'x');
        QByteArray longFrame = QByteArray::fromHex("0291") + char(0x21) + longData;
        const quint16 sum = HcpFrame::sum(longFrame.mid(1));
        longFrame.append(char(sum >> 8)).append(char(sum & 0xFF));
        QTest::newRow("length above 0x7f") << longFrame << 0x21 << longData;
        // Start byte 01 announces a length of two bytes, low byte first, so 02 00 means 2: the
        // code and one data byte.
        QByteArray twoByte = QByteArray::fromHex("010200") + QByteArray::fromHex("7f05");
        const quint16 sum2 = HcpFrame::sum(twoByte.mid(1));
        twoByte.append(char(sum2 >> 8)).append(char(sum2 & 0xFF));
        QTest::newRow("two-byte length") << twoByte << 0x7F << QByteArray(1, '\x05');
    }

    void replyFramesInEverySplit()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        // Each split gets a fresh reader, so nothing left from the previous one can help it or
        // spoil it.
        for (const Split &split : splits(line)) {
            HcpFrame::Reader reader;
            const auto events = feed(reader, split.chunks);
            QVERIFY2(events == QList<HcpFrame::Reader::Event>{HcpFrame::Reader::Complete}, qPrintable(split.name));
            QCOMPARE(int(reader.code()), code);
            QCOMPARE(reader.data(), data);
            QVERIFY(!reader.inFrame());
        }
    }

    // One reader goes through all the cases, so each also shows that it recovered from the one
    // before. The oversized frame is given up as soon as its two length bytes are in. The last
    // frame has length 0 and a sum that agrees with it, and is still reported as BadSum because it
    // holds no code.
    void damagedFrames()
    {
        HcpFrame::Reader reader;
        QCOMPARE(feed(reader, {QByteArray::fromHex("02027f000082")}),
                 QList<HcpFrame::Reader::Event>{HcpFrame::Reader::BadSum});
        QVERIFY(!reader.inFrame());
        // The repetition is read from its start byte again.
        QCOMPARE(feed(reader, {QByteArray::fromHex("02027f000081")}),
                 QList<HcpFrame::Reader::Event>{HcpFrame::Reader::Complete});
        // A length no reply has is not waited for.
        QCOMPARE(feed(reader, {QByteArray::fromHex("01ffff")}),
                 QList<HcpFrame::Reader::Event>{HcpFrame::Reader::Oversized});
        QVERIFY(!reader.inFrame());
        // A frame without a code.
        QCOMPARE(feed(reader, {QByteArray::fromHex("02000000")}),
                 QList<HcpFrame::Reader::Event>{HcpFrame::Reader::BadSum});
    }

    void taxRates()
    {
        QList<double> rates;
        // Five 16-bit values in hundredths of a percent, low byte first: 34 08 is 2100, so 21.0,
        // and bc 02 is 700, so 7.0.
        QVERIFY(HcpFrame::taxRates(QByteArray::fromHex("3408bc02000000000000"), &rates));
        QCOMPARE(rates, (QList<double>{21.0, 7.0, 0, 0, 0}));
        // Nine bytes cut the fifth rate in half, and the whole answer is refused.
        QVERIFY(!HcpFrame::taxRates(QByteArray::fromHex("3408bc020000000000"), &rates));
        quint32 value = 0;
        // Reading starts at offset 1 and needs four bytes from there; below, three bytes are too
        // few.
        QVERIFY(HcpFrame::readLe32(QByteArray::fromHex("007b000000"), 1, &value));
        QCOMPARE(value, 123u);
        QVERIFY(!HcpFrame::readLe32(QByteArray::fromHex("7b0000"), 0, &value));
    }
};

QTEST_MAIN(TstHcpFrame)
#include "tst_hcpframe.moc"
