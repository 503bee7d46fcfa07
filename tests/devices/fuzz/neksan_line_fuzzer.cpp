// Fuzz entry for the dispenser multiplexer's line: the pair and packet
// reader and the packet parser. The first input byte picks the road: raw
// bytes on the line, or the rest sent as the digits of one packet (with
// fillers and a right check byte) on the channel the byte names.
#include "FuzzEntry.h"
#include "NeksanLine.h"
#include "NeksanPacket.h"

namespace {

volatile int sink = 0;

void feed(const QByteArray &bytes)
{
    NeksanLine line;
    for (const char byte : bytes) {
        const NeksanLine::Event event = line.take(static_cast<unsigned char>(byte));
        if (event.kind != NeksanLine::Event::Packet)
            continue;
        const NeksanPacket packet = NeksanPacket::parse(event.packet);
        sink += packet.kind + packet.nozzle + packet.sequence + packet.command;
    }
}

} // namespace

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    if (road & 1) {
        feed(rest);
        return;
    }
    const int channel = 1 + (road >> 1) % 6;
    QByteArray message(1, char(0x02));
    for (const char c : rest.left(300))
        message.append(char(((15 - (c & 0x0F)) << 4) | (c & 0x0F)));
    message.append(char(0x03));
    feed(NeksanLine::frame(channel, message));
    sink += NeksanPacket::priceMessage(channel).size();
}
