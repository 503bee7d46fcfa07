#include "PortMUX.h"

#include <QDebug>

#include <cstring>

PortMUX::PortMUX(QObject *parent)
    : QObject(parent)
{
}

QByteArray PortMUX::frame(const QByteArray &data, char channel)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / (remarkThreshold + 1) * 2 + 8);
    out.append('~').append(channel);
    for (int i = 0; i < data.size(); ++i) {
        if (i > 0 && i % (remarkThreshold + 1) == 0)
            out.append('~').append(channel);
        const char c = data.at(i);
        out.append(c);
        if (c == '~')
            out.append('~');
    }
    return out;
}

qint64 PortMUX::write(QByteArray data)
{
    emit sent(data);
    return data.size();
}

qint64 PortMUX::write(QByteArray data, char channel)
{
    emit sent(data, channel);
    return write(frame(data, channel));
}

void PortMUX::read(QByteArray data, char channel)
{
    emit received(data, channel);
}

void PortMUX::append(char channel, const char *bytes, int size)
{
    const int index = slot(channel);
    QByteArray &buffer = m_buffers[index];
    // reserved capacity survives truncate(0), so a busy channel keeps its block
    if (buffer.capacity() == 0)
        buffer.reserve(64);
    buffer.append(bytes, size);
    m_used[index >> 6] |= quint64(1) << (index & 63);
}

void PortMUX::read(QByteArray data)
{
    const char *p = data.constData();
    const int n = data.size();
    int i = 0;
    while (i < n) {
        const char c = p[i];
        if (m_pendingTilde) {
            m_pendingTilde = false;
            if (c == '~') {
                if (m_receiveChannel)
                    append(m_receiveChannel, "~", 1);
                else
                    qWarning() << objectName() << " nije podesen prijemni kanal za znak " << "~";
            } else {
                m_receiveChannel = c;
            }
            ++i;
            continue;
        }
        if (c == '~') {
            m_pendingTilde = true;
            ++i;
            continue;
        }
        // a run of plain bytes up to the next tilde goes in one piece
        const void *tilde = std::memchr(p + i, '~', size_t(n - i));
        const int end = tilde ? int(static_cast<const char *>(tilde) - p) : n;
        if (m_receiveChannel) {
            append(m_receiveChannel, p + i, end - i);
        } else {
            for (int k = i; k < end; ++k)
                qWarning() << objectName() << " nije odabran kanal za znak "
                           << QByteArray(1, p[k]).toHex().toUpper().constData();
        }
        i = end;
    }
    emit received(data);
    deliver();
}

void PortMUX::deliver()
{
    for (int word = 0; word < 4; ++word) {
        while (m_used[word]) {
            const int bit = __builtin_ctzll(m_used[word]);
            m_used[word] &= m_used[word] - 1;
            const int index = (word << 6) | bit;
            const char channel = char(index ^ 0x80);
            QByteArray &buffer = m_buffers[index];
            // a copy, so the buffer keeps its block for the next chunk
            const QByteArray bytes(buffer.constData(), buffer.size());
            buffer.truncate(0);
            if (bytes.isEmpty())
                continue;
            emit received(bytes, channel);
            switch (channel) {
            case '0': emit received0(bytes); break;
            case '1': emit received1(bytes); break;
            case '2': emit received2(bytes); break;
            case '3': emit received3(bytes); break;
            case '4': emit received4(bytes); break;
            case '5': emit received5(bytes); break;
            case '6': emit received6(bytes); break;
            case '7': emit received7(bytes); break;
            case '8': emit received8(bytes); break;
            case '9': emit received9(bytes); break;
            default: break;
            }
        }
    }
}
