// Tremol link layer without a device: request frames against an
// independent python implementation, the byte reader fed in every
// chunking, and the readers of the reply data.
#include "Splits.h"
#include "TestEnv.h"
#include "TremolFrame.h"
#include "TremolFrameReader.h"
#include "TremolReply.h"
#include "TremolText.h"

#include <QtTest>

namespace {

// Sends all lines in one run and returns one frame for each line of hex that comes back. On
// failure the list is empty, so callers check its size or the frame before using it.
QList<QByteArray> oracle(const QStringList &lines)
{
    QByteArray out;
    QList<QByteArray> frames;
    // An oracle that did not run fails the test with its reason.
    if (!TestEnv::runReference("tests/fiscalprinter/drivers/tremol_frame.py", {}, lines.join('\n').toLatin1() + '\n', &out))
        return frames;
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            frames << QByteArray::fromHex(line.trimmed());
    return frames;
}

// Writes one request in the form the reference script reads: hex fields separated by spaces. Empty
// data is written as a dash, since an empty last field would vanish between the separators.
QString requestLine(quint8 sequence, quint8 code, const QByteArray &data)
{
    return QStringLiteral("request %1 %2 %3")
        .arg(sequence, 0, 16)
        .arg(code, 0, 16)
        .arg(data.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(data.toHex()));
}

// Feeds the chunks and collects every event other than None.
QList<TremolFrameReader::Event> feed(TremolFrameReader &reader, const QList<QByteArray> &chunks)
{
    QList<TremolFrameReader::Event> events;
    for (const QByteArray &chunk : chunks)
        for (char c : chunk) {
            // char may be signed, so the cast keeps bytes above 7F in the range 128 to 255.
            const auto e = reader.take(uchar(c));
            if (e != TremolFrameReader::None)
                events << e;
        }
    return events;
}

} // namespace

// Frames come from the reference implementation and not from TremolFrame wherever the reader's
// acceptance is tested, so a mistake shared by writer and reader cannot hide. Damaged frames are
// made from good ones by changing single bytes.
class TstTremolFrame : public QObject
{
    Q_OBJECT

private slots:
    void requestFramesMatchTheOracle()
    {
        struct Case {
            quint8 sequence;
            quint8 code;
            QByteArray data;
        };
        // The cases cover both ends of the sequence range, empty data, bytes above 7F and a length
        // that no longer fits one byte.
        const QList<Case> cases = {
            {0x20, 0x20, QByteArray()},
            {0x21, 0x30, "3;7542;0;1;2"},
            {0x7F, 0x32, "+00012*2.000:-1.50"},
            {0x45, 0x4B, QByteArray("00007;Kafa                ;0000001.50;1;") + char(0x81) + ";;            ;"},
            {0x30, 0x37, QString::fromUtf8("Čaša šljive €").toUtf8()},
            {0x22, 0x25, QByteArray(230, 'x')}, // the length byte wraps
        };
        QStringList lines;
        for (const Case &c : cases)
            lines << requestLine(c.sequence, c.code, c.data);
        const QList<QByteArray> expected = oracle(lines);
        // Must come before the loop: a failed reference run gives an empty list, and indexing it
        // would crash instead of reporting.
        QCOMPARE(expected.size(), cases.size());
        for (int i = 0; i < cases.size(); ++i)
            QCOMPARE(TremolFrame::request(cases[i].sequence, cases[i].code, cases[i].data).toHex(' '),
                     expected[i].toHex(' '));
        // The status request as the first frame, spelled out.
        QCOMPARE(TremolFrame::request(0x20, 0x20, QByteArray()), QByteArray::fromHex("02232020323" "30a"));
        // The length byte is the data size plus 23 hex: 230 + 35 is 265, which wraps to 9.
        QCOMPARE(quint8(TremolFrame::request(0x22, 0x25, QByteArray(230, 'x')).at(1)), quint8((230 + 0x23) % 256));
    }

