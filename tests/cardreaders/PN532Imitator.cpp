/*
 * Parses the host's byte stream into command frames and plays the chip's replies. Bytes collect in
 * one buffer until a frame is complete, so the host may write in any portions. A good frame is
 * recorded, passed to its hook, acknowledged and then answered by the chosen delivery.
 */
#include "PN532Imitator.h"

#include <QTimer>

PN532Imitator::PN532Imitator(QObject *parent)
    : QObject(parent)
{
}

QList<uchar> PN532Imitator::codes() const
{
    QList<uchar> all;
    for (const QByteArray &p : packets)
        all << uchar(p.at(0));
    return all;
}

void PN532Imitator::write(QByteArray bytes)
{
    m_buffer += bytes;
    take();
}

void PN532Imitator::take()
{
    const QByteArray wake = QByteArray::fromHex("5555000000");
    while (!m_buffer.isEmpty()) {
        if (m_buffer.startsWith(wake)) {
            ++wakeUps;
            m_buffer.remove(0, wake.size());
            continue;
        }
        if (m_buffer.size() < 5)
            return;
        if (!m_buffer.startsWith(QByteArray::fromHex("0000ff"))) {
            ++badFrames;
            m_buffer.clear();
            return;
        }
        const int len = uchar(m_buffer.at(3));
        // Length and its check byte must add up to 0 modulo 256, for example 02 and FE. On a
        // mismatch the frame's end is unknown, so the whole buffer goes.
        if ((len + uchar(m_buffer.at(4))) % 256 != 0) {
            ++badFrames;
            m_buffer.clear();
            return;
        }
        if (m_buffer.size() < 5 + len + 2)
            return;
        const QByteArray body = m_buffer.mid(5, len);
        int sum = uchar(m_buffer.at(5 + len));
        for (const char b : body)
            sum += uchar(b);
        const bool good = sum % 256 == 0 && uchar(body.at(0)) == 0xD4 && m_buffer.at(6 + len) == 0;
        // Removed before any signal goes out, because a directly connected host may write again
        // from its slot and re-enter this loop.
        m_buffer.remove(0, 7 + len);
        if (!good) {
            ++badFrames;
            continue;
        }
        const QByteArray packet = body.mid(1);
        packets << packet;
        const uchar code = uchar(packet.at(0));
        // Runs before the settings below are read, so the hook can still change the
        // acknowledgement, answer or delivery of this very command.
        if (onCommand.contains(code))
            onCommand.value(code)();
        // Without an acknowledgement the answer is held back too.
        if (!acknowledge)
            continue;
        emit reply(QByteArray::fromHex("0000ff00ff00"));
        if (answers.contains(code))
            deliver(answers.value(code));
    }
}

void PN532Imitator::deliver(const QByteArray &answer)
{
    switch (delivery) {
    case AtOnce:
        emit reply(answer);
        break;
    case InPieces:
        // Three bytes at a time, each after the host has started waiting.
        for (int at = 0; at < answer.size(); at += 3) {
            const QByteArray piece = answer.mid(at, 3);
            // Eight bytes go out as 3, 3 and 2 after 1, 2 and 3 ms.
            QTimer::singleShot(1 + at / 3, this, [this, piece] { emit reply(piece); });
        }
        break;
    case Late:
        QTimer::singleShot(lateMs, this, [this, answer] { emit reply(answer); });
        break;
    case Never:
        break;
    }
}
