/*
 * Splits the master's byte stream among slave ports and merges the slaves' packets back onto the
 * master. PrimiPaket() runs each byte through decode(), which either changes the selected channel
 * or lets place() append to a slave's buffer. In the other direction a slave's PoslatPaket signal
 * reaches the slot of its channel, and sendFramed() passes the framed packet to the master.
 */
#include "Koncentrator.h"

#include "CPort.h"
#include "PortMUX.h"

#include <QDebug>

namespace {

constexpr char tilde = '~';

} // namespace

Koncentrator::Koncentrator() = default;

CPort *Koncentrator::slave(int channel) const
{
    return channel >= 0 && channel < channelCount ? m_slaves[channel].data() : nullptr;
}

void Koncentrator::setMaster(CPort *port)
{
    if (!port) {
        qWarning().noquote() << m_opis + QStringLiteral("dodijeljen nepostojeci port");
        return;
    }
    // Without this, a replaced master would still feed the decoder, and setting the same port
    // twice would decode its packets twice.
    if (m_master)
        disconnect(m_master, &CPort::StigaoPaket, this, &Koncentrator::PrimiPaket);
    m_master = port;
    connect(port, &CPort::StigaoPaket, this, &Koncentrator::PrimiPaket);
}

void Koncentrator::setSlave(CPort *port, int channel)
{
    if (!port) {
        qWarning().noquote() << m_opis + QStringLiteral(" dodijeljen nepostojeci port");
        return;
    }
    if (channel < 0 || channel >= channelCount) {
        qWarning().noquote() << m_opis + QStringLiteral(" nepostojeci kanal za port ") + port->opis();
        return;
    }
    // The signal carries only the packet, not its channel, so each channel needs a slot of its
    // own. It also lets one port leave a channel without losing its connection to another.
    static void (Koncentrator::*const channelSlots[channelCount])(QByteArray) = {
        &Koncentrator::PosaljiPaket0, &Koncentrator::PosaljiPaket1, &Koncentrator::PosaljiPaket2,
        &Koncentrator::PosaljiPaket3, &Koncentrator::PosaljiPaket4, &Koncentrator::PosaljiPaket5,
        &Koncentrator::PosaljiPaket6, &Koncentrator::PosaljiPaket7,
    };
    if (m_slaves[channel])
        disconnect(m_slaves[channel], &CPort::PoslatPaket, this, channelSlots[channel]);
    m_slaves[channel] = port;
    connect(port, &CPort::PoslatPaket, this, channelSlots[channel]);
}

void Koncentrator::PrimiPaket(QByteArray paket)
{
    // The whole packet is decoded first, so a slave processes its collected bytes in one go and
    // not one by one.
    for (const char byte : qAsConst(paket))
        decode(byte);
    // Each slave hands on what this packet brought for its channel, in channel order.
    for (int channel = 0; channel < channelCount; ++channel) {
        CPort *port = m_slaves[channel];
        if (port && !port->receiveBuffer().isEmpty())
            port->ObradiPaket();
    }
}

// For the bytes ~2AB~~ the slave on channel 2 receives A, B and one tilde. m_escape is a member,
// so a tilde ending one packet pairs with the first byte of the next.
void Koncentrator::decode(char byte)
{
    if (m_escape) {
        m_escape = 0;
        if (byte >= '0' && byte <= '7') {
            m_kanal = byte;
        } else if (byte == tilde) {
            place(byte);
        } else {
            // After an unknown selector no channel is selected, so the bytes that follow are
            // dropped with a warning and do not land in the previous channel.
            m_kanal = 0;
            qWarning().noquote() << m_opis + QStringLiteral(" nepoznat kanal ")
                    + QString::number(uchar(byte), 16);
        }
        return;
    }
    if (byte == tilde) {
        m_escape = tilde;
        return;
    }
    place(byte);
}

void Koncentrator::place(char byte)
{
    if (!m_kanal) {
        qWarning().noquote() << m_opis + QStringLiteral(" nije odabran kanal za znak ")
                + QString::number(uchar(byte), 16);
        return;
    }
    // m_kanal holds the ASCII digit, which keeps channel 0 distinct from NUL for none. decode()
    // admits only '0' to '7', so the index stays within 0 to 7.
    CPort *port = m_slaves[m_kanal - '0'];
    if (!port) {
        qWarning().noquote() << m_opis + QStringLiteral(" neije definisan slave port ")
                + QString::number(int(m_kanal));
        return;
    }
    port->appendReceived(QByteArray(1, byte));
}

void Koncentrator::sendFramed(int channel, const QByteArray &paket)
{
    if (m_master)
        m_master->PosaljiPaket(PortMUX::frame(paket, char('0' + channel), false));
}
