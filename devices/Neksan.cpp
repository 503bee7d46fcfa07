/*
 * Runs the controller's side of a dispenser line shared by several channels. read feeds each byte
 * to m_line and sorts the resulting events: control bytes go to control, packets to processData,
 * which updates the channel's nozzles. Outgoing messages are stored per channel by block or
 * sendPrices, leave through sendData when the dispenser grants the line, and stay stored until an
 * acknowledgement clears them. The flags lineGiven and ackSent tell the echo of the controller's
 * own bytes from a dispenser's.
 */
#include "Neksan.h"

#include "NeksanPacket.h"

#include <QDebug>

Neksan::Neksan(QObject *parent)
    : QObject(parent)
{
}

// The wide type takes int and uint arguments unchanged, so the range test sees the number the
// caller passed. Callers must handle the null result.
Neksan::Channel *Neksan::channelOf(qint64 channel, const char *operation)
{
    if (channel >= NeksanLine::firstChannel && channel <= NeksanLine::lastChannel)
        return &m_channels[channel];
    qWarning() << objectName() << "Nepostojeci kanal TA" << channel << operation;
    return nullptr;
}

Neksan::Nozzle Neksan::nozzle(int channel, int index) const
{
    if (!NeksanLine::isChannel(channel) || index < 0 || index >= nozzleCount)
        return Nozzle();
    return m_channels[channel].nozzles[index];
}

QByteArray Neksan::pendingMessage(int channel) const
{
    return NeksanLine::isChannel(channel) ? m_channels[channel].message : QByteArray();
}

bool Neksan::waitingForAck(int channel) const
{
    return NeksanLine::isChannel(channel) && m_channels[channel].waitingAck;
}

int Neksan::lastSequence(int channel) const
{
    return NeksanLine::isChannel(channel) ? m_channels[channel].lastSequence : noSequence;
}

void Neksan::read(const QByteArray &data)
{
    for (const char byte : data) {
        const NeksanLine::Event event = m_line.take(static_cast<unsigned char>(byte));
        // Channel 0 marks an event that belongs to no channel.
        if (event.channel == 0)
            continue;
        Channel &c = m_channels[event.channel];
        // An echo is recognised only until the channel says something else.
        const bool isControl = event.kind == NeksanLine::Event::Control;
        // A grant leaves lineGiven set, so the second copy of the doubled byte is taken for an
        // echo too. An enq clears both flags, and a grant after it counts as the dispenser's own.
        if (!isControl || event.byte != NeksanLine::grant)
            c.lineGiven = false;
        if (!isControl || event.byte != NeksanLine::ackByte)
            c.ackSent = false;

        switch (event.kind) {
        case NeksanLine::Event::None:
            break;
        case NeksanLine::Event::Control:
            control(event.channel, event.byte);
            break;
        case NeksanLine::Event::Packet:
            // Stored first, because processData and saveCount get only the channel number and read
            // the packet from here.
            c.packet = event.packet;
            processData(uint(event.channel));
            break;
        case NeksanLine::Event::Corrupt:
            qWarning() << objectName() << " Paket je korumpiran, ne potvrdjujem takav prijem";
            break;
        case NeksanLine::Event::BadSum:
            // Noise on a shared line: the dispenser sends again when it gets no acknowledgement.
            qDebug() << objectName() << "Kontrolna suma ne odgovara, paket odbacen TA-" << event.channel;
            break;
        case NeksanLine::Event::Overflow:
            qWarning() << objectName() << "Predugacak paket odbacen TA-" << event.channel << "najvise bajtova"
                       << NeksanLine::maxPacketSize;
            break;
        }
    }
}

void Neksan::control(int channel, unsigned char byte)
{
    Channel &c = m_channels[channel];
    // In the event log 0xAA goes before a control byte that was heard; sendControl and sendData
    // put NeksanLine::filler before what they send.
    nextEvent(uint8_t(channel), char(0xAA));
    nextEvent(uint8_t(channel), char(byte));
    switch (byte) {
    case NeksanLine::enq:
        // Requests add up across the channel's other traffic, since nothing else resets the count;
        // the 16th earns the line and counting starts again from 0.
        if (++c.requests >= requestsForLine) {
            c.requests = 0;
            giveLine(uchar(channel));
        }
        break;
    case NeksanLine::grant:
        if (c.lineGiven)
            qDebug() << objectName() << " Dajem rijec ECHO";
        else
            sendData(uint(channel));
        break;
    case NeksanLine::ackByte:
        // Only sendData sets waitingAck, so an acknowledgement that comes when nothing was sent
        // leaves a stored message alone.
        if (c.ackSent) {
            qDebug() << objectName() << " Dajem Potvrdu ECHO";
        } else if (c.waitingAck) {
            // The message got through: nothing waits any more.
            c.waitingAck = false;
            c.message.clear();
        }
        break;
    default:
        break;
    }
}

