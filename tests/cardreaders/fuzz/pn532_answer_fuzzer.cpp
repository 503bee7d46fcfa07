// Fuzz entry for the NFC controller and the reading of the chip's answer
// frames: every controller operation in turn, its transport taking answer
// bytes from the input, either raw or wrapped into frames with right
// checksums for the command that was sent. Copies must stay inside the
// buffers the operations give.
#include "PN532Controller.h"
#include "PN532Frame.h"
#include "FuzzEntry.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Results are added up here. The writes to a volatile count as observable, so the work behind them
// can't be optimized away.
volatile unsigned sink = 0;

// Serves one prepared answer to the frame reader. A read is all or nothing: with 5 bytes left,
// asking for 6 returns false and leaves the 5 in place.
class Bytes : public PN532Frame::Source
{
public:
    QByteArray line;
    bool take(int count, uint8_t *out) override
    {
        if (line.size() < count)
            return false;
        std::memcpy(out, line.constData(), size_t(count));
        line.remove(0, count);
        return true;
    }
};

// Plays the chip under the controller: the fuzz input decides whether each send succeeds and what
// comes back. Sending and receiving share the input and the code of the last command, so the
// answer can be made to fit it.
class FuzzChip : public PN532Interface
{
public:
    FuzzChip(const QByteArray &input, bool wrap)
        : m_input(input)
        , m_wrap(wrap)
    {
    }

    void initialize() override {}
    void wakeUp() override {}
    int8_t transmitCommand(const uint8_t *header, uint8_t headerLength, const uint8_t *body,
                           uint8_t bodyLength) override
    {
        // Kept for receiveResponse, which wraps and reads the answer for this command.
        m_code = headerLength ? header[0] : 0;
        const QByteArray frame = PN532Frame::command(header, headerLength, body, bodyLength);
        sink += frame.size();
        const uint8_t choice = next();
        // An input byte of 0 to 15 makes the send fail, with -1 for even and -2 for odd. From 16
        // up it succeeds, and so does the 0xFF that next() gives once the input has run out.
        return choice < 16 ? int8_t(-1 - (choice & 1)) : 0;
    }
    int16_t receiveResponse(uint8_t *buffer, uint8_t length, uint16_t) override
    {
        Bytes source;
        // The first byte is the wished length; left() cuts it to what the input still holds, so a
        // short input gives a short or empty piece.
        const int size = next();
        const QByteArray piece = m_input.left(size);
        m_input.remove(0, piece.size());
        if (m_wrap) {
            // An answer carries the command code plus one. For code 0x02 and three data bytes the
            // body has five bytes, so the length pair is 05 FB, which adds up to 0 modulo 256.
            QByteArray body = QByteArray(1, char(PN532Frame::chipToHost)) + char(m_code + 1) + piece;
            uint8_t sum = 0;
            for (const char b : body)
                sum = uint8_t(sum + uint8_t(b));
            source.line = QByteArray::fromHex("0000ff") + char(body.size()) + char(-body.size()) + body
                          + char(uint8_t(-sum)) + '\0';
        } else {
            source.line = piece;
        }
        const char *warning = nullptr;
        return PN532Frame::readAnswer(source, m_code, buffer, length, &warning);
    }

    uint8_t next()
    {
        // A fixed value instead of a failure lets an operation that is under way run to its end.
        if (m_input.isEmpty())
            return 0xFF;
        const uint8_t b = uint8_t(m_input.at(0));
        m_input.remove(0, 1);
        return b;
    }
    bool exhausted() const { return m_input.isEmpty(); }

private:
    QByteArray m_input;
    bool m_wrap;
    uint8_t m_code = 0;
};

// Calls the operations in a fixed order, for up to four rounds. The input is checked only between
// rounds, so a round that has begun finishes even without input, and an empty input runs none.
void run(PN532Controller &c, FuzzChip &chip)
{
    uint8_t pins = 0;
    uint8_t uid[7];
    uint8_t uidLength = sizeof uid;
    uint8_t block[16];
    uint8_t page[4];
    uint8_t response[32];
    uint8_t responseLength = sizeof response;
    uint8_t target[40];
    uint8_t idm[8], pmm[8];
    uint16_t systemCode = 0;
    uint16_t codes[4] = {1, 2, 3, 4};
    uint16_t versions[4];
    uint8_t count = 4;
    uint8_t mode = 0;
    uint8_t blocks[3][16];
    const uint8_t key[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int round = 0; round < 4 && !chip.exhausted(); ++round) {
        sink += c.firmwareVersion();
        sink += c.readRegister(0x6106);
        sink += c.readGpio(&pins) ? pins : 0;
        sink += c.configureSam();
        // The length goes in as the room in the buffer and comes back as the bytes used, so it
        // must be set again before each call.
        uidLength = sizeof uid;
        if (c.readTargetId(0, uid, &uidLength) && uidLength > sizeof uid)
            __builtin_trap();
        sink += c.listPassiveTarget();
        responseLength = sizeof response;
        // The first two key bytes serve merely as data to send; the check is on the length that
        // comes back.
        if (c.exchangeData(key, 2, response, &responseLength) && responseLength > sizeof response)
            __builtin_trap();
        sink += c.mifareAuthenticate(uid, uidLength, 4, round & 1, key);
        sink += c.mifareReadBlock(4, block);
        sink += c.ultralightReadPage(3, page);
        sink += c.targetGetData(target, sizeof target);
        sink += c.targetSetData(key, 6);
        sink += c.felicaPoll(0xFFFF, 1, idm, pmm, &systemCode);
        sink += c.felicaRequestResponse(&mode);
        sink += c.felicaRequestService(4, codes, versions);
        count = 4;
        // Like the lengths above, count goes in as room for four codes and must not come back
        // larger.
        if (c.felicaRequestSystemCode(&count, codes) == 1 && count > 4)
            __builtin_trap();
        // Three blocks are asked for, as many as the array has room for.
        sink += c.felicaReadWithoutEncryption(1, codes, 3, codes, blocks);
        sink += c.felicaRelease();
        sink += c.initAsTarget(5);
        sink += c.releaseTarget(1);
    }
}

} // namespace

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    FuzzChip chip(rest, road & 1);
    PN532Controller controller(&chip);
    run(controller, chip);
}
