/*
 * Builds the byte sequences sent to a PN532 and checks what it answers. An outgoing packet is
 * wrapped in one pass, while an answer is pulled piece by piece from a Source, its length field
 * deciding how much data to take. Nothing is kept between calls, so the caller supplies the
 * command code that an answer must match.
 */
#include "PN532Frame.h"

namespace PN532Frame {

QByteArray wakeUp()
{
    return QByteArray::fromHex("5555000000");
}

QByteArray ack()
{
    return QByteArray::fromHex("0000ff00ff00");
}

QByteArray command(const uint8_t *header, uint8_t headerLength, const uint8_t *body, uint8_t bodyLength)
{
    const int length = headerLength + bodyLength + 1;
    if (length > 0xFF)
        return QByteArray();
    QByteArray frame;
    frame.reserve(length + 7);
    // The count is explicit because the literal begins with zero bytes.
    frame.append("\x00\x00\xff", 3);
    frame.append(char(length));
    frame.append(char(uint8_t(-length)));
    frame.append(char(hostToChip));
    uint8_t sum = hostToChip;
    for (int i = 0; i < headerLength; ++i) {
        frame.append(char(header[i]));
        sum = uint8_t(sum + header[i]);
    }
    for (int i = 0; i < bodyLength; ++i) {
        frame.append(char(body[i]));
        sum = uint8_t(sum + body[i]);
    }
    frame.append(char(uint8_t(-sum)));
    frame.append('\0');
    return frame;
}

int16_t readAnswer(Source &source, uint8_t commandCode, uint8_t *buffer, uint8_t length, const char **warning)
{
    *warning = nullptr;
    uint8_t part[3];
    if (!source.take(3, part))
        return -2;
    if (part[0] != 0x00 || part[1] != 0x00 || part[2] != 0xFF) {
        *warning = "Preamble error";
        return -3;
    }
    if (!source.take(2, part))
        return -2;
    if (uint8_t(part[0] + part[1]) != 0) {
        *warning = "Length error";
        return -3;
    }
    // LEN also counts the direction byte and response code; a LEN of 0 or 1 wraps to 254 or 255,
    // which a smaller buffer rejects.
    const uint8_t dataLength = uint8_t(part[0] - 2);
    if (dataLength > length)
        return -4;
    if (!source.take(2, part))
        return -2;
    const uint8_t responseCode = uint8_t(commandCode + 1);
    if (part[0] != chipToHost || part[1] != responseCode) {
        *warning = "Command error";
        return -3;
    }
    if (!source.take(dataLength, buffer))
        return -2;
    if (!source.take(2, part))
        return -2;
    // The data is already in buffer here, so a caller must disregard it on -3.
    uint8_t sum = uint8_t(chipToHost + responseCode + part[0]);
    for (int i = 0; i < dataLength; ++i)
        sum = uint8_t(sum + buffer[i]);
    if (sum != 0 || part[1] != 0x00) {
        *warning = "Checksum error";
        return -3;
    }
    return dataLength;
}

} // namespace PN532Frame