    void sequenceRunsFrom20To7FThenFrom21()
    {
        // FirstSequence is the value to start from, not one that is sent; the step from it gives
        // 20.
        QCOMPARE(TremolFrame::nextSequence(TremolFrame::FirstSequence), quint8(0x20));
        QCOMPARE(TremolFrame::nextSequence(0x20), quint8(0x21));
        QCOMPARE(TremolFrame::nextSequence(0x7E), quint8(0x7F));
        // The wrap skips 20, so that number occurs only at the very beginning of a conversation.
        QCOMPARE(TremolFrame::nextSequence(0x7F), quint8(0x21));
    }

    void repliesAndAcksAreReadInEveryChunking()
    {
        const QList<QByteArray> frames = oracle({requestLine(0x33, 0x6B, "00007;Kafa;1.50;A;0;0;0;0;0;0;"),
                                                 QStringLiteral("ack 33 0 0"), QStringLiteral("ack 34 9 4")});
        QCOMPARE(frames.size(), 3);
        // Noise before the frames and between them is dropped.
        const QByteArray stream = QByteArray("zz") + frames[0] + QByteArray("\x01q") + frames[1] + frames[2];
        // Each way of cutting the stream gets a new reader, so state kept from one run cannot help
        // the next.
        for (const Split &split : splits(stream)) {
            TremolFrameReader reader;
            QList<TremolFrameReader::Event> events;
            QList<QByteArray> data;
            QList<int> errors;
            for (const QByteArray &chunk : split.chunks)
                for (char c : chunk) {
                    const auto e = reader.take(uchar(c));
                    if (e == TremolFrameReader::None)
                        continue;
                    events << e;
                    // Data is copied at every event, because the reader goes on to the next frame
                    // and its buffer is not meant to outlive this one.
                    data << reader.data();
                    // Packs the three numbers into one so they can be kept in a plain list:
                    // sequence 34 hex is 52, with printer error 9 and command error 4 it gives
                    // 52904.
                    errors << reader.sequence() * 1000 + reader.printerError() * 100 + reader.commandError();
                }
            QCOMPARE(events, (QList<TremolFrameReader::Event>{TremolFrameReader::Reply, TremolFrameReader::Ack,
                                                              TremolFrameReader::Ack}));
            QCOMPARE(data[0], QByteArray("00007;Kafa;1.50;A;0;0;0;0;0;0;"));
            // Read after both acknowledgements, so it also shows that they leave the code of the
            // last reply in place.
            QCOMPARE(reader.code(), uchar(0x6B));
            QCOMPARE(errors[1], 0x33 * 1000);
            QCOMPARE(errors[2], 0x34 * 1000 + 900 + 4);
        }
    }

    void controlBytesCountInsideAFrameAndAreNotStored()
    {
        const QByteArray frame = oracle({requestLine(0x40, 0x71, "123")}).value(0);
        QVERIFY(!frame.isEmpty());
        TremolFrameReader reader;
        // One control byte goes in before the data and the other between its second and third
        // characters. Both raise their events at once, yet the frame still passes its length and
        // check tests, so neither byte is counted in them.
        const QByteArray withControls = frame.left(4) + char(0x15) + frame.mid(4, 2) + char(0x0E) + frame.mid(6);
        QCOMPARE(feed(reader, {withControls}),
                 (QList<TremolFrameReader::Event>{TremolFrameReader::Nak, TremolFrameReader::Retry,
                                                  TremolFrameReader::Reply}));
        QCOMPARE(reader.data(), QByteArray("123"));
    }