void Neksan::write(const QByteArray &data)
{
    emit sent(data);
}

void Neksan::nextEvent(uint8_t kome, char znak)
{
    Channel *c = channelOf(kome, "nextEvent");
    if (!c)
        return;
    // The log is a ring: after slot 1023 the position returns to 0, and eventsWrapped tells that
    // the bytes from the position onwards are older events, not unused space.
    c->events[c->eventPosition] = znak;
    if (++c->eventPosition == eventLogSize) {
        c->eventPosition = 0;
        c->eventsWrapped = true;
    }
}

void Neksan::sendChar(char znak, uint kome)
{
    if (!channelOf(kome, "sendChar"))
        return;
    const char m = static_cast<char>(NeksanLine::marker(int(kome)));
    write(QByteArray().append(m).append(znak).append(m).append(znak));
}

void Neksan::giveLine(uchar kome)
{
    sendControl(kome, NeksanLine::grant, &Channel::lineGiven, "giveLine");
}

void Neksan::ack(uint kome)
{
    sendControl(kome, NeksanLine::ackByte, &Channel::ackSent, "ack");
}

// The member pointer lets giveLine and ack share these steps, each with its own flag. A refused
// channel gets neither a byte nor a flag.
void Neksan::sendControl(uint kome, unsigned char byte, bool Channel::*noted, const char *operation)
{
    Channel *c = channelOf(kome, operation);
    if (!c)
        return;
    // Noted first, so that the byte heard back, however soon, is taken for
    // its echo.
    c->*noted = true;
    sendChar(char(byte), kome);
    nextEvent(uint8_t(kome), char(NeksanLine::filler));
    nextEvent(uint8_t(kome), char(byte));
}

// The channel must already be checked, since it indexes the array directly. A new message replaces
// a waiting one; one of more than 256 bytes is refused and the old one stays.
void Neksan::setPending(int channel, const QByteArray &message)
{
    Channel &c = m_channels[channel];
    if (message.size() > messageSize) {
        qWarning() << objectName() << "Poruka preduga za TA-" << channel << message.size();
        return;
    }
    c.message = message;
}

void Neksan::block(uint8_t rbrTA)
{
    if (channelOf(rbrTA, "block"))
        setPending(rbrTA, NeksanPacket::blockMessage());
}

// True means that the channel exists. The prices are only stored here and go out when the
// dispenser gives the line.
bool Neksan::sendPrices(uchar rbrTA)
{
    if (!channelOf(rbrTA, "sendPrices"))
        return false;
    setPending(rbrTA, NeksanPacket::priceMessage(rbrTA));
    return true;
}

// With nothing stored a grant is left unanswered. The message is not removed here, so a later
// grant sends it again if no acknowledgement came.
void Neksan::sendData(uint kome)
{
    Channel *c = channelOf(kome, "sendData");
    if (!c || c->message.isEmpty())
        return;
    write(NeksanLine::frame(int(kome), c->message));
    nextEvent(uint8_t(kome), char(NeksanLine::filler));
    nextEvent(uint8_t(kome), c->message.size() > 2 ? c->message.at(2) : char(0));
    c->waitingAck = true;
}

// Null when no nozzle has the mark, so a PricesSet packet with no nozzle lifted changes no nozzle.
Neksan::Nozzle *Neksan::firstNozzle(Channel &c, bool Nozzle::*mark)
{
    for (Nozzle &n : c.nozzles) {
        if (n.*mark)
            return &n;
    }
    return nullptr;
}

