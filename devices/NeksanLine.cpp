/*
 * Turns the raw line into events, and messages into raw line. take() pairs each marker with the
 * byte after it and passes that byte to takeForChannel(), which keeps a separate state per
 * dispenser, so packets of several dispensers may interleave. frame() keeps no state and builds
 * the whole outgoing line at once.
 */
#include "NeksanLine.h"

unsigned char NeksanLine::sum(const QByteArray &bytes)
{
    unsigned char total = 0;
    for (const char byte : bytes)
        total = static_cast<unsigned char>(total + static_cast<unsigned char>(byte));
    return total;
}

QByteArray NeksanLine::frame(int channel, const QByteArray &message)
{
    const char m = static_cast<char>(marker(channel));
    const char f = static_cast<char>(filler);
    QByteArray line;
    // Two bytes lead, four follow for each message byte, two close: 3 message bytes make 16.
    line.reserve(4 * message.size() + 4);
    line.append(m).append(f);
    if (message.isEmpty())
        return line;
    line.append(m).append(message.at(0)).append(m).append(f);
    for (int i = 1; i < message.size(); ++i)
        line.append(m).append(message.at(i)).append(m).append(f);
    // mid(1) leaves 0x02 out of the sum: 02 C3 03 gives C3 + 03 = C6.
    line.append(m).append(static_cast<char>(sum(message.mid(1))));
    return line;
}

NeksanLine::Event NeksanLine::take(unsigned char byte)
{
    if (m_pairChannel == 0) {
        const int channel = int(byte) - 0x2F;
        if (isChannel(channel))
            m_pairChannel = channel;
        return Event();
    }
    const int channel = m_pairChannel;
    m_pairChannel = 0;
    return takeForChannel(channel, byte);
}

NeksanLine::Event NeksanLine::takeForChannel(int channel, unsigned char byte)
{
    Channel &c = m_channels[channel];
    Event event;
    event.channel = channel;
    event.byte = byte;

    // The filler after a packet byte, the closing 0x03 included.
    if (c.inPacket && c.afterStored && byte == filler) {
        c.afterStored = false;
        return event;
    }
    // Comes before the tests for control bytes and 0x02, because a check byte may have any value,
    // 0x05 or 0x02 included.
    if (c.checkExpected) {
        const bool right = byte == c.sum;
        event.kind = !right ? Event::BadSum : c.corrupt ? Event::Corrupt : Event::Packet;
        if (event.kind == Event::Packet)
            event.packet = c.packet;
        c = Channel();
        return event;
    }
    if (byte == enq || byte == grant || byte == ackByte) {
        event.kind = Event::Control;
        return event;
    }
    if (byte == stx) {
        c = Channel();
        c.inPacket = true;
        c.afterStored = true;
        return event;
    }
    if (!c.inPacket)
        return event;
    // 128 bytes fit, 0x03 included; the 129th resets the channel, which then stores nothing until
    // the next 0x02.
    if (c.packet.size() >= maxPacketSize) {
        event.kind = Event::Overflow;
        c = Channel();
        return event;
    }
    c.packet.append(static_cast<char>(byte));
    c.sum = static_cast<unsigned char>(c.sum + byte);
    c.afterStored = true;
    if (byte == etx)
        c.checkExpected = true;
    else if (!isDigit(byte))
        c.corrupt = true;
    return event;
}
