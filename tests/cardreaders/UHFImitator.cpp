/*
 * Cuts the host's byte stream into requests, checks them and answers by the current mode. A valid
 * request is recorded before the mode is looked at, so even a silent reader shows what it was
 * asked. Late answers wait in a list until release() is called.
 */
#include "UHFImitator.h"

UHFImitator::UHFImitator(QObject *parent)
    : QObject(parent)
{
}

QByteArray UHFImitator::answerFrame(uchar address, uchar status, const QByteArray &data)
{
    QByteArray frame;
    // The length counts the status, the data and the check byte, hence the 2.
    frame.append(char(0x0B)).append(char(address)).append(char(data.size() + 2)).append(char(status)).append(data);
    int total = 0;
    for (const char b : frame)
        total += uchar(b);
    // Brings the sum of all bytes to 0 modulo 256: 0B 01 02 00 adds up to 14, so the check byte is
    // 242.
    frame.append(char((256 - total % 256) % 256));
    return frame;
}

QList<uchar> UHFImitator::codes() const
{
    QList<uchar> all;
    for (const QByteArray &r : requests)
        all << uchar(r.at(3));
    return all;
}

void UHFImitator::write(QByteArray bytes)
{
    m_buffer += bytes;
    while (!m_buffer.isEmpty()) {
        if (uchar(m_buffer.at(0)) != 0x0A) {
            ++badRequests;
            // Skips one byte at a time to find the next request start, counting each as bad.
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < 3 || m_buffer.size() < uchar(m_buffer.at(2)) + 3)
            return;
        const QByteArray frame = m_buffer.left(uchar(m_buffer.at(2)) + 3);
        m_buffer.remove(0, frame.size());
        int total = 0;
        for (const char b : frame)
            total += uchar(b);
        if (total % 256 != 0) {
            ++badRequests;
            continue;
        }
        requests << frame;
        respond(frame);
    }
}

void UHFImitator::respond(const QByteArray &request)
{
    if (mode == Silent)
        return;
    const uchar address = uchar(request.at(1));
    const uchar code = uchar(request.at(3));
    QByteArray data;
    auto found = answers.find(code);
    // Several answers are used up in turn, and the last one repeats.
    if (found != answers.end() && !found->isEmpty())
        data = found->size() > 1 ? found->takeFirst() : found->first();
    QByteArray frame = answerFrame(address, status, data);
    if (mode == WrongCheck)
        frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5A);
    if (mode == Late)
        m_held << frame;
    else
        emit answer(frame);
}

void UHFImitator::release()
{
    // Emptied before emitting, so a request sent in reaction waits for the next release.
    const QList<QByteArray> held = m_held;
    m_held.clear();
    for (const QByteArray &frame : held)
        emit answer(frame);
}
