// Epson TM-T81F link layer and reply data without a device: frames and
// number fields against an independent python implementation, the byte
// reader fed in every chunking, the text rules and the reply readers.
#include "EpsonBytes.h"
#include "EpsonFrame.h"
#include "EpsonFrameReader.h"
#include "EpsonReply.h"
#include "EpsonText.h"
#include "Splits.h"
#include "TestEnv.h"

#include <QtTest>

namespace {

// Sends one request per line to the reference script and decodes each non-blank output line from
// hex. Results are matched to requests by position alone, so callers must consume them in the
// order they built the lines. When the script does not run the list comes back empty, and the size
// check in the caller stops the test.
QList<QByteArray> oracle(const QStringList &lines)
{
    QByteArray out;
    QList<QByteArray> results;
    // An oracle that did not run fails the test with its reason.
    if (!TestEnv::runReference("tests/fiscalprinter/drivers/epson_frame.py", {}, lines.join('\n').toLatin1() + '\n', &out))
        return results;
    // The output ends in a newline, so the split leaves a blank last piece; skipping blanks keeps
    // the result count equal to the request count.
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            results << QByteArray::fromHex(line.trimmed());
    return results;
}


// A receipt status: error, open, closed, last command, receipt amount and
// the last receipt number; the other fields hold recognisable values.
QByteArray receiptStatus(int error, bool open, bool closed, int lastCommand, qint64 amount, int number)
{
    // The record is 41 bytes: six 2-byte fields, three 5-byte amounts, a 2-byte field and three
    // 4-byte numbers. That puts the receipt amount at offset 22 and the receipt number at offset
    // 29; a changed width here shifts the fields behind it.
    return bigEndian(error, 2) + bigEndian(open ? 0xFFFF : 0, 2) + bigEndian(closed ? 0xFFFF : 0, 2) + bigEndian(lastCommand, 2) + bigEndian(0x0102, 2)
           + bigEndian(3, 2) + bigEndian(150, 5) + bigEndian(0, 5) + bigEndian(amount, 5) + bigEndian(1, 2) + bigEndian(number, 4) + bigEndian(9, 4) + bigEndian(78500, 4);
}

} // namespace

// Each slot calls the frame, text or reply helpers directly with bytes built in memory, so no
// driver object, queue or timer takes part. The two slots about the byte reader create a fresh
// reader themselves, because it keeps unread bytes between calls.
class TstEpsonFrame : public QObject
{
    Q_OBJECT

private slots:
    // Requests go out as frames, then amounts, then the two dates, and the index i walks the
    // answers in that same order. A new case must be added in the matching place of both the
    // request list and the comparisons.
    void framesAndFieldsMatchTheOracle()
    {
        struct Case {
            quint8 sequence;
            quint8 code;
            QByteArray data;
        };
        // The cases cover data lengths 0, 6, 15, 53 and 255. The last one, 1 + 254 bytes, is the
        // most a one-byte length can describe.
        const QList<Case> frames = {
            {0x02, 0x70, QByteArray()},
            {0xFF, 0x14, QByteArray::fromHex("01FFFFFFFB2E")},
            {0x01, 0x2E, QByteArray::fromHex("0200000001000007D0000000000096")},
            {0x80, 0x20, QByteArray(53, char(0xFF))},
            {0x33, 0x2E, QByteArray(1, 0x01) + QByteArray(254, 'x')},
        };
        QStringList lines;
        // Numbers are sent in hex, and a dash stands for empty data so that the request still has
        // its last word.
        for (const Case &c : frames)
            lines << QStringLiteral("frame %1 %2 %3")
                         .arg(int(c.sequence), 0, 16)
                         .arg(int(c.code), 0, 16)
                         .arg(c.data.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(c.data.toHex()));
        // 0.125 and -0.125 are exact in binary and fall halfway between two cents, so they pin the
        // rounding for both signs. 21474836.47 is 2147483647 cents, the largest 32-bit signed
        // value.
        const QList<double> amounts = {12.34, -12.34, 0.125, -0.125, 0, 21474836.47, -1.5};
        // Three decimals are needed here: with two, 0.125 would reach the script already rounded
        // and the rounding case would be lost.
        for (double a : amounts)
            lines << QStringLiteral("amount5 %1").arg(a, 0, 'f', 3);
        const QDateTime when(QDate(2026, 1, 4), QTime(9, 7));
        // The strings are the same moment as above, 4 January 2026 at 09:07: day, month, year, and
        // then minutes before hours.
        lines << "bcd 040126" << "bcd 0709";
        const QList<QByteArray> expected = oracle(lines);
        // Checked before any at() call, since a missing answer would otherwise read past the end
        // of the list.
        QCOMPARE(expected.size(), frames.size() + amounts.size() + 2);
        int i = 0;
        for (const Case &c : frames) {
            const QByteArray built = EpsonFrame::build(c.sequence, c.code, c.data);
            QCOMPARE(built.toHex(' '), expected.at(i++).toHex(' '));
            QVERIFY(EpsonFrame::isGood(built));
        }
        // The first byte is left out of this comparison on both sides; the two fixed values at the
        // end of the test pin it for a positive and a negative amount.
        for (double a : amounts)
            QCOMPARE(EpsonText::amount5(a).mid(1).toHex(' '), expected.at(i++).mid(1).toHex(' '));
        QCOMPARE(EpsonText::bcd(when, "ddMMyy").toHex(), expected.at(i++).toHex());
        QCOMPARE(EpsonText::bcd(when, "mmHH").toHex(), expected.at(i++).toHex());
        // The worked frame of the status command.
        QCOMPARE(EpsonFrame::build(0x02, 0x70, QByteArray()), QByteArray::fromHex("AA55000270008E"));
        // The sign byte stands in front of the 32-bit amount.
        QCOMPARE(EpsonText::amount5(12.34), QByteArray::fromHex("00000004D2"));
        // -1234 is FFFFFB2E in 32 bits, and the byte in front of it becomes FF; for +1234, which
        // is 000004D2, it is 00.
        QCOMPARE(EpsonText::amount5(-12.34), QByteArray::fromHex("FFFFFFFB2E"));
    }

