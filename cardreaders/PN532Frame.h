#pragma once

#include <QByteArray>

#include <cstdint>

// Frames of the PN532's high-speed UART: the wake-up bytes, the host's
// normal information frame, the acknowledgement and the chip's answer.
// Plain code, so the answer reader can be fuzzed on its own.
//   command: 00 00 FF, LEN, LCS, D4, packet, DCS, 00
//   answer:  00 00 FF, LEN, LCS, D5, code + 1, data, DCS, 00
// LEN counts D4/D5 and what follows up to DCS; LEN + LCS is 0 modulo 256;
// D4/D5 plus everything up to and including DCS sums to 0 modulo 256.
namespace PN532Frame {

constexpr uint8_t hostToChip = 0xD4;
constexpr uint8_t chipToHost = 0xD5;

QByteArray wakeUp();
QByteArray ack();
// Empty when header and body do not fit in one normal frame.
QByteArray command(const uint8_t *header, uint8_t headerLength, const uint8_t *body, uint8_t bodyLength);

// Where the answer's bytes come from: take() hands over exactly `count`
// bytes or, when they did not come in time, nothing and false.
class Source
{
public:
    virtual bool take(int count, uint8_t *out) = 0;

protected:
    ~Source() = default;
};

// Reads one answer to the command `commandCode` and copies its data into
// buffer: the data length, -2 when bytes did not come, -3 malformed (the
// warning names the part), -4 more data than `length`.
int16_t readAnswer(Source &source, uint8_t commandCode, uint8_t *buffer, uint8_t length, const char **warning);

} // namespace PN532Frame
