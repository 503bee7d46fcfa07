#pragma once

#include "CardReader.h"
#include "EMIPacketReader.h"

#include <QByteArray>
#include <QDateTime>

// A card reader with a binary packet protocol on a port: each presented
// card arrives as a packet with the reader's address, the card's four code
// bytes, their XOR and a CRC-8; the host answers with accept or refuse
// packets, which the access side asks for.
class CardReaderEMI : public CardReader
{
    Q_OBJECT
    Q_PROPERTY(bool unsafe READ unsafe WRITE setUnsafe NOTIFY unsafeChanged)

public:
    Q_INVOKABLE CardReaderEMI();

    bool unsafe() const { return m_unsafe; }
    // Longest pause inside a packet before its bytes are dropped.
    static constexpr qint64 maxPauseMs = 50000;

signals:
    void received(QByteArray data);
    void sent(QByteArray data);
    void unsafeChanged(bool arg);

public slots:
    virtual void accept();
    virtual void refuse();
    virtual void read(QByteArray data);
    virtual void write(QByteArray data);
    void setUnsafe(bool arg);

private:
    void take(uchar byte);
    void answer(bool accept);

    // Stored and reported; nothing reads it.
    bool m_unsafe = false;
    QDateTime m_lastByteTime;
    EMIPacketReader m_packet;
    QByteArray m_txPacket;
};
