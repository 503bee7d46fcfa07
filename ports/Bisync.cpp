/*
 * Turns payloads into DLE-framed byte strings and back. write builds a whole frame and emits sent;
 * read collects incoming bytes in m_frame until the two CRC bytes after DLE ETX are in, and
 * processFrame then expands, checks and emits received. The parser's state lives in members, so a
 * frame may arrive cut at any point over several read calls.
 */
#include "Bisync.h"

#include "Checksum.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

Bisync::Bisync(QObject *parent)
    : ProtocolLayer(parent)
{
    m_frame.reserve(256);
}

// The CRC covers the payload before doubling, and its own two bytes are not doubled. Payload 10 41
// goes out as 10 02 10 10 41 10 03 and the CRC, so the result is 9, the length of the frame.
qint64 Bisync::write(const QByteArray &data)
{
    const quint16 crc = crc16Modbus(data);
    QByteArray frame;
    frame.reserve(data.size() * 2 + 6);
    frame.append(DLE).append(STX);
    for (const char c : qAsConst(data)) {
        frame.append(c);
        if (c == DLE)
            frame.append(DLE);
    }
    frame.append(DLE).append(ETX).append(char(crc >> 8)).append(char(crc & 0xFF));
    emit sent(frame);
    return frame.size();
}

void Bisync::read(const QByteArray &data)
{
    const char *p = data.constData();
    const int n = data.size();
    int i = 0;
    while (i < n) {
        const char c = p[i];
        if (m_escape) {
            m_escape = false;
            switch (c) {
            case STX:
                m_frame.clear();
                m_crcCountdown = 0;
                break;
            case ETX:
                m_crcCountdown = 2;
                break;
            case DLE:
                appendBounded(&c, 1);
                break;
            case NAK:
                qCritical() << "BisyncProtokol: nije razumio komandu (CRC)";
                break;
            default:
                qCritical().noquote() << QCoreApplication::translate("Bisync", "BisyncProtokol:  unknown escape command")
                                      << QString(QChar::fromLatin1(c));
                break;
            }
            // Checked before DLE: a CRC byte may have the value 0x10 and must not start an escape.
            ++i;
        } else if (m_crcCountdown > 0) {
            m_frame.push_back(c);
            ++i;
            if (--m_crcCountdown == 0)
                processFrame();
        } else if (c == DLE) {
            m_escape = true;
            ++i;
        } else {
            // the run up to the next DLE goes at once; a short one is not
            // worth a library call
            int end = i + 1;
            if (n - end < 16) {
                while (end < n && p[end] != DLE)
                    ++end;
            } else {
                const void *dle = std::memchr(p + end, DLE, size_t(n - end));
                end = dle ? int(static_cast<const char *>(dle) - p) : n;
            }
            appendBounded(p + i, end - i);
            i = end;
        }
    }
}

void Bisync::appendBounded(const char *bytes, int size)
{
    const int have = int(m_frame.size());
    if (have + size > maxFrameSize) {
        qWarning() << objectName() << "BisyncProtokol: predugacak okvir odbacen, bajtova" << have + size;
        m_frame.clear();
        m_crcCountdown = 0;
        return;
    }
    if (size == 1)
        m_frame.push_back(*bytes);
    else
        m_frame.insert(m_frame.end(), bytes, bytes + size);
}

// 41 00 03 42 becomes 41 00 00 00 42. The count is signed, so 0 and values from 0x80 up add
// nothing. A marker with no byte left below countLimit stands for itself.
QByteArray Bisync::expand(const char *data, int size, int countLimit)
{
    QByteArray out;
    out.reserve(size + 2);
    int i = 0;
    while (i < size) {
        // copy the stretch up to the next run marker at once
        int end = i;
        while (end < size && data[end] != 0x00 && data[end] != char(0xFF))
            ++end;
        out.append(data + i, end - i);
        i = end;
        if (i >= size)
            break;
        const char marker = data[i];
        if (i + 1 < countLimit) {
            const int count = qint8(data[++i]);
            if (count > 0)
                out.append(count, marker);
        } else {
            out.append(marker);
        }
        ++i;
    }
    return out;
}

void Bisync::processFrame()
{
    // At least 2, since read calls this right after storing both CRC bytes.
    const int size = int(m_frame.size());
    // A run marker in the last payload position takes the first CRC byte
    // as its count, so counts may be read up to the whole buffer.
    QByteArray payload = expand(m_frame.data(), size - 2, size);
    // The line brings the high byte first. A Modbus CRC run over data and its own CRC gives 0 when
    // the low byte comes first, hence the swap. The check covers the expanded payload.
    payload.append(m_frame[size - 1]).append(m_frame[size - 2]);
    m_frame.clear();
    if (crc16Modbus(payload) != 0) {
        qCritical() << "BisyncProtokol: CRC error" << payload.toHex(' ').toUpper();
        return;
    }
    payload.chop(2);
    emit received(payload);
}
