/*
 * Turns a raw byte stream into card codes and sends the host's verdict back. Bytes enter through
 * read, which hands them one at a time to take; take drives the packet assembler and passes the
 * number of a good packet to checkCode. The verdict travels the other way: accept or refuse builds
 * a packet in answer, and write only emits it as sent, so a port must be connected to that signal.
 */
#include "CardReaderEMI.h"

#include "TimeSource.h"

#include <QDebug>

CardReaderEMI::CardReaderEMI()
    : CardReader(nullptr)
{
    m_address = 1;
    m_packet.setAddress(m_address);
    setType(QStringLiteral("mifare"));
}

void CardReaderEMI::accept()
{
    answer(true);
}

void CardReaderEMI::refuse()
{
    answer(false);
}

void CardReaderEMI::answer(bool accept)
{
    // Byte 4 has no known meaning to the reader; it goes out as 0.
    m_txPacket = EMIPacketReader::answer(m_address, accept, 0);
    write(m_txPacket);
}

void CardReaderEMI::write(QByteArray data)
{
    emit sent(data);
}

void CardReaderEMI::read(QByteArray data)
{
    emit received(data);
    for (const char byte : qAsConst(data))
        take(uchar(byte));
}

void CardReaderEMI::take(uchar byte)
{
    const QDateTime now = TimeSource::now();
    // With 3 bytes held, a byte arriving 50001 ms after the last drops them and opens a new
    // packet; at 50000 ms it still joins.
    if (m_packet.length() > 0 && m_lastByteTime.isValid()) {
        const qint64 pause = m_lastByteTime.msecsTo(now);
        if (pause > maxPauseMs) {
            qWarning() << objectName() << " ponisten paket na znaku br " << m_packet.length() << " zbog pauze od "
                       << pause << " ms";
            m_packet.reset();
        }
    }
    // Renewed for each byte, so the limit applies to the gap between neighbours, not to the whole
    // packet.
    m_lastByteTime = now;
    // The assembler has already emptied its buffer when it reports a finished packet, but the code
    // and the foreign address outlive that reset and can be read below.
    switch (m_packet.take(byte)) {
    case EMIPacketReader::Collecting:
        break;
    case EMIPacketReader::Overflow:
        qWarning() << objectName() << " paket duzi od " << EMIPacketReader::capacity << " znakova, odbacen";
        break;
    case EMIPacketReader::CrcError:
        qCritical() << objectName() << " crc8 greska paketa";
        break;
    case EMIPacketReader::XorError:
        qCritical() << objectName() << " cxor greska koda kartice";
        break;
    case EMIPacketReader::OtherAddress:
        qDebug() << objectName() << "Adresa citaca nije prepoznata " << QChar::fromLatin1(char(m_packet.receivedAddress()));
        break;
    case EMIPacketReader::Card:
        qWarning() << objectName() << " primaknuta kartica " << m_packet.code();
        checkCode(m_packet.code());
        break;
    }
}

void CardReaderEMI::setUnsafe(bool arg)
{
    if (m_unsafe == arg)
        return;
    m_unsafe = arg;
    emit unsafeChanged(arg);
}