    void damagedFramesAreDroppedAndTheStreamGoesOn()
    {
        const QByteArray good = oracle({requestLine(0x40, 0x71, "123")}).value(0);
        QVERIFY(!good.isEmpty());
        // Only the low nibble of a check character counts.
        QByteArray highBits = good;
        // The second byte from the end is the last check character, just before the line feed.
        // Setting a high bit there leaves the low nibble as it was.
        highBits[highBits.size() - 2] = char(highBits.at(highBits.size() - 2) | 0x40);
        QByteArray badCheck = good;
        // Flipping the lowest bit changes the nibble that is compared, so this frame must fail its
        // check.
        badCheck[badCheck.size() - 2] = char(badCheck.at(badCheck.size() - 2) ^ 0x01);
        // The check is right, but the sequence and code bytes are left out, so the frame can be
        // refused only for its size.
        const QByteArray shortReply = QByteArray::fromHex("0223") + TremolFrame::checkCharacters(0x23) + '\n';
        // A byte lost or gained on the line whose check still matches (one
        // frame in a few thousand): only the length byte tells.
        const auto rechecked = [](QByteArray frame) {
            frame.chop(3);
            return frame + TremolFrame::checkCharacters(TremolFrame::checksum(frame, 1, frame.size())) + '\n';
        };
        QByteArray lost = good;
        // Byte 5 is the second data character. The data shrinks from 123 to 13 while the length
        // byte still announces three characters.
        lost.remove(5, 1);
        QByteArray gained = good;
        gained.insert(5, '9');
        struct Case {
            const char *name;
            QByteArray bytes;
            TremolFrameReader::Event event;
        } cases[] = {
            {"check with high bits", highBits, TremolFrameReader::Reply},
            {"bad check", badCheck, TremolFrameReader::BadChecksum},
            {"six bytes", shortReply, TremolFrameReader::TooShort},
            {"lost a byte, check right", rechecked(lost), TremolFrameReader::BadLength},
            {"gained a byte, check right", rechecked(gained), TremolFrameReader::BadLength},
            {"no LF", QByteArray(1, 0x02) + QByteArray(400, 'a'), TremolFrameReader::Overflow},
        };
        for (const Case &c : cases) {
            TremolFrameReader reader;
            // A good frame follows each damaged one. Exactly two events are expected, so the
            // damage is reported once and takes nothing from the frame behind it, even after 400
            // bytes without a line feed.
            const auto events = feed(reader, {c.bytes, good});
            QVERIFY2(events.size() == 2, c.name);
            QVERIFY2(events[0] == c.event, c.name);
            QVERIFY2(events[1] == TremolFrameReader::Reply, c.name);
            QCOMPARE(reader.data(), QByteArray("123"));
        }
    }

    void itemReplies()
    {
        TremolReply::Item item;
        // The end of a long name arrives in the last field, here the m of cimetom, and is joined
        // on with the filling spaces removed. Group letter C becomes 2, counting from A as 0.
        QVERIFY(TremolReply::item("00007;Kafa sa mlijekom i cimeto;12.50;C;0;0;0;0;0;0;m  ", &item));
        QCOMPARE(item.fiscalId, 7);
        QCOMPARE(item.name, QStringLiteral("Kafa sa mlijekom i cimetom"));
        QCOMPARE(item.price, 12.5);
        QCOMPARE(item.taxGroup, 2);
        // Four fields are enough; the name then has no continuation.
        QVERIFY(TremolReply::item("8;Sok;2.00;A", &item));
        QCOMPARE(item.name, QStringLiteral("Sok"));
        // In turn: nothing at all, too few fields, an identifier and a price that are not numbers,
        // and an empty tax group.
        for (const QByteArray &bad : {QByteArray(), QByteArray("7;Kafa;1.00"), QByteArray("x;Kafa;1.00;A"),
                                      QByteArray("7;Kafa;cijena;A"), QByteArray("7;Kafa;1.00;")})
            QVERIFY2(!TremolReply::item(bad, &item), bad.constData());
    }

