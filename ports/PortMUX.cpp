#include "PortMUX.h"

#include <QDebug>
#include <QByteArray>
#include <QMetaMethod>

#include <cstring>

PortMUX::PortMUX(QObject *parent)
    : QObject(parent)
{
}

QByteArray PortMUX::frame(const QByteArray &data, char channel, bool remark)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / (remarkThreshold + 1) * 2 + 8);
    out.append('~').append(channel);
    for (int i = 0; i < data.size(); ++i) {
        if (remark && i > 0 && i % (remarkThreshold + 1) == 0)
            out.append('~').append(channel);
        const char c = data.at(i);
        out.append(c);
        if (c == '~')
            out.append('~');
    }
    return out;
}

qint64 PortMUX::write(const QByteArray &data)
{
    emit sent(data);
    return data.size();
}

qint64 PortMUX::write(const QByteArray &data, char channel)
{
    emit sent(data, channel);
    return write(frame(data, channel));
}

void PortMUX::read(const QByteArray &data, char channel)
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

namespace {

// Position of the first "~" in [from, n), or n. Short chunks, the usual
// ones on a slow line, are not worth a library call.
Q_ALWAYS_INLINE int findTilde(const char *p, int from, int n)
{
    if (n - from < 16) {
        while (from < n && p[from] != '~')
            ++from;
        return from;
    }
    const void *tilde = std::memchr(p + from, '~', size_t(n - from));
    return tilde ? int(static_cast<const char *>(tilde) - p) : n;
}

} // namespace

void PortMUX::read(const QByteArray &data)
{
    const char *p = data.constData();
    const int n = data.size();
    // The common chunk on a busy line: plain bytes for the channel already
    // selected. It is that channel's whole share and goes out as it came.
    if (m_receiveChannel && !m_pendingTilde && n > 0 && findTilde(p, 0, n) == n) {
        const char channel = m_receiveChannel;
        if (m_rawListeners.loadRelaxed() > 0)
            emit received(data);
        const int digit = (channel >= '0' && channel <= '9') ? channel - '0' : -1;
        const bool toGeneral = m_generalListeners.loadRelaxed() > 0;
        const bool toDigit = digit >= 0 && m_digitListeners[digit].loadRelaxed() > 0;
        if (toGeneral || toDigit)
            emitChannel(data, channel, digit, toGeneral, toDigit);
        return;
    }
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
        // a run of plain bytes up to the next tilde goes at once
        const int end = findTilde(p, i, n);
        if (m_receiveChannel) {
            append(m_receiveChannel, p + i, end - i);
        } else {
            for (int k = i; k < end; ++k)
                qWarning() << objectName() << " nije odabran kanal za znak "
                           << QByteArray(1, p[k]).toHex().toUpper().constData();
        }
        i = end;
    }
    if (m_rawListeners.loadRelaxed() > 0)
        emit received(data);
    deliver();
}

void PortMUX::connectNotify(const QMetaMethod &signal)
{
    countListeners(signal, 1);
}

void PortMUX::disconnectNotify(const QMetaMethod &signal)
{
    countListeners(signal, -1);
}

void PortMUX::countListeners(const QMetaMethod &signal, int delta)
{
    static const QMetaMethod raw = QMetaMethod::fromSignal(qOverload<const QByteArray &>(&PortMUX::received));
    static const QMetaMethod general = QMetaMethod::fromSignal(qOverload<const QByteArray &, char>(&PortMUX::received));
    static const QMetaMethod numbered[10] = {
        QMetaMethod::fromSignal(&PortMUX::received0), QMetaMethod::fromSignal(&PortMUX::received1),
        QMetaMethod::fromSignal(&PortMUX::received2), QMetaMethod::fromSignal(&PortMUX::received3),
        QMetaMethod::fromSignal(&PortMUX::received4), QMetaMethod::fromSignal(&PortMUX::received5),
        QMetaMethod::fromSignal(&PortMUX::received6), QMetaMethod::fromSignal(&PortMUX::received7),
        QMetaMethod::fromSignal(&PortMUX::received8), QMetaMethod::fromSignal(&PortMUX::received9)};
    // An invalid method stands for "all signals" (a disconnect of everything).
    if (!signal.isValid()) {
        if (delta < 0) {
            m_rawListeners.storeRelaxed(0);
            m_generalListeners.storeRelaxed(0);
            for (QAtomicInt &n : m_digitListeners)
                n.storeRelaxed(0);
        }
        return;
    }
    if (signal == raw)
        m_rawListeners.fetchAndAddRelaxed(delta);
    else if (signal == general)
        m_generalListeners.fetchAndAddRelaxed(delta);
    for (int i = 0; i < 10; ++i) {
        if (signal == numbered[i])
            m_digitListeners[i].fetchAndAddRelaxed(delta);
    }
}

void PortMUX::deliver()
{
    // Signals nobody listens to are skipped. A count that overstates only
    // costs an emission nobody takes.
    const bool toGeneral = m_generalListeners.loadRelaxed() > 0;
    for (int word = 0; word < 4; ++word) {
        while (m_used[word]) {
            const int bit = __builtin_ctzll(m_used[word]);
            m_used[word] &= m_used[word] - 1;
            const int index = (word << 6) | bit;
            const char channel = char(index ^ 0x80);
            QByteArray &buffer = m_buffers[index];
            const int digit = (channel >= '0' && channel <= '9') ? channel - '0' : -1;
            const bool toDigit = digit >= 0 && m_digitListeners[digit].loadRelaxed() > 0;
            if (buffer.isEmpty() || (!toGeneral && !toDigit)) {
                buffer.truncate(0);
                continue;
            }
            // The buffer itself goes out, no copy; moved aside first so that a
            // listener that feeds us again starts a buffer of its own.
            QByteArray bytes;
            bytes.swap(buffer);
            emitChannel(bytes, channel, digit, toGeneral, toDigit);
            // Nobody kept it: the block serves the next chunk.
            if (bytes.isDetached() && buffer.capacity() == 0) {
                bytes.truncate(0);
                buffer.swap(bytes);
            }
        }
    }
}

void PortMUX::emitChannel(const QByteArray &bytes, char channel, int digit, bool toGeneral, bool toDigit)
{
    if (toGeneral)
        emit received(bytes, channel);
    if (!toDigit)
        return;
    switch (digit) {
    case 0: emit received0(bytes); break;
    case 1: emit received1(bytes); break;
    case 2: emit received2(bytes); break;
    case 3: emit received3(bytes); break;
    case 4: emit received4(bytes); break;
    case 5: emit received5(bytes); break;
    case 6: emit received6(bytes); break;
    case 7: emit received7(bytes); break;
    case 8: emit received8(bytes); break;
    case 9: emit received9(bytes); break;
    }
}
