// Datecs frames on the wire: the request builder and the reply reader
// against frames made by an independent python implementation.
#include "DatecsFrame.h"
#include "DatecsLink.h"
#include "DatecsOracle.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "Splits.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QList<DatecsLink::Event> repeated(int n, DatecsLink::Event e)
{
    QList<DatecsLink::Event> list;
    for (int i = 0; i < n; ++i)
        list.append(e);
    return list;
}

// All six bytes have the top bit set, so none can be mistaken for the control bytes that mark out
// a frame.
const QByteArray status("\x80\x80\x88\xB8\x80\x98", 6);

// The two lists do not run in step: frames gets an entry for Reply and WrongSequence, while events
// also holds rejections, NAKs and SYNs.
struct Fed {
    QList<DatecsLink::Event> events;
    QList<DatecsReplyFrame> frames;
};

// Feeds the chunks byte by byte and keeps every event but None.
Fed feed(DatecsLink &link, const QList<QByteArray> &chunks)
{
    Fed fed;
    for (const QByteArray &chunk : chunks) {
        for (const char byte : chunk) {
            // The link keeps its state between calls, so a frame may be spread over several chunks
            // or several calls of feed().
            const DatecsLink::Event event = link.readByte(uchar(byte));
            if (event == DatecsLink::None)
                continue;
            fed.events.append(event);
            // The reply is copied at once, before later bytes can start another frame in the same
            // link.
            if (event == DatecsLink::Reply || event == DatecsLink::WrongSequence)
                fed.frames.append(link.reply());
        }
    }
    return fed;
}

// Has the python side build the frame. If it returns nothing, value(0) gives an empty array
// instead of failing, so a caller should check for that before relying on the frame.
QByteArray replyFrame(quint8 sequence, quint8 code, const QByteArray &data, const QByteArray &st = status)
{
    const QList<QByteArray> out = DatecsOracle::run({DatecsOracle::replyLine(sequence, code, data, st)});
    return out.value(0);
}

} // namespace