    void reportAndInformationReplies()
    {
        QList<QPair<int, double>> rates;
        // An empty field is a rate that is not set. It is left out of the result but still counts
        // as a position, so 7.00% keeps index 2.
        QVERIFY(TremolReply::taxRates("21.00%;;7.00%", &rates));
        QCOMPARE(rates, (QList<QPair<int, double>>{{0, 21.0}, {2, 7.0}}));
        QVERIFY(!TremolReply::taxRates("21.00%;abc%", &rates));
        // The percent sign is required, so a bare number is refused.
        QVERIFY(!TremolReply::taxRates("21.00", &rates));

        QList<QPair<int, double>> groups;
        double total = 0;
        // The total is added up from the groups present, 100.00 + 50.50, and the empty one keeps
        // its index as with the rates.
        QVERIFY(TremolReply::sumByTax("100.00;;50.50", &groups, &total));
        QCOMPARE(total, 150.5);
        QCOMPARE(groups, (QList<QPair<int, double>>{{0, 100.0}, {2, 50.5}}));
        QVERIFY(!TremolReply::sumByTax("100.00;x", &groups, &total));

        int number = 0;
        QString date;
        // The number is the third field, with its spaces removed, and the date the fifth, returned
        // as text. Five fields are too few even though both values are there.
        QVERIFY(TremolReply::zReportInfo("5;0; 41 ;0;140126;0", &number, &date));
        QCOMPARE(number, 41);
        QCOMPARE(date, QStringLiteral("140126"));
        QVERIFY(!TremolReply::zReportInfo("5;0;41;0;140126", &number, &date));
        QVERIFY(!TremolReply::zReportInfo("5;0;x;0;140126;0", &number, &date));

        QDateTime when;
        QVERIFY(TremolReply::dateTime("14-01-26 10:05:33", &when));
        // Seconds are accepted but dropped, so 10:05:33 is compared as 10:05.
        QCOMPARE(when, QDateTime(QDate(2026, 1, 14), QTime(10, 5)));
        QVERIFY(TremolReply::dateTime("14-01-2026 10:05", &when));
        QCOMPARE(when.date(), QDate(2026, 1, 14));
        // In turn: empty, no time, no year, no minutes, and a day that does not exist.
        for (const QByteArray &bad : {QByteArray(), QByteArray("14-01-26"), QByteArray("14-01 10:05"),
                                      QByteArray("14-01-26 10"), QByteArray("41-01-26 10:05")})
            QVERIFY2(!TremolReply::dateTime(bad, &when), bad.constData());

        QVERIFY(TremolReply::receiptNumber("  123", &number));
        QCOMPARE(number, 123);
        QVERIFY(!TremolReply::receiptNumber("", &number));

        // The second argument is the password to fall back on. Here the reply brings its own,
        // 1111, and that one wins.
        const TremolReply::Operator op = TremolReply::operatorInfo("3;Ana   ;1111", "7542");
        QCOMPARE(op.number, 3);
        QCOMPARE(op.name, QStringLiteral("Ana"));
        QCOMPARE(op.password, QStringLiteral("1111"));
        // An empty reply still gives a usable result: number 0 and a question mark for the name.
        const TremolReply::Operator none = TremolReply::operatorInfo("", "7542");
        QCOMPARE(none.number, 0);
        QCOMPARE(none.name, QStringLiteral("?"));
        QCOMPARE(TremolReply::operatorInfo("4", "7542").name, QStringLiteral("?"));
        QCOMPARE(TremolReply::operatorInfo("4;B", "7542").password, QStringLiteral("7542"));
    }

    void textRules()
    {
        // Some letters grow, as đ becomes dj and € becomes EUR, so a text has to be translated
        // before it is fitted to a width. Signs without a replacement become an asterisk.
        QCOMPARE(TremolText::translate(QString::fromUtf8("čćČĆĐđŽžŠš€øи")), QStringLiteral("ccCCDjdjZzSsEUR**"));
        // Separators, quotes and line ends cannot shift fields.
        QCOMPARE(TremolText::field(QStringLiteral("Sok; \"Jabuka\"\n1l")), QStringLiteral("Sok, 'Jabuka' 1l"));
        // fit() gives exactly the requested width, filling with spaces on the right or cutting the
        // end.
        QCOMPARE(TremolText::fit(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
        QCOMPARE(TremolText::fit(QStringLiteral("abcdef"), 5), QStringLiteral("abcde"));
        QCOMPARE(TremolText::zeros(QStringLiteral("1500.00"), 10), QStringLiteral("0001500.00"));
        // Unlike fit(), zeros() only fills up: a longer amount stays whole, because losing digits
        // would change its value.
        QCOMPARE(TremolText::zeros(QStringLiteral("12345678901.00"), 10), QStringLiteral("12345678901.00"));
        // Negative zero must print without a minus sign.
        QCOMPARE(TremolText::amount(-0.0), QStringLiteral("0.00"));
    }
};

// Nothing here needs a display, so the test runs on a core application.
QTEST_GUILESS_MAIN(TstTremolFrame)
#include "tst_tremolframe.moc"
