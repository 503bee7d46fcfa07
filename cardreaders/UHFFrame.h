#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

// Frames of the UHF reader modules without the components around them.
// Host to reader: 0x0A, address, data length + 2, command, data, check.
// Reader to host: 0x0B, address, L = data length + 2, status, data, check.
// The check makes the 8-bit sum of the whole frame 0. Plain code, so the
// parsers can be fuzzed on their own.
namespace UHFFrame {

constexpr uchar requestStart = 0x0A;
constexpr uchar answerStart = 0x0B;

QByteArray request(uchar address, uchar command, const QByteArray &data);
uchar sum(const QByteArray &bytes);

// Assembles answer frames byte by byte. A frame is at most 258 bytes
// (L = 255), so the buffer is bounded by the frame format itself.
class Reader
{
public:
    enum Result {
        Collecting, // inside a frame, or idle
        Stray,      // a byte outside a frame, dropped
        Frame,      // frame() holds a complete frame with a right check
        BadCheck    // frame() holds a complete frame whose check is wrong
    };

    Result take(uchar byte);
    void clear() { m_buffer.clear(); }
    bool isEmpty() const { return m_buffer.isEmpty(); }
    const QByteArray &buffer() const { return m_buffer; }
    const QByteArray &frame() const { return m_frame; }

private:
    QByteArray m_buffer;
    QByteArray m_frame;
};

// Parts of a complete answer frame.
uchar address(const QByteArray &frame);
uchar status(const QByteArray &frame);
QByteArray data(const QByteArray &frame);

// The answer to "Identify": a big-endian number of all data bytes, the
// low 32 bits kept.
quint32 tagCount(const QByteArray &answerData);
// The answer to "Get tag": records of 14 bytes from offset 3, as
// lower-case hex texts in record order.
QStringList tagCodes(const QByteArray &answerData);

} // namespace UHFFrame