    // Each row spoils one thing in the same good frame. That frame is 9 bytes: six in front of the
    // data, two data bytes and the check byte, so index 6 is the first data byte.
    void damagedFramesAreNotGood_data()
    {
        QTest::addColumn<QByteArray>("frame");
        const QByteArray good = EpsonFrame::build(5, 0x2C, QByteArray::fromHex("0001"));
        QByteArray badSum = good;
        // Adding one, rather than storing a fixed value, guarantees that the byte differs from the
        // right one whatever the checksum is.
        badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) + 1);
        QByteArray badHeader = good;
        badHeader[2] = 0x01;
        QByteArray badData = good;
        badData[6] = 0x01;
        QTest::newRow("check byte") << badSum;
        QTest::newRow("third header byte") << badHeader;
        QTest::newRow("data byte") << badData;
        QTest::newRow("cut short") << good.left(good.size() - 1);
        QTest::newRow("empty") << QByteArray();
    }

    void damagedFramesAreNotGood()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!EpsonFrame::isGood(frame));
        // Reading what a damaged frame holds stays inside it.
        QVERIFY(EpsonFrame::dataOf(frame).size() <= qMax(0, frame.size() - 7));
    }

    // After 255 the count returns to 1 and not to 0, so a plain 8-bit increment would not do.
    void sequenceRunsOneTo255()
    {
        QCOMPARE(EpsonFrame::nextSequence(1), quint8(2));
        QCOMPARE(EpsonFrame::nextSequence(0xFE), quint8(0xFF));
        QCOMPARE(EpsonFrame::nextSequence(0xFF), quint8(1));
    }

    // Journal text, frames and a lone 0xAA, in every chunking: the same
    // text and the same frames come out.
    void readerSplitsJournalAndFramesAtEveryByte()
    {
        // The second frame carries a whole 41-byte status, so the splits also fall inside long
        // data and not just inside a header.
        const QByteArray first = EpsonFrame::build(2, 0x70, QByteArray());
        const QByteArray second = EpsonFrame::build(3, 0x2C, receiptStatus(0, false, true, 0x2E, 450, 701));
        QByteArray damaged = EpsonFrame::build(4, 0x2D, QByteArray::fromHex("FFFF"));
        // Spoils the check byte only; the length byte stays right, so the reader can still tell
        // where this frame ends.
        damaged[damaged.size() - 1] = 0;
        // An 0xAA inside journal text not followed by 0x55 stays text.
        const QByteArray journal = "RACUN 700\r\n\xAA" "B\r\n";
        const QByteArray input = journal + first + second + "kraj" + damaged;
        for (const Split &split : splits(input)) {
            EpsonFrameReader reader;
            QByteArray text;
            QList<QByteArray> frames;
            for (const QByteArray &chunk : split.chunks) {
                reader.append(chunk);
                QByteArray piece;
                // The reader must be asked until it says None, since one chunk can complete
                // several pieces, such as journal text followed by two frames. The next chunk is
                // appended only after that.
                for (EpsonFrameReader::Piece kind; (kind = reader.next(&piece)) != EpsonFrameReader::None;) {
                    if (kind == EpsonFrameReader::Journal)
                        text += piece;
                    else
                        frames << piece;
                }
                // Once drained, the reader may hold no more than one unfinished frame, which
                // bounds its memory on an endless stream.
                QVERIFY(reader.buffer().size() <= EpsonFrame::MaxFrameSize);
            }
            // Journal text may arrive in pieces of any length depending on the split, so only the
            // joined text is compared. Frames must come out whole.
            QCOMPARE(text, journal + "kraj");
            // The damaged frame is delivered like the others: the reader cuts by length and leaves
            // the checksum to its caller. The outer parentheses keep the commas in the braces from
            // being taken as macro arguments.
            QCOMPARE(frames, (QList<QByteArray>{first, second, damaged}));
            QVERIFY2(reader.isEmpty(), qPrintable(split.name));
        }
    }

    // A trailing 0xAA may be the first half of a frame start, so the text in front of it is
    // released at once while the byte itself stays buffered until the next one decides.
    void readerWaitsOnALoneFrameStart()
    {
        EpsonFrameReader reader;
        reader.append("abc\xAA");
        QByteArray piece;
        QCOMPARE(reader.next(&piece), EpsonFrameReader::Journal);
        QCOMPARE(piece, QByteArray("abc"));
        QCOMPARE(reader.next(&piece), EpsonFrameReader::None);
        QCOMPARE(reader.buffer(), QByteArray("\xAA"));
    }

    // One letter may become several characters, such as the euro sign to EUR, and what has no
    // replacement becomes one question mark per character. Tab, brackets and percent pass, while
    // plus, equals and dollar do not.
    void textFollowsTheDeviceRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("national letters") << QString::fromUtf8("Čaša đubreta €") << "Casa djubreta EUR";
        QTest::newRow("all pairs") << QString::fromUtf8("čćČĆĐđŽžŠš") << "ccCCDjdjZzSs";
        QTest::newRow("cut at 40") << QString(50, 'a') << QString(40, 'a');
        QTest::newRow("outside Latin-1") << QString::fromUtf8("Жито") << "????";
        QTest::newRow("Latin-1 letter") << QString::fromUtf8("café") << "caf?";
        QTest::newRow("symbols") << "1+1=2 $5 (50%)" << "1?1?2 ?5 (50%)";
        QTest::newRow("control") << QStringLiteral("a\x01" "b\tc") << QStringLiteral("a?b\tc");
        // The explicit length 5 carries the NUL into the QString; without it the conversion would
        // stop there and translate() would never see it.
        QTest::newRow("stops at NUL") << QString::fromLatin1("ab\0cd", 5) << "ab";
    }

    void textFollowsTheDeviceRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EpsonText::translate(text), expected);
    }

    // Fixed fields hold their width in bytes, whatever the text: nothing
    // behind them moves.
    void fieldsKeepTheirWidth()
    {
        // The width counts UTF-8 bytes, not characters. In the two-byte letter cases below, abc
        // plus é needs 5 bytes, so a width of 4 gives abc and a space; three é need 6, so a width
        // of 5 gives two and a space.
        QCOMPARE(EpsonText::fitted("Kafa", 8), QByteArray("Kafa    "));
        QCOMPARE(EpsonText::fitted(QString(50, 'x'), 40), QByteArray(40, 'x'));
        // A two-byte letter that does not fit whole is left out.
        QCOMPARE(EpsonText::fitted(QString::fromUtf8("abcé"), 4), QByteArray("abc "));
        QCOMPARE(EpsonText::fitted(QString::fromUtf8("ééé"), 5), QByteArray("\xC3\xA9\xC3\xA9 "));
        QCOMPARE(EpsonText::padded("ab", 5), QByteArray("ab   "));
        // Unlike fitted(), padded() does not cut: six characters stay six with a width of 3, so
        // the caller must limit the text first.
        QCOMPARE(EpsonText::padded("abcdef", 3), QByteArray("abcdef"));
    }

    void operatorNamesFitSixteen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short, padded") << "Ana" << "Ana";
        QTest::newRow("sixteen") << "Ana Anic Petrovi" << "Ana Anic Petrovi";
        // The name has 20 characters. Shortening the word before the last gives Prodavac P.Smjene,
        // still 17, so the first word is shortened as well and 10 remain. A name of one word has
        // nothing to shorten and is cut at 16.
        QTest::newRow("two passes") << "Prodavac Prve Smjene" << "P.P.Smjene";
        QTest::newRow("one word") << "Superkalifragilisticki" << "Superkalifragili";
        QTest::newRow("one-letter word") << "Marko A Markovic Jr" << "Marko A M.Jr";
        QTest::newRow("national letters") << QString::fromUtf8("Đorđe Šćekić") << "Djordje Scekic";
    }

    void operatorNamesFitSixteen()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The record is a 2-byte number, a 16-byte name and a 2-byte number. 0x10005 does not fit
        // the last field, and its low 16 bits, 0005, are what is kept.
        const QByteArray record = EpsonText::operatorRecord(3, 0x10005, name);
        QCOMPARE(record.size(), 20);
        QCOMPARE(record.left(2), QByteArray::fromHex("0003"));
        QCOMPARE(record.mid(2, 16), expected.toUtf8().leftJustified(16, ' '));
        QCOMPARE(record.mid(18), QByteArray::fromHex("0005"));
    }

    void numbersAndDays()
    {
        // Numbers go high byte first. Amounts are in hundredths, so 1.5 is 150 or 0x96, and
        // quantities in thousandths, so 2.5 is 2500 or 0x9C4.
        QCOMPARE(EpsonText::int32(0x01020304), QByteArray::fromHex("01020304"));
        QCOMPARE(EpsonText::amount4(1.5), QByteArray::fromHex("00000096"));
        QCOMPARE(EpsonText::amount4(-1.5), QByteArray::fromHex("FFFFFF6A"));
        QCOMPARE(EpsonText::quantity4(2.5), QByteArray::fromHex("000009C4"));
        // Days count from Sunday as 1, whereas QDate::dayOfWeek() gives Sunday 7 and Monday 1.
        QCOMPARE(EpsonText::weekDay(QDate(2026, 1, 4)), 1);  // Sunday
        QCOMPARE(EpsonText::weekDay(QDate(2026, 1, 5)), 2);  // Monday
        QCOMPARE(EpsonText::weekDay(QDate(2026, 1, 10)), 7); // Saturday
    }

    void receiptStatusIsRead()
    {
        EpsonReply::ReceiptStatus status;
        QVERIFY(EpsonReply::receiptStatus(receiptStatus(0, false, true, 0x012E, 450, 701), &status));
        QCOMPARE(status.error, 0);
        QVERIFY(!status.open);
        QVERIFY(status.closed);
        // The reply carries 0x012E here and the test compares the low byte alone, so code that
        // looks at lastCommand has to mask it too.
        QCOMPARE(status.lastCommand & 0xFF, 0x2E);
        QCOMPARE(status.amount, 4.50);
        QCOMPARE(status.lastReceipt, 701);
        QVERIFY(status.report.contains("\r\nGreska: Nema greške"));
        QVERIFY(status.report.contains("\r\nIznos racuna: 4.50"));
        QVERIFY(EpsonReply::receiptStatus(receiptStatus(13, true, false, 0x2E, 0, 0), &status));
        QCOMPARE(EpsonReply::receiptErrorText(status.error), QStringLiteral("PLU nije programiran"));
        // One byte short: not read at all.
        QVERIFY(!EpsonReply::receiptStatus(receiptStatus(0, false, true, 0x2E, 450, 701).left(40), &status));
    }

    void xInformationIsRead()
    {
        // The six 5-byte fields from offset 81 hold 1.00 to 6.00, and the day's turnover is their
        // sum, 21.00. The Z number is the last two bytes, so a reply of 196 bytes is refused.
        QByteArray data(197, '\0');
        for (int i = 0; i < 6; ++i)
            data.replace(81 + 5 * i, 5, bigEndian(100 * (i + 1), 5));
        data.replace(195, 2, bigEndian(42, 2));
        data.replace(32, 5, bigEndian(1234, 5));
        EpsonReply::XInfo info;
        QVERIFY(EpsonReply::xInfo(data, &info));
        QCOMPARE(info.dayTurnover, 21.0);
        QCOMPARE(info.zNumber, 42);
        QVERIFY(info.report.contains("\r\nPromet po placanjima: 12.34, 0.00"));
        QVERIFY(info.report.contains("\r\nBroj zadnjeg z izvjestaja: 42"));
        QVERIFY(!EpsonReply::xInfo(data.left(196), &info));
    }

    void itemsAreRead()
    {
        // The record is 61 bytes long, with the price at offset 12, the group byte at 16 and the
        // name at 17. The group byte counts from 1 and taxGroup from 0, so 2 reads as 1.
        const QByteArray full = bigEndian(7, 4) + bigEndian(7, 4) + bigEndian(2500, 4) + bigEndian(150, 4) + QByteArray(1, 2)
                                + QByteArray("Kafa").leftJustified(40, ' ') + bigEndian(12000, 4);
        EpsonReply::Item item;
        QVERIFY(EpsonReply::item(full, 40, &item));
        QCOMPARE(item.first, 7);
        QCOMPARE(item.price, 1.50);
        QCOMPARE(item.taxGroup, 1);
        QCOMPARE(item.name, QStringLiteral("Kafa"));
        QCOMPARE(item.stock, 12.0);
        QCOMPARE(item.quantity, 2.5);
        // Missing trailing bytes read as 0, a missing group byte as 255.
        QVERIFY(EpsonReply::item(full.left(14), 40, &item));
        QCOMPARE(item.price, 0.0);
        QCOMPARE(item.taxGroup, 254);
        QVERIFY(item.name.isEmpty());
        QCOMPARE(item.stock, 0.0);
        // Two bytes: the device does not know the item.
        QVERIFY(!EpsonReply::item(QByteArray(2, '\0'), 40, &item));
    }

    // A field above 0x7FFFFFFF gives 0 instead of wrapping. This also holds for a negative 5-byte
    // amount: FFFFFFFB2E, which is written for -12.34, reads back as 0.
    void fieldsBeyondInt32ReadAsZero()
    {
        QCOMPARE(EpsonReply::number(bigEndian(0x7FFFFFFF, 5), 0, 5), qint64(0x7FFFFFFF));
        QCOMPARE(EpsonReply::number(bigEndian(0x80000000LL, 5), 0, 5), qint64(0));
        QCOMPARE(EpsonReply::number(QByteArray::fromHex("FFFFFFFB2E"), 0, 5), qint64(0));
        QCOMPARE(EpsonReply::number(QByteArray::fromHex("0102"), 1, 2), qint64(0)); // past the end
    }

    void taxRatesDateAndErrors()
    {
        QList<double> rates;
        // Six 2-byte rates in hundredths and six further bytes make 18, and 17 are refused.
        const QByteArray data = bigEndian(2100, 2) + bigEndian(700, 2) + bigEndian(0, 2) + bigEndian(0, 2) + bigEndian(0, 2) + bigEndian(1000, 2)
                                + QByteArray(6, char(0xFF));
        QVERIFY(EpsonReply::taxRates(data, &rates));
        QCOMPARE(rates, (QList<double>{21, 7, 0, 0, 0, 10}));
        QVERIFY(!EpsonReply::taxRates(data.left(17), &rates));

        QDateTime when;
        bool summer = false;
        // The bytes are minutes, hours, day, month and year in BCD, then one byte, then the
        // two-byte summer flag. Five bytes without the flag are refused, and so is minute 99.
        QVERIFY(EpsonReply::dateTime(QByteArray::fromHex("3014150126") + QByteArray::fromHex("00FFFF"), &when, &summer));
        QCOMPARE(when, QDateTime(QDate(2026, 1, 15), QTime(14, 30)));
        QVERIFY(summer);
        QVERIFY(!EpsonReply::dateTime(QByteArray::fromHex("3014150126"), &when, &summer));
        QVERIFY(!EpsonReply::dateTime(QByteArray::fromHex("9914150126000000"), &when, &summer));

        QCOMPARE(EpsonReply::errorText(0x02), QStringLiteral("Nema papira"));
        QCOMPARE(EpsonReply::errorText(0x26), QStringLiteral("Greska  u memoriji terminala"));
        QCOMPARE(EpsonReply::errorText(0x99), QStringLiteral("Nepoznata greska kod: 153"));
        QVERIFY(EpsonReply::errorHolds(0x02) && EpsonReply::errorHolds(0x05) && !EpsonReply::errorHolds(0x2A));
        QCOMPARE(EpsonReply::receiptErrorText(20), QStringLiteral("Nepoznata greska20"));
        // Yes is exactly two FF bytes and no is exactly two zero bytes. An empty reply is
        // therefore neither, and a caller must not take "not yes" for "no".
        QVERIFY(EpsonReply::isYes(QByteArray::fromHex("FFFF")) && !EpsonReply::isYes(QByteArray::fromHex("FFFF00")));
        QVERIFY(EpsonReply::isNo(QByteArray(2, '\0')) && !EpsonReply::isNo(QByteArray()));
    }
};

// The test class with Q_OBJECT lives in a .cpp, so the moc output has to be included after it for
// the meta-object code to be compiled.
QTEST_MAIN(TstEpsonFrame)
#include "tst_epsonframe.moc"
