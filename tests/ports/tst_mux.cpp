/*
 * Checks that PortMUX sorts one byte stream into channels and frames written payloads for the
 * line, where "~" and a channel byte select a channel and "~~" stands for a literal tilde. The
 * stream tests connect listeners first, feed chunks through read(), and compare what was gathered
 * per channel. The selected channel lasts from one read to the next, so a new multiplexer is used
 * for every way of cutting a stream. Further tests cover the order of signals, bytes without a
 * channel, repeated marks in long payloads, and listeners that come late, keep their data or feed
 * the multiplexer again.
 */
#include "LogCapture.h"
#include "PortMUX.h"
#include "Splits.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// What each numbered signal and the general signal delivered, joined per
// channel (chunks may split a stretch into several deliveries).
struct Deliveries
{
    // QMap keeps its keys sorted by channel byte, so keys() can be compared directly with an
    // expected list in ascending order.
    QMap<char, QByteArray> general;
    QMap<char, QByteArray> numbered;
    QByteArray raw;
};

// Connects listeners for the raw stream, the general signal and all ten digit signals. The lambdas
// hold a reference to d, so it must stay alive for as long as the multiplexer emits.
void watch(PortMUX &mux, Deliveries &d)
{
    QObject::connect(&mux, qOverload<const QByteArray &, char>(&PortMUX::received),
                     [&d](QByteArray b, char c) { d.general[c] += b; });
    QObject::connect(&mux, qOverload<const QByteArray &>(&PortMUX::received), [&d](QByteArray b) { d.raw += b; });
    // The position in this array is the digit of the channel, so the loop below can pair signal i
    // with the character '0' + i.
    void (PortMUX::*signalsByDigit[])(const QByteArray &) = {
        &PortMUX::received0, &PortMUX::received1, &PortMUX::received2, &PortMUX::received3, &PortMUX::received4,
        &PortMUX::received5, &PortMUX::received6, &PortMUX::received7, &PortMUX::received8, &PortMUX::received9};
    for (int i = 0; i < 10; ++i) {
        const char c = char('0' + i);
        QObject::connect(&mux, signalsByDigit[i], [&d, c](QByteArray b) { d.numbered[c] += b; });
    }
}

} // namespace

// Offers a named slot, which a string-based SIGNAL/SLOT connection needs and a lambda cannot
// provide.
class FakeSink : public QObject
{
    Q_OBJECT
public:
    QByteArray got;
public slots:
    void read(QByteArray data) { got += data; }
};

