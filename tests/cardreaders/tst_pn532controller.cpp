// The NFC controller driver against a scripted transport: the packets of
// every operation, their results, and copies out of answers bounded by the
// room given and by the bytes received.
#include "FakeChip.h"
#include "PN532Controller.h"
#include "ReaderFixture.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// The bytes are copied, so the result keeps its value when the buffer is overwritten later. The
// caller must make sure that data really holds length bytes.
QByteArray bytes(const uint8_t *data, int length)
{
    return QByteArray(reinterpret_cast<const char *>(data), length);
}

// The pointer goes into the array's own storage and is no copy. In a call such as u8(hex("3004"))
// the temporary array lives until the end of the full expression, which covers the call it is
// passed to. Kept in a variable, such a pointer would dangle.
const uint8_t *u8(const QByteArray &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

// What the function wrote to standard output.
QByteArray stdoutOf(const std::function<void()> &write)
{
    QTemporaryFile file;
    // Without a file the result is empty. The checks in debugOutput expect at least a newline, so
    // this shows up there as a failed comparison.
    if (!file.open())
        return QByteArray();
    // Text still waiting in stdio's buffer belongs to the real output. Unflushed, it would land in
    // the file ahead of what write prints.
    fflush(stdout);
    // dup2 closes the old descriptor 1, so a second descriptor has to hold the real output open
    // until it is put back.
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    write();
    // What write printed may still be in stdio's buffer. It must leave while descriptor 1 means
    // the file; after the next line it would go to the real output and be missing from the result.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // Both descriptors share one file position, which the writing has moved to the end. Reading
    // from there would give nothing.
    file.seek(0);
    return file.readAll();
}

} // namespace

using Op = std::function<bool(PN532Controller &)>;
// A QTest data table stores its values by meta-type, so addColumn<Op> and QFETCH(Op, op) need the
// type declared here.
Q_DECLARE_METATYPE(Op)

