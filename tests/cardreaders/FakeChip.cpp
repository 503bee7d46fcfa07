/*
 * Serves each exchange from lists the test fills beforehand, oldest entry first, and falls back to
 * 0 for sending and -2 for receiving when its list is empty.
 */
#include "FakeChip.h"

#include <cstring>

int8_t FakeChip::transmitCommand(const uint8_t *header, uint8_t headerLength, const uint8_t *body, uint8_t bodyLength)
{
    const QByteArray head(reinterpret_cast<const char *>(header), headerLength);
    const QByteArray rest = bodyLength ? QByteArray(reinterpret_cast<const char *>(body), bodyLength) : QByteArray();
    packets.append(head + rest);
    bodies.append(rest);
    return int8_t(transmitResults.isEmpty() ? 0 : transmitResults.takeFirst());
}

int16_t FakeChip::receiveResponse(uint8_t *buffer, uint8_t length, uint16_t timeoutMs)
{
    rooms.append(length);
    timeouts.append(timeoutMs);
    if (answers.isEmpty())
        return -2;
    const Answer a = answers.takeFirst();
    if (a.result < 0)
        return int16_t(a.result);
    // The answer has already left the queue, so one that is too long is lost and the next call
    // gets the following one.
    if (a.data.size() > length)
        return -4;
    std::memcpy(buffer, a.data.constData(), size_t(a.data.size()));
    return int16_t(a.data.size());
}
