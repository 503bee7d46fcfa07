#pragma once

#include <QByteArray>
#include <QtGlobal>

// Assembles the bus frames of the fuel data loggers from received bytes,
// one byte at a time, kept free of QObject so that it can be fuzzed on its
// own. A frame is 0xD5, 0x00, destination, source, sequence, data length L
// (records plus check byte), the records and the check byte: L + 6 bytes,
// and crc8 over all of it is 0. The reader waits for 0xD5 0x00 only
// between frames: once a header is under way, 0xD5 is data.
class LoggerFrameReader
{
public:
    enum Result {
        Pending,   // the byte was taken
        Frame,     // frame() holds a whole frame whose check is right
        BadCheck,  // frame() holds a whole frame whose check is wrong
        BadLength  // the header named a data length of 0 or one that does not fit the buffer
    };

    static constexpr int bufferSize = 64;
    static constexpr int headerSize = 6;
    // The longest data that fits the buffer behind the header.
    static constexpr int maxDataLength = bufferSize - headerSize;

    Result take(uchar byte);

    // The frame of the last Frame or BadCheck, and what was received of
    // the current one otherwise.
    QByteArray frame() const { return QByteArray(reinterpret_cast<const char *>(m_frame), m_length); }
    const uchar *data() const { return m_frame; }
    int length() const { return m_length; }
    // 0 while waiting for a start byte.
    int received() const { return m_received; }

private:
    uchar m_frame[bufferSize] = {};
    int m_received = 0;
    int m_length = 0;
};
