#pragma once

#include <cstdint>

// The transport of the NFC controller driver: it frames the driver's
// command packets for the chip, waits for the acknowledgement, and returns
// the data bytes of the chip's answer.
class PN532Interface
{
public:
    virtual ~PN532Interface() = default;

    virtual void initialize() = 0;
    virtual void wakeUp() = 0;
    // Sends the header bytes followed by the body bytes (header byte 0 is the
    // command code; body may be null with length 0) and waits for the
    // acknowledgement: 0 acknowledged, -1 another answer came, -2 none in time.
    virtual int8_t transmitCommand(const uint8_t *header, uint8_t headerLength, const uint8_t *body,
                                   uint8_t bodyLength) = 0;
    // Waits up to timeoutMs for the answer to the last command and copies its
    // data bytes (after the response code) into buffer: their number, or -2
    // time-out, -3 malformed answer, -4 more data than length.
    virtual int16_t receiveResponse(uint8_t *buffer, uint8_t length, uint16_t timeoutMs) = 0;
};