class TestMux : public QObject
{
    Q_OBJECT

private slots:
    // The channels column must be in ascending order, as it is compared with sorted map keys, and
    // data holds the bytes expected for each channel at the same position.
    void demultiplexes_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QList<QByteArray>>("data");
        QTest::newRow("two channels") << QByteArray("~1AB~2CD") << QByteArray("12") << QList<QByteArray>{"AB", "CD"};
        QTest::newRow("literal tilde") << QByteArray("~1A~~B") << QByteArray("1") << QList<QByteArray>{"A~B"};
        QTest::newRow("channel persists") << QByteArray("~3x~3y") << QByteArray("3") << QList<QByteArray>{"xy"};
        QTest::newRow("letter channel") << QByteArray("~Ahello") << QByteArray("A") << QList<QByteArray>{"hello"};
        // Channel 9 is selected twice and gets "a" and then "c", joined as "ac". It comes first in
        // the stream but is listed after 0.
        QTest::newRow("back to a channel") << QByteArray("~9a~0b~9c") << QByteArray("09")
                                           << QList<QByteArray>{"b", "ac"};
    }

    void demultiplexes()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, channels);
        QFETCH(QList<QByteArray>, data);
        // The same stream is fed in differently cut chunks, so a mark may be torn between two
        // reads. The result must not depend on the cut.
        for (const Split &split : splits(stream)) {
            PortMUX mux;
            Deliveries d;
            watch(mux, d);
            for (const QByteArray &chunk : split.chunks)
                mux.read(chunk);
            // The raw signal passes on the whole stream, marks included.
            QCOMPARE(d.raw, stream);
            QCOMPARE(d.general.keys(), QList<char>(channels.begin(), channels.end()));
            for (int i = 0; i < channels.size(); ++i) {
                const char c = channels.at(i);
                QVERIFY2(d.general.value(c) == data.at(i), qPrintable(split.name));
                // Only digit channels have a numbered signal. A letter channel such as "A" is seen
                // through the general signal alone.
                if (c >= '0' && c <= '9')
                    QCOMPARE(d.numbered.value(c), data.at(i));
                else
                    QVERIFY(d.numbered.isEmpty());
            }
        }
    }

    void chunkOrderAndChannelOrder()
    {
        PortMUX mux;
        QStringList order;
        connect(&mux, qOverload<const QByteArray &>(&PortMUX::received), [&](QByteArray) { order << "raw"; });
        connect(&mux, qOverload<const QByteArray &, char>(&PortMUX::received),
                [&](QByteArray b, char c) { order << QString(QChar(c)) + ":" + b; });
        connect(&mux, &PortMUX::received2, [&](QByteArray) { order << "2#"; });
        // channels in the signed order of their byte: 0xC1 before "1"
        mux.read("~2b~\xC1x~1a");
        // The stream names channel 2 first, but deliveries are sorted: 0xC1 is -63 as a signed
        // byte, then "1" is 49 and "2" is 50. The raw chunk comes before them all, and a numbered
        // signal follows the general one for its channel.
        QCOMPARE(order, (QStringList{"raw", QString(QChar(0xC1)) + ":x", "1:a", "2:b", "2#"}));
    }

    void bytesWithoutChannelAreDropped()
    {
        LogCapture log;
        log.setQuiet(true);
        PortMUX mux;
        mux.setObjectName("mux");
        Deliveries d;
        watch(mux, d);
        mux.read("xy~~");
        QVERIFY(d.general.isEmpty());
        // "x" and "y" give one warning each. The doubled tilde is a third byte without a channel,
        // but it is logged with the other wording checked below.
        QCOMPARE(log.count(QtWarningMsg, "nije odabran kanal za znak"), 2);
        QVERIFY(log.contains(QtWarningMsg, "nije podesen prijemni kanal za znak"));
        // channel byte 0x00 selects none
        mux.read(QByteArray("~1ok~\0lost", 10));
        QCOMPARE(d.general.value('1'), QByteArray("ok"));
        QCOMPARE(d.general.size(), 1);
        QCOMPARE(log.count(QtWarningMsg, "nije odabran kanal za znak"), 6);
    }

    void writesFrames()
    {
        PortMUX mux;
        QSignalSpy line(&mux, qOverload<const QByteArray &>(&PortMUX::sent));
        QSignalSpy monitor(&mux, qOverload<const QByteArray &, char>(&PortMUX::sent));
        mux.write3("a~b");
        QCOMPARE(line.count(), 1);
        // The line gets the framed bytes with the tilde doubled, while the monitor signal gets the
        // payload as the caller passed it, together with its channel.
        QCOMPARE(line.at(0).at(0).toByteArray(), QByteArray("~3a~~b"));
        QCOMPARE(monitor.at(0).at(0).toByteArray(), QByteArray("a~b"));
        QCOMPARE(monitor.at(0).at(1).value<char>(), '3');
        // Without a channel the bytes go out unchanged, with no mark, and the return value is
        // their number.
        QCOMPARE(mux.write(QByteArray("raw")), qint64(3));
        QCOMPARE(line.at(1).at(0).toByteArray(), QByteArray("raw"));

        QSignalSpy local(&mux, qOverload<const QByteArray &, char>(&PortMUX::received));
        // Passing a channel to read() reports the bytes as received on it directly, with no mark
        // in the data.
        mux.read(QByteArray("x"), 'A');
        QCOMPARE(local.count(), 1);
        QCOMPARE(local.at(0).at(1).value<char>(), 'A');
    }

    void longPayloadsRepeatTheMarkSparingly()
    {
        PortMUX writer, reader;
        connect(&writer, qOverload<const QByteArray &>(&PortMUX::sent), &reader, qOverload<const QByteArray &>(&PortMUX::read));
        Deliveries d;
        watch(reader, d);
        QByteArray payload;
        // Every seventh byte is a tilde, so doubled tildes occur all through the payload and also
        // have to survive near the repeated marks.
        for (int i = 0; i < 300; ++i)
            payload.append(i % 7 == 0 ? '~' : char('a' + i % 26));
        QSignalSpy line(&writer, qOverload<const QByteArray &>(&PortMUX::sent));
        writer.write7(payload);
        const QByteArray frame = line.at(0).at(0).toByteArray();
        QCOMPARE(d.general.value('7'), payload);
        // one mark per 65 payload bytes, not a run of marks per byte
        const int tildes = payload.count('~');
        // For 300 bytes this gives 1 + 299 / 65 = 5 marks. With 43 doubled tildes the frame is 300
        // + 43 + 10 = 353 bytes.
        const int marks = 1 + (payload.size() - 1) / (PortMUX::remarkThreshold + 1);
        QCOMPARE(frame.size(), payload.size() + tildes + 2 * marks);
        // a short payload carries one mark only
        line.clear();
        // 65 bytes is the longest payload that still fits under a single mark: 1 + 64 / 65 is 1.
        writer.write7(QByteArray(65, 'x'));
        QCOMPARE(line.at(0).at(0).toByteArray(), "~7" + QByteArray(65, 'x'));
    }

    void listenersAddedLaterAreServed()
    {
        PortMUX mux;
        mux.read("~5early");
        QSignalSpy five(&mux, &PortMUX::received5);
        QSignalSpy raw(&mux, qOverload<const QByteArray &>(&PortMUX::received));
        // "late" has no mark of its own and goes to channel 5, chosen by the earlier read. Channel
        // state is kept even while nobody is listening.
        mux.read("late");
        QCOMPARE(five.count(), 1);
        QCOMPARE(five.at(0).at(0).toByteArray(), QByteArray("late"));
        QCOMPARE(raw.count(), 1);
        // a string-based connection counts as well
        FakeSink sink;
        QVERIFY(connect(&mux, SIGNAL(received6(QByteArray)), &sink, SLOT(read(QByteArray))));
        mux.read("~6six");
        QCOMPARE(sink.got, QByteArray("six"));
        disconnect(&mux, SIGNAL(received6(QByteArray)), &sink, SLOT(read(QByteArray)));
        // Channel 6 is still selected, so only the disconnect keeps "more" away from the sink.
        mux.read("more");
        QCOMPARE(sink.got, QByteArray("six"));
    }

    void keptDeliveriesStayIntact()
    {
        // The multiplexer hands out its own buffers and the chunk itself; a
        // listener that keeps them must not see later traffic in them.
        for (const Split &split : splits("~1abc~2xy~1gh~~ij~3" + QByteArray(100, 'q') + "~1k")) {
            PortMUX mux;
            QList<QByteArray> kept, seen;
            connect(&mux, qOverload<const QByteArray &, char>(&PortMUX::received), [&](const QByteArray &b, char c) {
                // The kept array may share its memory with the multiplexer, while the entry in
                // seen is built from the raw pointer and is a true copy. If a buffer were reused
                // under the kept one, the two would differ.
                kept << b;
                seen << QByteArray(1, c) + QByteArray(b.constData(), b.size());
            });
            for (const QByteArray &chunk : split.chunks)
                mux.read(chunk);
            QCOMPARE(kept.size(), seen.size());
            QByteArray byChannel[4];
            for (int i = 0; i < kept.size(); ++i) {
                QVERIFY2(seen.at(i).mid(1) == kept.at(i), qPrintable(split.name));
                // Joins the pieces again by channel digit, because the cut decides how many
                // deliveries there are. Channel 1 collects "abc", "gh~ij" and "k" from three
                // separate stretches.
                byChannel[seen.at(i).at(0) - '0'] += kept.at(i);
            }
            QCOMPARE(byChannel[1], QByteArray("abcgh~ijk"));
            QCOMPARE(byChannel[2], QByteArray("xy"));
            QCOMPARE(byChannel[3], QByteArray(100, 'q'));
        }
    }

    void listenerFeedingTheMuxAgain()
    {
        PortMUX mux;
        QStringList order;
        bool fed = false;
        connect(&mux, qOverload<const QByteArray &, char>(&PortMUX::received), [&](const QByteArray &b, char c) {
            order << QString(QChar(c)) + ":" + b;
            // The flag limits the listener to one nested read. Without it each delivery would feed
            // the multiplexer again, without end.
            if (!fed) {
                fed = true;
                mux.read("~2z");
            }
        });
        mux.read("~1ab~3cd");
        // The nested "2:z" is delivered while the outer read is still handing out its channels,
        // and "3:cd" must still follow unharmed.
        QCOMPARE(order, (QStringList{"1:ab", "2:z", "3:cd"}));
        mux.read("~1ef");
        QCOMPARE(order.last(), QString("1:ef"));
    }

    void createdByClassName()
    {
        // newInstance() finds only constructors marked Q_INVOKABLE and returns null otherwise, so
        // the first check also fails if that mark is lost. The scoped pointer deletes the object.
        QScopedPointer<QObject> o(PortMUX::staticMetaObject.newInstance());
        QVERIFY(qobject_cast<PortMUX *>(o.data()));
        QVERIFY(qobject_cast<PortInterface *>(o.data()));
    }
};

QTEST_MAIN(TestMux)
#include "tst_mux.moc"