void Neksan::processData(uint oodKoga)
{
    Channel *c = channelOf(oodKoga, "processData");
    if (!c)
        return;
    const uint8_t channel = uint8_t(oodKoga);
    const NeksanPacket packet = NeksanPacket::parse(c->packet);
    if (packet.command && packet.kind != NeksanPacket::ShortTotal) {
        nextEvent(channel, char(0xAA));
        nextEvent(channel, char(packet.command));
    }
    // Packets number the nozzles from 1 and the array from 0: nozzle 4 is nozzles[3], while 0 and
    // 5 are unknown.
    const bool knownNozzle = packet.nozzle >= 1 && packet.nozzle <= nozzleCount;
    switch (packet.kind) {
    case NeksanPacket::NozzleLifted:
        if (knownNozzle)
            c->nozzles[packet.nozzle - 1].lifted = true;
        else
            qWarning() << objectName() << "Nepoznat pistolj" << packet.nozzle << "na TA-" << oodKoga;
        ack(oodKoga);
        sendPrices(channel);
        qDebug() << objectName() << QStringLiteral(" Podignut Pistolj-%1 na TA-%2").arg(packet.nozzle).arg(oodKoga);
        break;
    case NeksanPacket::PricesSet:
        ack(oodKoga);
        // The nozzle comes from the marks, not from the packet: lifted leads to pricesSet, and
        // pricesSet to pumping.
        if (Nozzle *n = firstNozzle(*c, &Nozzle::lifted))
            n->pricesSet = true;
        qDebug() << objectName() << QStringLiteral(" Postavljene Cijene na TA-%1").arg(oodKoga);
        break;
    case NeksanPacket::PumpOn:
        ack(oodKoga);
        if (Nozzle *n = firstNozzle(*c, &Nozzle::pricesSet))
            n->pumping = true;
        qDebug() << objectName() << QStringLiteral(" Ukljucena Pumpa na TA-%1 Ruka-%2").arg(oodKoga).arg(packet.nozzle);
        break;
    case NeksanPacket::Blocked:
        ack(oodKoga);
        for (Nozzle &n : c->nozzles)
            n = Nozzle();
        qDebug() << objectName() << QStringLiteral(" Blokiran TA-%1").arg(oodKoga);
        break;
    case NeksanPacket::Total:
        if (Nozzle *n = firstNozzle(*c, &Nozzle::lifted))
            *n = Nozzle();
        // No ack in this case: saveCount parses the stored packet again and acknowledges it
        // itself.
        saveCount(int(oodKoga));
        break;
    case NeksanPacket::ShortTotal:
        // Not acknowledged, so the dispenser sends it again.
        qWarning() << objectName() << "Nepotpun paket tocenja TA-" << oodKoga << c->packet.toHex(' ');
        break;
    case NeksanPacket::PriceEcho:
        qDebug() << objectName() << " Dajem CIJENE ECHO";
        break;
    case NeksanPacket::BlockEcho:
        qDebug() << objectName() << " Blokiram TA ECHO";
        break;
    case NeksanPacket::MuxReset:
        qDebug() << objectName() << " KMUX se resetovao";
        break;
    case NeksanPacket::Unknown:
        qDebug() << objectName() << "Nepoznat paket TA-" << oodKoga << c->packet.toHex(' ');
        break;
    }
}

// Once the ring has wrapped, the oldest byte sits at eventPosition: with position 10, bytes 10 to
// 1023 come first, then 0 to 9. Without a wrap only 0 to 9 are taken.
QByteArray Neksan::eventText(Channel &c)
{
    QByteArray events;
    if (c.eventsWrapped)
        events.append(c.events + c.eventPosition, eventLogSize - c.eventPosition);
    events.append(c.events, c.eventPosition);
    // The log starts again for the next dispensing.
    c.events[c.eventPosition] = 0;
    c.eventPosition = 0;
    c.eventsWrapped = false;
    return events.toHex(' ').toUpper();
}

// False is returned only for a new total with fuel dispensed; a refused channel, another kind of
// packet, a repeat and an empty dispensing all give true.
bool Neksan::saveCount(int oodKoga)
{
    Channel *c = channelOf(oodKoga, "saveCount");
    if (!c)
        return true;
    const NeksanPacket packet = NeksanPacket::parse(c->packet);
    if (packet.kind != NeksanPacket::Total) {
        qWarning() << objectName() << "Poslednji paket TA-" << oodKoga << "nije paket tocenja";
        return true;
    }
    // Comes before the repeat test, because a dispenser that missed the first acknowledgement
    // sends the same total again and needs another one.
    ack(uint(oodKoga));
    if (packet.sequence == c->lastSequence) {
        qDebug() << objectName() << " Ponovljeno Tocenje";
        return true;
    }
    c->lastSequence = packet.sequence;
    qDebug() << objectName() << "PrikaziPodatke" << eventText(*c);
    if (packet.notDispensed) {
        qDebug() << objectName() << "Nije izvrseno tocenje";
        // Forgets the number, so that a following total with the same sequence is not taken for a
        // repeat.
        c->lastSequence = noSequence;
        return true;
    }
    return false;
}