class TestPN532Controller : public QObject
{
    Q_OBJECT

private slots:
    // powerUp works through the transport's own calls, one to initialise and one to wake the chip,
    // and sends no command packet.
    void powerUpWakesTheChip()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        controller.powerUp();
        QCOMPARE(chip.initialized, 1);
        QCOMPARE(chip.wokenUp, 1);
        QVERIFY(chip.packets.isEmpty());
    }

    // Four answer bytes make one number, the first byte highest: 32 01 06 07 gives 0x32010607.
    // Zero is the failure result, both for a command that was not accepted and for a short answer.
    void firmwareVersion()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        chip.answer(hex("32010607"));
        QCOMPARE(controller.firmwareVersion(), 0x32010607u);
        QCOMPARE(chip.packets, QList<QByteArray>{hex("02")});
        QCOMPARE(chip.timeouts, QList<int>{1000});
        // The controller offers 64 bytes of room though four are needed, so a short answer can be
        // told only by the number of bytes received.
        QCOMPARE(chip.rooms, QList<int>{64});
        chip.transmitResults = {-2};
        QCOMPARE(controller.firmwareVersion(), 0u);
        // Two bytes are no version: the rest would be what the buffer held.
        chip.answer(hex("3201"));
        QCOMPARE(controller.firmwareVersion(), 0u);
    }

    // Operations whose answer carries no data: true when the chip answers.
    void acknowledgedOperations_data()
    {
        // A row holds the call as a lambda with fixed arguments and the exact packet it must send,
        // so one test body serves all five operations.
        QTest::addColumn<Op>("op");
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("configureSam") << Op([](PN532Controller &c) { return c.configureSam(); }) << hex("14011401");
        // The argument 0x01 leaves as 0x95: the bits 0x80, 0x10 and 0x04 are set besides the one
        // asked for.
        QTest::newRow("writeGpio") << Op([](PN532Controller &c) { return c.writeGpio(0x01); }) << hex("0e9500");
        QTest::newRow("setActivationRetries") << Op([](PN532Controller &c) { return c.setActivationRetries(3); })
                                              << hex("3205ff0103");
        // Both arguments end up in one byte: 0x02 and 0x01 give 0x03.
        QTest::newRow("switchRfField") << Op([](PN532Controller &c) { return c.switchRfField(0x02, 0x01); })
                                       << hex("320103");
        // The register address goes out high byte first, 0x1234 as 12 34, and the value follows
        // it.
        QTest::newRow("writeRegister") << Op([](PN532Controller &c) { return c.writeRegister(0x1234, 9); })
                                       << hex("08123409");
    }

    void acknowledgedOperations()
    {
        QFETCH(Op, op);
        QFETCH(QByteArray, packet);
        FakeChip chip;
        PN532Controller controller(&chip);
        // An empty answer is still an answer: these operations take zero received bytes as success
        // and a negative result as failure.
        chip.answer(QByteArray());
        QVERIFY(op(controller));
        // value(0) gives an empty array when nothing was sent, so a missing packet fails the
        // comparison instead of tripping an index check. toHex makes a mismatch readable.
        QCOMPARE(chip.packets.value(0).toHex(), packet.toHex());
        // The transport reports -1 for a wrong acknowledgement and -2 for a missing one. Either
        // has to end the operation with false.
        chip.transmitResults = {-1};
        QVERIFY(!op(controller));
        chip.transmitResults = {-2};
        QVERIFY(!op(controller));
        chip.fail(-3);
        QVERIFY(!op(controller));
        // Four calls were made, but the answer was asked for twice: after the good transmit and
        // for the scripted receive error -3. A failed transmit must not be followed by a receive,
        // which would wait for an answer to a command the chip never accepted.
        QCOMPARE(chip.rooms.size(), 2);
    }

    void registersAndGpio()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        chip.answer(hex("5a"));
        QCOMPARE(controller.readRegister(0x0102), uint8_t(0x5A));
        // The address is sent high byte first, as in writeRegister, but after command byte 06
        // instead of 08.
        QCOMPARE(chip.packets.last(), hex("060102"));
        chip.answer(QByteArray());
        // The function returns the register's byte itself and has no separate error result;
        // without data it gives 0.
        QCOMPARE(controller.readRegister(0x0102), uint8_t(0));

        // 0xEE differs from the scripted answer, so a change of pins can be told from a value left
        // alone.
        uint8_t pins = 0xEE;
        chip.answer(hex("3f"));
        QVERIFY(controller.readGpio(&pins));
        QCOMPARE(pins, uint8_t(0x3F));
        QCOMPARE(chip.packets.last(), hex("0c"));
        // A failed read reports failure instead of the byte the buffer held.
        pins = 0xEE;
        chip.answer(QByteArray());
        QVERIFY(!controller.readGpio(&pins));
        chip.fail(-2);
        QVERIFY(!controller.readGpio(&pins));
        // Neither the empty answer nor the receive error may touch the caller's byte.
        QCOMPARE(pins, uint8_t(0xEE));
    }

    void readTargetId_data()
    {
        // Byte 0 of the answer is the number of targets, byte 1 the target's number, bytes 2 to 4
        // what the card said of its type, byte 5 the UID length, and the UID follows. room is the
        // size the caller states for its buffer.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("uid");
        QTest::newRow("four bytes") << hex("0101000408" "04deadbeef") << 7 << true << hex("deadbeef");
        QTest::newRow("seven bytes") << hex("0101004400" "0704a22b1a6f5380") << 7 << true << hex("04a22b1a6f5380");
        QTest::newRow("no target") << hex("00") << 7 << false << QByteArray();
        // The count has to be exactly 1: with 2 the answer is refused although a complete UID
        // follows.
        QTest::newRow("two targets") << hex("0201000408" "04deadbeef") << 7 << false << QByteArray();
        // Bounded copies: by the room given and by the bytes that came.
        QTest::newRow("longer than the room") << hex("0101004400" "0a0102030405060708090a") << 7 << false << QByteArray();
        // The length byte says 7 but three bytes follow. Copying by the length byte alone would
        // take four bytes that never came.
        QTest::newRow("cut short") << hex("0101000408" "07deadbe") << 7 << false << QByteArray();
        // The answer ends after four bytes, before index 5, where the UID length would be.
        QTest::newRow("no length byte") << hex("01010004") << 7 << false << QByteArray();
        // The ten-byte UID refused above passes with a room of 10, so the room decides and not the
        // length as such.
        QTest::newRow("ten bytes with room") << hex("0101004400" "0a0102030405060708090a") << 10 << true
                                             << hex("0102030405060708090a");
    }

    void readTargetId()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, room);
        QFETCH(bool, found);
        QFETCH(QByteArray, uid);
        FakeChip chip;
        PN532Controller controller(&chip);
        chip.answer(answer);
        uint8_t buffer[10];
        // The filling marks bytes that were not written, which lets the failure branch check the
        // whole buffer.
        std::memset(buffer, 0xCC, sizeof buffer);
        // length works in both directions: the room goes in and the UID length comes out.
        uint8_t length = uint8_t(room);
        QCOMPARE(controller.readTargetId(0x00, buffer, &length, 700), found);
        QCOMPARE(chip.packets.value(0), hex("4a0100"));
        QCOMPARE(chip.timeouts.value(0), 700);
        if (found) {
            QCOMPARE(bytes(buffer, length), uid);
        } else {
            // A refused answer leaves all ten bytes and the length as they were, so the bounds
            // have to be checked before the first byte is copied.
            QCOMPARE(bytes(buffer, sizeof buffer), QByteArray(10, '\xCC'));
            QCOMPARE(length, uint8_t(room));
        }
    }

    void initiatorExchange()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        // The answer 01 02 means one target with number 2. The controller keeps that number for
        // the exchange packets below, which begin with 40 02. The listing that finds nothing in
        // between does not change it.
        chip.answer(hex("0102"));
        QVERIFY(controller.listPassiveTarget());
        QCOMPARE(controller.listedTarget(), uint8_t(2));
        QCOMPARE(chip.timeouts.last(), 30000);
        chip.answer(hex("00"));
        QVERIFY(!controller.listPassiveTarget());

        const QByteArray block = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        // The room of 17 is one status byte plus a block of 16. length comes back as 16 because
        // the status byte is taken off before the response reaches the caller.
        uint8_t response[17];
        uint8_t length = sizeof response;
        chip.answer(hex("00") + block);
        QVERIFY(controller.exchangeData(u8(hex("3004")), 2, response, &length));
        QCOMPARE(chip.packets.last(), hex("40023004"));
        // The controller hands its header, 40 02, and the caller's data to the transport as two
        // parts. packets holds them joined, bodies the second part alone.
        QCOMPARE(chip.bodies.last(), hex("3004"));
        QCOMPARE(chip.rooms.last(), 17);
        QCOMPARE(length, uint8_t(16));
        QCOMPARE(bytes(response, 16), block);
        // Too little room: the transport refuses the answer.
        length = 4;
        chip.answer(hex("00") + block);
        QVERIFY(!controller.exchangeData(u8(hex("3004")), 2, response, &length));
        // With the full room restored, the next two refusals come from the non-zero status 14 and
        // from the missing status byte, not from a lack of space.
        length = sizeof response;
        chip.answer(hex("14"));
        QVERIFY(!controller.exchangeData(u8(hex("3004")), 2, response, &length));
        // No status byte at all.
        chip.answer(QByteArray());
        QVERIFY(!controller.exchangeData(u8(hex("3004")), 2, response, &length));

        // releaseTarget answers with 0 or 1 and uses its argument, not the listed target: the
        // packet is 52 01 although target 2 was listed.
        chip.transmitResults = {-2};
        QCOMPARE(controller.releaseTarget(1), 0);
        chip.answer(hex("00"));
        QCOMPARE(controller.releaseTarget(1), 1);
        QCOMPARE(chip.packets.last(), hex("5201"));
    }

    void blockArithmetic_data()
    {
        // MIFARE Classic sectors have four blocks up to block 127 and sixteen from 128 on. The
        // rows test both sides of that border: 132 divides by four but lies inside the sector 128
        // to 143, so it is neither first nor trailer, while 143 is the trailer.
        QTest::addColumn<uint>("block");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("trailer");
        QTest::newRow("0") << 0u << true << false;
        QTest::newRow("3") << 3u << false << true;
        QTest::newRow("4") << 4u << true << false;
        QTest::newRow("127") << 127u << false << true;
        QTest::newRow("128") << 128u << true << false;
        QTest::newRow("132") << 132u << false << false;
        QTest::newRow("143") << 143u << false << true;
        QTest::newRow("144") << 144u << true << false;
    }

    void blockArithmetic()
    {
        QFETCH(uint, block);
        QFETCH(bool, first);
        QFETCH(bool, trailer);
        QCOMPARE(PN532Controller::isFirstBlock(block), first);
        QCOMPARE(PN532Controller::isTrailerBlock(block), trailer);
    }

    void mifareBlocks()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        const QByteArray key = hex("ffffffffffff");
        chip.answer(hex("00"));
        // The packet has one byte for the block, so 0x104 goes out as 04. The six key bytes come
        // next and the UID last. The argument after the block selects the key: 0 gives card
        // command 60, 1 gives 61.
        QVERIFY(controller.mifareAuthenticate(u8(hex("deadbeef")), 4, 0x104, 0, u8(key)));
        QCOMPARE(chip.packets.last().toHex(), hex("40016004ffffffffffffdeadbeef").toHex());
        chip.answer(hex("14"));
        QVERIFY(!controller.mifareAuthenticate(u8(hex("deadbeef")), 4, 4, 1, u8(key)));
        // Byte 2 is the card command; 40 and the target number stand before it.
        QCOMPARE(uint8_t(chip.packets.last().at(2)), uint8_t(0x61));
        chip.answer(QByteArray());
        QVERIFY(!controller.mifareAuthenticate(u8(hex("deadbeef")), 4, 4, 1, u8(key)));
        // The controller keeps a 7-byte UID: a longer one is refused unsent.
        const int sent = chip.packets.size();
        QVERIFY(!controller.mifareAuthenticate(u8(hex("0102030405060708")), 8, 4, 0, u8(key)));
        QCOMPARE(chip.packets.size(), sent);

        const QByteArray block = QByteArray(16, '\x42');
        uint8_t data[16] = {};
        chip.answer(hex("00") + block);
        QVERIFY(controller.mifareReadBlock(8, data));
        QCOMPARE(chip.packets.last(), hex("40013008"));
        QCOMPARE(bytes(data, 16), block);
        // Clearing data makes a stray write visible. The first answer below has an error status,
        // the second a good status but 4 of the 16 bytes, and neither may leave anything in data.
        std::memset(data, 0, sizeof data);
        chip.answer(hex("14"));
        QVERIFY(!controller.mifareReadBlock(8, data));
        chip.answer(hex("0042424242"));
        QVERIFY(!controller.mifareReadBlock(8, data));
        QCOMPARE(bytes(data, 16), QByteArray(16, '\0'));

        chip.answer(hex("00"));
        QVERIFY(controller.mifareWriteBlock(9, u8(block)));
        // The packet is a0, the block number and the full 16 bytes. The card's reply has no data,
        // so the status byte alone decides the result.
        QCOMPARE(chip.packets.last(), hex("4001a009") + block);
        chip.answer(QByteArray());
        QVERIFY(!controller.mifareWriteBlock(9, u8(block)));

        uint8_t page[4] = {};
        // The page number is checked before sending: 64 is refused and the count of packets stays.
        const int before = chip.packets.size();
        QVERIFY(!controller.ultralightReadPage(64, page));
        QCOMPARE(chip.packets.size(), before);
        // Four bytes after the status, one page, are enough for success; the two bytes of the next
        // answer are not.
        chip.answer(hex("0001020304"));
        QVERIFY(controller.ultralightReadPage(3, page));
        QCOMPARE(bytes(page, 4), hex("01020304"));
        chip.answer(hex("000102"));
        QVERIFY(!controller.ultralightReadPage(3, page));
        chip.answer(hex("00"));
        QVERIFY(controller.ultralightWritePage(5, u8(hex("a1a2a3a4"))));
        // A page write uses card command a2 with four bytes, where a block write uses a0 with
        // sixteen.
        QCOMPARE(chip.packets.last(), hex("4001a205a1a2a3a4"));
    }

    void ndef()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        // One answer is queued for each of the three blocks that formatting writes.
        for (int i = 0; i < 3; ++i)
            chip.answer(hex("00"));
        QVERIFY(controller.mifareFormatNdef());
        QCOMPARE(chip.packets.size(), 3);
        // Blocks 1, 2 and 3 are written in this order. Block 3 is the sector trailer with the keys
        // and access bits; written last, it cannot change the conditions under which the other two
        // are written.
        QCOMPARE(chip.packets.at(0), hex("4001a001" "140103e103e103e103e103e103e103e1"));
        QCOMPARE(chip.packets.at(1), hex("4001a002" "03e103e103e103e103e103e103e103e1"));
        QCOMPARE(chip.packets.at(2), hex("4001a003" "a0a1a2a3a4a5787788c1ffffffffffff"));
        // Stops at the first failed write.
        chip.packets.clear();
        // The one empty answer fails the first write. packets was cleared so that the count below
        // is of this run alone.
        chip.answer(QByteArray());
        QVERIFY(!controller.mifareFormatNdef());
        QCOMPARE(chip.packets.size(), 1);

        chip.packets.clear();
        // The three data blocks of a sector hold 48 bytes. Nine stand before the URL and one
        // terminator after it, which leaves 48 - 9 - 1 = 38 characters.
        const QByteArray longest(38, 'x');
        // Sectors 0 and 16 lie outside the range, and a URL that is empty, null or 39 characters
        // long does not qualify. All five are refused before the first packet, since a refusal
        // halfway would leave a sector partly written.
        QVERIFY(!controller.mifareWriteNdefUri(0, 0x01, "a.me"));
        QVERIFY(!controller.mifareWriteNdefUri(16, 0x01, "a.me"));
        QVERIFY(!controller.mifareWriteNdefUri(1, 0x01, ""));
        QVERIFY(!controller.mifareWriteNdefUri(1, 0x01, QByteArray(39, 'x').constData()));
        QVERIFY(!controller.mifareWriteNdefUri(1, 0x01, nullptr));
        QVERIFY(chip.packets.isEmpty());
        for (int i = 0; i < 4; ++i)
            chip.answer(hex("00"));
        QVERIFY(controller.mifareWriteNdefUri(2, 0x04, longest.constData()));
        QCOMPARE(chip.packets.size(), 4);
        // mid(4) cuts off 40, the target number, a0 and the block number, which leaves the 16 card
        // bytes of each packet.
        const QByteArray area = chip.packets.at(0).mid(4) + chip.packets.at(1).mid(4) + chip.packets.at(2).mid(4);
        // Two length bytes depend on the URL. For 38 characters 2b is 43, the five bytes d1 01 27
        // 55 04 plus the URL, and 27 is 39, the prefix code 04 plus the URL.
        QCOMPARE(area.left(9).toHex(), hex("000003" "2b" "d101" "27" "55" "04").toHex());
        QCOMPARE(area.mid(9, 38), longest);
        // 9 + 38 = 47 is the last index of the three blocks, so the terminator just fits.
        QCOMPARE(uint8_t(area.at(47)), uint8_t(0xFE));
        // Sector 2 starts at block 2 * 4 = 8 and its trailer is block 8 + 3 = 11, the 0b in the
        // fourth packet.
        QCOMPARE(chip.packets.at(0).left(4), hex("4001a008"));
        QCOMPARE(chip.packets.at(3), hex("4001a00b" "d3f7d3f7d3f77f078840ffffffffffff"));
        // A short URL pads with zeros after the terminator.
        chip.packets.clear();
        for (int i = 0; i < 4; ++i)
            chip.answer(hex("00"));
        QVERIFY(controller.mifareWriteNdefUri(1, 0x01, "a.me"));
        // For four characters the lengths are 4 + 5 = 9 and 4 + 1 = 5. The content takes 9 + 4 + 1
        // = 14 bytes, so two zeros fill the block.
        QCOMPARE(chip.packets.at(0).mid(4).toHex(), hex("000003" "09" "d101" "05" "55" "01" "612e6d65" "fe" "0000").toHex());
    }

    void targetMode()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        chip.answer(hex("08"));
        // The result tells the outcomes apart: 1 for an answer with data, 0 for a time-out, -2 for
        // an empty answer or another receive error, and -1 when the command was not accepted.
        QCOMPARE(controller.initAsTarget(500), 1);
        QCOMPARE(chip.packets.last().size(), 44);
        QCOMPARE(chip.packets.last().left(8), hex("8c00000000000040"));
        QCOMPARE(chip.packets.last().right(8), hex("0646666d01011000"));
        QCOMPARE(chip.timeouts.last(), 500);
        chip.fail(-2);
        QCOMPARE(controller.initAsTarget(500), 0);
        chip.answer(QByteArray());
        QCOMPARE(controller.initAsTarget(500), -2);
        chip.fail(-3);
        QCOMPARE(controller.initAsTarget(500), -2);
        chip.transmitResults = {-1};
        QCOMPARE(controller.initAsTarget(500), -1);

        uint8_t buffer[8] = {};
        chip.answer(hex("00aabb"));
        // The result counts the data without the status byte: 00 aa bb gives 2, and aa is at
        // buffer[0].
        QCOMPARE(controller.targetGetData(buffer, sizeof buffer), 2);
        QCOMPARE(chip.packets.last(), hex("86"));
        QCOMPARE(chip.timeouts.last(), 3000);
        QCOMPARE(bytes(buffer, 2), hex("aabb"));
        // A non-zero status gives -5, which a caller can tell from 0 for an empty answer and -1
        // for a failed transmit.
        chip.answer(hex("29"));
        QCOMPARE(controller.targetGetData(buffer, sizeof buffer), -5);
        chip.answer(QByteArray());
        QCOMPARE(controller.targetGetData(buffer, sizeof buffer), 0);
        chip.transmitResults = {-2};
        QCOMPARE(controller.targetGetData(buffer, sizeof buffer), -1);

        chip.answer(hex("00"));
        QVERIFY(controller.targetSetData(u8(hex("0102")), 2, u8(hex("03")), 1));
        QCOMPARE(chip.packets.last(), hex("8e010203"));
        // A header of 70 bytes without a body is accepted and reaches the transport in the body's
        // place. When there is a body too, that place is taken and the call is refused.
        const QByteArray big(70, '\x11');
        chip.answer(hex("00"));
        QVERIFY(controller.targetSetData(u8(big), 70));
        QCOMPARE(chip.packets.last(), hex("8e") + big);
        QCOMPARE(chip.bodies.last(), big);
        QVERIFY(!controller.targetSetData(u8(big), 70, u8(hex("03")), 1));
        chip.answer(hex("01"));
        QVERIFY(!controller.targetSetData(u8(hex("0102")), 2));
        chip.answer(QByteArray());
        QVERIFY(!controller.targetSetData(u8(hex("0102")), 2));
    }

    void felicaPoll_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("systemCode");
        // After the target count and number come the FeliCa length byte, response code 01, IDm and
        // PMm. The length counts itself: 1 + 1 + 8 + 8 = 18, or 20 with a two-byte system code at
        // the end.
        const QByteArray cards = hex("0101");
        const QByteArray idm = hex("0102030405060708");
        const QByteArray pmm = hex("1112131415161718");
        // This answer has no system code, so the caller's variable keeps the 0xBEEF it was set to.
        // In the next row 88 b4 is read high byte first.
        QTest::newRow("length 18") << cards + hex("1201") + idm + pmm << 1 << 0xBEEF;
        QTest::newRow("length 20") << cards + hex("1401") + idm + pmm + hex("88b4") << 1 << 0x88B4;
        QTest::newRow("no card") << hex("00") << 0 << 0xBEEF;
        QTest::newRow("two cards") << hex("02") << -3 << 0xBEEF;
        // The length byte says 16, which is neither 18 nor 20, and is refused although 18 bytes
        // came. The next row claims 20 when 18 came.
        QTest::newRow("bad length") << cards + hex("1001") + idm + pmm << -4 << 0xBEEF;
        QTest::newRow("cut short") << cards + hex("1401") + idm + pmm << -4 << 0xBEEF;
        // Without a count byte the result is -3, as for a wrong count; 0 is kept for a chip that
        // says there is no card.
        QTest::newRow("empty") << QByteArray() << -3 << 0xBEEF;
    }

    void felicaPoll()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, result);
        QFETCH(int, systemCode);
        FakeChip chip;
        PN532Controller controller(&chip);
        chip.answer(answer);
        uint8_t idm[8] = {};
        uint8_t pmm[8] = {};
        uint16_t code = 0xBEEF;
        QCOMPARE(controller.felicaPoll(0xFFFF, 0x01, idm, pmm, &code, 250), result);
        QCOMPARE(chip.packets.value(0), hex("4a010100ffff0100"));
        // The longest answer is 2 bytes for count and number plus 20 from the card.
        QCOMPARE(chip.rooms.value(0), 22);
        QCOMPARE(int(code), systemCode);
        if (result == 1) {
            QCOMPARE(bytes(idm, 8), hex("0102030405060708"));
            QCOMPARE(bytes(controller.felicaPmm(), 8), hex("1112131415161718"));
            QCOMPARE(controller.listedTarget(), uint8_t(1));
        }
        chip.transmitResults = {-2};
        QCOMPARE(controller.felicaPoll(0xFFFF, 0x01, idm, pmm, &code, 250), -1);
    }

    void felicaCommands()
    {
        FakeChip chip;
        PN532Controller controller(&chip);
        const QByteArray idm = hex("0102030405060708");
        // The poll has to come first: the controller keeps the IDm and target number 01 from it.
        // The commands below carry both, though no caller passes them.
        chip.answer(hex("0101") + hex("1201") + idm + QByteArray(8, '\0'));
        uint8_t i8[8], p8[8];
        uint16_t sc = 0;
        QCOMPARE(controller.felicaPoll(0x12FC, 0, i8, p8, &sc), 1);

        // Request Response: command 04 with the IDm; the answer's length
        // byte counts itself.
        chip.answer(hex("00") + hex("0b") + hex("05") + idm + hex("03"));
        uint8_t mode = 0;
        QCOMPARE(controller.felicaRequestResponse(&mode), 1);
        // 0a is 1 + 1 + 8 = 10: the length byte itself, the command and the IDm. The answer has
        // the mode byte as well, hence 0b.
        QCOMPARE(chip.packets.last(), hex("40010a04") + idm);
        QCOMPARE(chip.timeouts.last(), 200);
        QCOMPARE(mode, uint8_t(3));
        // This length byte agrees with what came, but the mode byte is missing. The result -2
        // differs from the -1 of the failed exchange below.
        chip.answer(hex("00") + hex("0a") + hex("05") + idm);
        QCOMPARE(controller.felicaRequestResponse(&mode), -2);
        chip.answer(hex("01"));
        QCOMPARE(controller.felicaRequestResponse(&mode), -1);

        // Request Service: node codes low byte first, key versions back.
        const uint16_t nodes[2] = {0x1234, 0xABCD};
        uint16_t versions[2] = {};
        // 0f is 1 + 1 + 8 + 1 + 4 = 15: length, response code, IDm, count and two key versions.
        // Versions are low byte first, so 01 00 gives 0x0001.
        chip.answer(hex("00") + hex("0f") + hex("03") + idm + hex("02") + hex("0100ffff"));
        QCOMPARE(controller.felicaRequestService(2, nodes, versions), 1);
        QCOMPARE(chip.packets.last(), hex("40010f02") + idm + hex("023412cdab"));
        QCOMPARE(versions[0], uint16_t(0x0001));
        QCOMPARE(versions[1], uint16_t(0xFFFF));
        // The arrays have two entries, so 33 must be refused before they are read.
        QCOMPARE(controller.felicaRequestService(33, nodes, versions), -1);

        // Read: two blocks of one service.
        const uint16_t service = 0x000B;
        // Byte orders differ within one packet: the service code goes low byte first, 0x000B as 0b
        // 00, and block list entries high byte first, 0x8000 as 80 00.
        const uint16_t blocks[2] = {0x8000, 0x8001};
        uint8_t data[2][16] = {};
        const QByteArray payload = QByteArray(16, '\x61') + QByteArray(16, '\x62');
        // The length is 45: itself, then 12 for response code, IDm, two status flags and block
        // count, then two blocks of 16. The count byte 02 must be there before the data starts.
        chip.answer(hex("00") + char(1 + 12 + 32) + hex("07") + idm + hex("0000") + hex("02") + payload);
        QCOMPARE(controller.felicaReadWithoutEncryption(1, &service, 2, blocks, data), 1);
        QCOMPARE(chip.packets.last(), hex("400112") + hex("06") + idm + hex("010b00") + hex("0280008001"));
        QCOMPARE(bytes(data[1], 16), QByteArray(16, '\x62'));
        // The status flags are 01 a1 instead of 00 00. The card's own error gives -5 even though a
        // full payload follows.
        chip.answer(hex("00") + char(1 + 12 + 32) + hex("07") + idm + hex("01a1") + hex("02") + payload);
        QCOMPARE(controller.felicaReadWithoutEncryption(1, &service, 2, blocks, data), -5);
        // Too many services gives -1 and too many blocks -2. Both counts exceed the arrays passed,
        // so the checks must come before any reading.
        QCOMPARE(controller.felicaReadWithoutEncryption(17, &service, 2, blocks, data), -1);
        QCOMPARE(controller.felicaReadWithoutEncryption(1, &service, 13, blocks, data), -2);
        // The answer must say as much as the FeliCa length byte claims.
        chip.answer(hex("00") + char(1 + 12 + 32) + hex("07") + idm);
        QCOMPARE(controller.felicaReadWithoutEncryption(1, &service, 2, blocks, data), -3);

        const uint8_t write[1][16] = {{1, 2, 3}};
        chip.answer(hex("00") + hex("0c") + hex("09") + idm + hex("0000"));
        QCOMPARE(controller.felicaWriteWithoutEncryption(1, &service, 1, blocks, write), 1);
        // Byte 3 is the FeliCa command code, after 40, the target number and the length byte.
        QCOMPARE(chip.packets.last().mid(3, 1), hex("08"));
        QCOMPARE(controller.felicaWriteWithoutEncryption(1, &service, 11, blocks, write), -2);

        // System codes: high byte first; no more than the room given.
        uint16_t codes[4] = {};
        // count goes in as the room in codes and comes back as the number of codes found.
        uint8_t count = 4;
        chip.answer(hex("00") + hex("0f") + hex("0d") + idm + hex("02") + hex("12fc88b4"));
        QCOMPARE(controller.felicaRequestSystemCode(&count, codes), 1);
        QCOMPARE(count, uint8_t(2));
        QCOMPARE(codes[1], uint16_t(0x88B4));
        // Two codes do not fit a room of one. The answer is refused as a whole with -2, not
        // shortened.
        count = 1;
        chip.answer(hex("00") + hex("0f") + hex("0d") + idm + hex("02") + hex("12fc88b4"));
        QCOMPARE(controller.felicaRequestSystemCode(&count, codes), -2);

        // Exchange: what does not fit the caller's room is refused.
        uint8_t small[4];
        uint8_t room = sizeof small;
        chip.answer(hex("00") + hex("0b") + hex("05") + idm + hex("03"));
        // Without its length byte the card's answer is 10 bytes, response code, IDm and mode,
        // against a room of 4.
        QCOMPARE(controller.felicaExchange(u8(hex("04")), 1, small, &room), -6);
        // The FeliCa length byte counts itself, so 255 command bytes would need 256, which one
        // byte cannot hold.
        QCOMPARE(controller.felicaExchange(u8(hex("04")), 255, small, &room), -1);
        chip.answer(hex("01"));
        QCOMPARE(controller.felicaExchange(u8(hex("04")), 1, small, &room), -4);
        chip.transmitResults = {-2};
        QCOMPARE(controller.felicaExchange(u8(hex("04")), 1, small, &room), -2);

        chip.answer(hex("00"));
        // The result separates the stages: 1 for success, -3 for a non-zero status, -2 for a
        // receive error and -1 for a failed transmit.
        QCOMPARE(controller.felicaRelease(), 1);
        QCOMPARE(chip.packets.last(), hex("5200"));
        chip.answer(hex("01"));
        QCOMPARE(controller.felicaRelease(), -3);
        chip.fail(-2);
        QCOMPARE(controller.felicaRelease(), -2);
        chip.transmitResults = {-1};
        QCOMPARE(controller.felicaRelease(), -1);
    }

    void debugOutput()
    {
        const QByteArray data = hex("41004a7f80");
        // A byte takes three characters: a space, then two hex digits with a space for a leading
        // zero, so 00 prints as two spaces and a 0.
        QCOMPARE(stdoutOf([&] { PN532Controller::printHex(u8(data), 5); }), QByteArray(" 41  0 4A 7F 80\n"));
        // In the character part 00 and 80 become dots while 7F is printed as it is. Four spaces
        // divide the two parts and stay even when there are no bytes.
        QCOMPARE(stdoutOf([&] { PN532Controller::printHexAndChars(u8(data), 5); }),
                 QByteArray(" 41  0 4A 7F 80    A.J\x7F.\n"));
        QCOMPARE(stdoutOf([&] { PN532Controller::printHexAndChars(u8(data), 0); }), QByteArray("    \n"));
        // Lengths past 255 end (an 8-bit count would never reach them).
        const QByteArray many(300, 'z');
        // 300 bytes of three characters each and the newline make 901.
        QCOMPARE(stdoutOf([&] { PN532Controller::printHex(u8(many), 300); }).size(), 300 * 3 + 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it.
QTEST_MAIN(TestPN532Controller)
#include "tst_pn532controller.moc"
