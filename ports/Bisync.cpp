#include "Bisync.h"

#include "Checksum.h"

#include <QCoreApplication>
#include <QDebug>

Bisync::Bisync(QObject *parent)
    : ProtocolLayer(parent)
{
    m_frame.reserve(256);
}

qint64 Bisync::write(QByteArray data)
{
    const quint16 crc = crc16Modbus(data);
    QByteArray frame;
    frame.reserve(data.size() * 2 + 6);
    frame.append(DLE).append(STX);
    for (const char c : data) {
        frame.append(c);
        if (c == DLE)
            frame.append(DLE);
    }
    frame.append(DLE).append(ETX).append(char(crc >> 8)).append(char(crc & 0xFF));
    emit sent(frame);
    return frame.size();
}

void Bisync::read(QByteArray data)
{
    for (const char c : data) {
        if (m_escape) {
            m_escape = false;
            switch (c) {
            case STX:
                m_frame.truncate(0);
                m_crcCountdown = 0;
                break;
            case ETX:
                m_crcCountdown = 2;
                break;
            case DLE:
                m_frame.append(DLE);
                break;
            case NAK:
                qCritical() << "BisyncProtokol: nije razumio komandu (CRC)";
                break;
            default:
                qCritical().noquote() << QCoreApplication::translate("Bisync", "BisyncProtokol:  unknown escape command")
                                      << QString(QChar::fromLatin1(c));
                break;
            }
        } else if (m_crcCountdown > 0) {
            m_frame.append(c);
            if (--m_crcCountdown == 0)
                processFrame();
        } else if (c == DLE) {
            m_escape = true;
        } else {
            m_frame.append(c);
        }
        if (m_frame.size() > maxFrameSize) {
            qWarning() << objectName() << "BisyncProtokol: predugacak okvir odbacen, bajtova" << m_frame.size();
            m_frame.truncate(0);
            m_crcCountdown = 0;
        }
    }
}

QByteArray Bisync::expand(const char *data, int size, int countLimit)
{
    QByteArray out;
    out.reserve(size + 2);
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        if ((c == 0x00 || c == char(0xFF)) && i + 1 < countLimit) {
            const int count = qint8(data[++i]);
            if (count > 0)
                out.append(count, c);
        } else {
            out.append(c);
        }
    }
    return out;
}

void Bisync::processFrame()
{
    const int size = m_frame.size();
    // A run marker in the last payload position takes the first CRC byte
    // as its count, so counts may be read up to the whole buffer.
    QByteArray payload = expand(m_frame.constData(), size - 2, size);
    payload.append(m_frame.at(size - 1)).append(m_frame.at(size - 2));
    m_frame.truncate(0);
    if (crc16Modbus(payload) != 0) {
        qCritical() << "BisyncProtokol: CRC error" << payload.toHex(' ').toUpper();
        return;
    }
    payload.chop(2);
    emit received(payload);
}