class TestDatecsFrame : public QObject
{
    Q_OBJECT

private slots:
    void workedRequests_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        // LEN is 0x20 plus the count of bytes from itself through the 05: 1 + 1 + 1 + 3 + 1 = 7,
        // so 0x27. Those bytes add up to 0x015C, and each hex digit is sent as 0x30 plus its
        // value: 30 31 35 3C.
        QTest::newRow("ABC") << 0x20 << 0x4A << QByteArray("ABC")
                             << QByteArray::fromHex("0127204a414243053031353c03");
        QTest::newRow("no data") << 0x2F << 0x50 << QByteArray()
                                 << QByteArray::fromHex("01242f5005") + DatecsFrame::checkText(0x24 + 0x2F + 0x50 + 0x05) + "\x03";
    }

    void workedRequests()
    {
        QFETCH(int, sequence);
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        QCOMPARE(DatecsFrame::request(quint8(sequence), quint8(code), data), frame);
        // The ten bytes around the data are 01, LEN, sequence, code, 05, four check characters and
        // 03.
        QCOMPARE(frame.size(), data.size() + 10);
    }

    // Random requests of every size up to the longest LEN allows, each
    // compared with the python frame of the same request.
    void requestsMatchOracle()
    {
        // The fixed seed gives the same requests on each run, so a failure can be repeated.
        QRandomGenerator random(24);
        QStringList lines;
        QList<QByteArray> ours;
        // Sizes rise in steps of three from zero. All requests are collected first and handed to
        // python in a single run.
        for (int size = 0; size <= DatecsFrame::maxRequestData; size += 3) {
            QByteArray data(size, '\0');
            for (char &c : data)
                c = char(random.bounded(256));
            // Sequence numbers run from 0x20 to 0x7E, the range the link cycles through; codes
            // here go from 0x20 to 0x7F.
            const quint8 sequence = quint8(0x20 + random.bounded(0x5F));
            const quint8 code = quint8(0x20 + random.bounded(0x60));
            lines << DatecsOracle::requestLine(sequence, code, data);
            ours << DatecsFrame::request(sequence, code, data);
        }
        const QList<QByteArray> theirs = DatecsOracle::run(lines);
        QCOMPARE(theirs.size(), ours.size());
        for (int i = 0; i < ours.size(); ++i)
            QVERIFY2(ours.at(i) == theirs.at(i), qPrintable(lines.at(i)));
    }

    void requestTooLongIsNotBuilt()
    {
        // The limit itself must still build, and one byte more must give an empty array. For 300
        // bytes LEN would have to be 336, which does not fit in one byte.
        QVERIFY(!DatecsFrame::request(0x20, 0x30, QByteArray(DatecsFrame::maxRequestData, 'x')).isEmpty());
        QVERIFY(DatecsFrame::request(0x20, 0x30, QByteArray(DatecsFrame::maxRequestData + 1, 'x')).isEmpty());
        DatecsLink link;
        QVERIFY(link.request(0x30, QByteArray(300, 'x')).isEmpty());
    }

    // Every python reply is read whole, cut at every byte and byte by byte.
    void repliesInAnyChunking_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("close") << QByteArray("123,4567");
        // The data holds the frame's own control bytes, so a reader that stopped at the first 04
        // or 05 would cut it short. The literal is split because "\x01B" would be read as one
        // longer hex escape.
        QTest::newRow("control bytes in data") << QByteArray("A\x01" "B\x04" "C\x05", 6);
        QTest::newRow("longest") << QByteArray(DatecsFrame::maxReplyData, 'z');
    }

    void repliesInAnyChunking()
    {
        QFETCH(QByteArray, data);
        const QByteArray frame = replyFrame(0x20, 0x38, data);
        QVERIFY(!frame.isEmpty());
        // Bytes before the opening 01 must be skipped silently: the expected list holds one Reply
        // and no rejection.
        const QByteArray noisy = QByteArray("\x00\xFF\x7F", 3) + frame;
        for (const Split &split : splits(noisy)) {
            // A fresh link expects sequence 0x20, the number in the frame, and moves on to 0x21
            // once the reply is accepted.
            DatecsLink link;
            const Fed fed = feed(link, split.chunks);
            QVERIFY2(fed.events == QList<DatecsLink::Event>{DatecsLink::Reply}, qPrintable(split.name));
            QCOMPARE(fed.frames.first().code, quint8(0x38));
            QCOMPARE(fed.frames.first().data, data);
            QCOMPARE(fed.frames.first().status, status);
            QCOMPARE(link.sequence(), quint8(0x21));
        }
    }

    // A malformed frame is dropped with its reason and the next sound one
    // is read all the same.
    void malformedFrames_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QString>("warning");
        const QByteArray good = replyFrame(0x20, 0x50, "P");

        QByteArray badSum = good;
        // The last check character sits just before the closing 03. Flipping its lowest bit keeps
        // it a valid check digit, so what is wrong is the sum and not the format.
        badSum[badSum.size() - 2] = char(badSum.at(badSum.size() - 2) ^ 0x01);
        QTest::newRow("checksum") << badSum << "CSUM greska paketa";

        QTest::newRow("short") << QByteArray::fromHex("012b20500403") << "Prekratak paket odgovora";

        // LEN says one byte more than the frame holds; the check is right
        // for the bytes sent, so only the length gives it away.
        QByteArray longLen = good;
        longLen[1] = char(longLen.at(1) + 1);
        // The sum starts at LEN, after the opening 01, and leaves out the last five bytes: four
        // check characters and 03. That is size - 6 bytes, and the new check text replaces the
        // four at size - 5.
        const quint16 sum = DatecsFrame::sum(longLen, 1, longLen.size() - 6);
        longLen.replace(longLen.size() - 5, 4, DatecsFrame::checkText(sum));
        QTest::newRow("LEN beyond frame") << longLen << "Duzina paketa ne odgovara";

        QByteArray noSeparator = good;
        // The data starts at index 4 and is one byte long, so index 5 is the separator before the
        // status. The check is then redone so that the sum does not hide the missing separator.
        noSeparator[4 + 1] = 'X';
        const quint16 sum2 = DatecsFrame::sum(noSeparator, 1, noSeparator.size() - 6);
        noSeparator.replace(noSeparator.size() - 5, 4, DatecsFrame::checkText(sum2));
        QTest::newRow("separator missing") << noSeparator << "Duzina paketa ne odgovara";

        // No closing 03 ever comes, so the reader has to give up by length. The remaining letters
        // then count as noise and must not cause a second rejection.
        QTest::newRow("never ends") << QByteArray(1, '\x01') + QByteArray(400, 'A') << "predug";
    }

    void malformedFrames()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QString, warning);
        const QByteArray good = replyFrame(0x20, 0x50, "P");
        LogCapture log;
        DatecsLink link;
        // Both frames carry sequence 0x20. The second is a Reply and not WrongSequence, which
        // shows that a rejected frame does not advance the expected number.
        const Fed fed = feed(link, {bad, good});
        QCOMPARE(fed.events, (QList<DatecsLink::Event>{DatecsLink::Rejected, DatecsLink::Reply}));
        QVERIFY2(log.contains(QtWarningMsg, warning), qPrintable(log.dump()));
        QCOMPARE(fed.frames.first().data, QByteArray("P"));
    }

    void sequenceAdvancesOnlyOnItsReply()
    {
        LogCapture log;
        DatecsLink link;
        link.setSequence(0x7E);
        // A reply numbered 125 while 126 is expected is still handed over, but the expected number
        // stays, so the right reply can follow.
        Fed fed = feed(link, {replyFrame(0x7D, 0x50, "P")});
        QCOMPARE(fed.events, QList<DatecsLink::Event>{DatecsLink::WrongSequence});
        QCOMPARE(link.sequence(), quint8(0x7E));
        QCOMPARE(link.replySequence(), quint8(0x7D));
        QVERIFY(log.contains(QtWarningMsg, "FP poslao odgovor br.  125  na komandu br.  126"));

        fed = feed(link, {replyFrame(0x7E, 0x50, "P")});
        QCOMPARE(fed.events, QList<DatecsLink::Event>{DatecsLink::Reply});
        // 0x7E is the last number, and the next one wraps to 0x20. It appears at index 2 of a
        // request, after 01 and LEN.
        QCOMPARE(link.sequence(), quint8(0x20));
        QCOMPARE(DatecsFrame::request(link.sequence(), 0x50, {}).at(2), '\x20');
    }

    void nakAndSyn()
    {
        // Time stands still until advance() is called, so deadlines can be compared exactly.
        FixedClock clock;
        LogCapture log;
        DatecsLink link;
        link.request(0x30, "1,7542,1");
        QCOMPARE(link.responseDeadline(), TimeSource::now().addMSecs(5000));
        QVERIFY(!link.deadlinePassed());

        // Five NAKs each ask for the request again; a SYN in between
        // starts the count afresh and extends the wait.
        const QByteArray naks(5, '\x15');
        Fed fed = feed(link, {naks});
        QCOMPARE(fed.events, repeated(5, DatecsLink::Nak));
        // No time has passed since the request, so it is the NAK that ends the 5000 ms wait and
        // lets the caller resend at once.
        QVERIFY(link.deadlinePassed());
        QCOMPARE(log.count(QtWarningMsg, "Stampac posalo NAK - nije razumio komandu"), 5);

        fed = feed(link, {QByteArray("\x16")});
        QCOMPARE(fed.events, QList<DatecsLink::Event>{DatecsLink::Syn});
        QCOMPARE(link.responseDeadline(), TimeSource::now().addMSecs(2500));
        QCOMPARE(link.nakCount(), 0);

        // After the SYN five more NAKs are allowed; the sixth reports NakLimit and sets the count
        // back to zero.
        fed = feed(link, {QByteArray(6, '\x15')});
        QCOMPARE(fed.events, (repeated(5, DatecsLink::Nak) << DatecsLink::NakLimit));
        QCOMPARE(link.nakCount(), 0);
        // One millisecond is far short of the 2500 the SYN granted, so the deadline has passed
        // because of the NAKs.
        clock.advance(1);
        QVERIFY(link.deadlinePassed());
    }
};

// A core application is enough here, as the test creates no widgets.
QTEST_GUILESS_MAIN(TestDatecsFrame)
#include "tst_datecsframe.moc"
