/*
 * Bytes written to the port pass through a small parser that tells frames from lone control bytes,
 * even when one frame is split over several writes. Frames with a sound check byte go to
 * command(), lone bytes to control(), and both queue their answers back to the port. The scripted
 * fields are read when the bytes arrive, so set them before the driver writes.
 */
#include "CamelImitator.h"

#include "RecordingPort.h"

#include <QMetaObject>

namespace {
constexpr char STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, DC1 = 0x11, NAK = 0x15;
}

CamelImitator::CamelImitator(RecordingPort *port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    connect(port, &RecordingPort::PoslatPaket, this, &CamelImitator::take);
}

QByteArray CamelImitator::frame(const QByteArray &data)
{
    QByteArray f = STX + data + ETX;
    char sum = 0;
    // Starting at 1 leaves STX out of the check but takes ETX in: "o" gives 0x6F ^ 0x03 = 0x6C.
    for (int i = 1; i < f.size(); ++i)
        sum ^= f.at(i);
    return f + sum;
}

void CamelImitator::take(const QByteArray &bytes)
{
    for (const char c : bytes) {
        // Tested first because the check byte may have any value, STX and ETX included.
        if (m_end) {
            m_end = m_inFrame = false;
            if (frame(m_frame.mid(1)).right(1) != QByteArray(1, c))
                answer(QByteArray(1, NAK));
            else
                command(m_frame.mid(1));
        } else if (m_inFrame) {
            if (c == ETX)
                m_end = true;
            else
                m_frame.append(c);
        } else if (c == STX) {
            m_frame = QByteArray(1, c);
            m_inFrame = true;
        } else {
            control(uchar(c));
        }
    }
}

void CamelImitator::command(const QByteArray &data)
{
    commands.append(data);
    if (silent)
        return;
    // A NAKed frame leaves rejectNext set for a later one, and neither answer touches `open`.
    if (nakNext > 0) {
        --nakNext;
        answer(QByteArray(1, NAK));
        return;
    }
    if (rejectNext) {
        rejectNext = false;
        answer(QByteArray(1, ENQ));
        return;
    }
    if (data.startsWith('o'))
        open = true;
    else if (data == "zz")
        open = false;
    if (data.startsWith('S'))
        answerFrame(info);
    else
        answer(QByteArray(1, ACK));
}

void CamelImitator::control(uchar byte)
{
    // An ACK that confirms our own frame is swallowed once; any other ACK asks for the status.
    if (byte == uchar(ACK) && m_awaitingAck) {
        m_awaitingAck = false; // the driver took our frame
        return;
    }
    controls.append(QByteArray(1, char(byte)));
    if (silent)
        return;
    if (byte == uchar(ENQ) || byte == uchar(ACK))
        answerFrame(QByteArray() + char(statusFirst) + char(statusSecond));
    else if (byte == uchar(DC1))
        answerFrame(QByteArray(1, char(0x40 | (open ? 0x01 : 0x00))));
}

void CamelImitator::answerFrame(const QByteArray &data)
{
    m_awaitingAck = true;
    answer(frame(data));
}

void CamelImitator::answer(const QByteArray &bytes)
{
    // After the write returned, as a real line would.
    const int size = chunk > 0 ? chunk : bytes.size();
    // With chunk 3, a 7-byte answer arrives as 3, 3 and 1 bytes.
    for (int at = 0; at < bytes.size(); at += size) {
        QMetaObject::invokeMethod(m_port, "deliver", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, bytes.mid(at, size)));
    }
}
