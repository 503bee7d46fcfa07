// Fuzz entry for the dispenser multiplexer's line: the pair and packet
// reader and the packet parser. The first input byte picks the road: raw
// bytes on the line, or the rest sent as the digits of one packet (with
// fillers and a right check byte) on the channel the byte names.
#include "NeksanLine.h"
#include "NeksanPacket.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    if (data[0] & 1) {
        feed(rest);
        return 0;
    }
    const int channel = 1 + (data[0] >> 1) % 6;
    QByteArray message(1, char(0x02));
    for (const char c : rest.left(300))
        message.append(char(((15 - (c & 0x0F)) << 4) | (c & 0x0F)));
    message.append(char(0x03));
    feed(NeksanLine::frame(channel, message));
    sink += NeksanPacket::priceMessage(channel).size();
    return 0;
}
