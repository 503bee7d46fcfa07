// Fuzz entry for the binary reader's packets: raw bytes on the line, or
// the input cut into packets with a right XOR and CRC-8, so the checks
// after the CRC are reached too. The buffer must never be overrun.
#include "Checksum.h"
#include "EMIPacketReader.h"
#include "QuietFuzzing.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

volatile unsigned sink = 0;

void feed(EMIPacketReader &reader, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        if (reader.take(uchar(byte)) == EMIPacketReader::Card)
            sink += reader.code().size();
        if (reader.length() > EMIPacketReader::capacity || reader.expectedEnd() >= EMIPacketReader::capacity + 6)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    EMIPacketReader reader(data[0] >> 1);
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    if (data[0] & 1) {
        feed(reader, rest);
        sink += EMIPacketReader::answer(data[0], data[0] & 2, data[0]).size();
        return 0;
    }
    // Six input bytes a packet: address, spare, and four code bytes.
    for (int at = 0; at + 6 <= rest.size(); at += 6) {
        uchar packet[9] = {uchar(rest.at(at)), uchar(rest.at(at + 1)), 0x81};
        for (int i = 0; i < 4; ++i)
            packet[3 + i] = uchar(rest.at(at + 2 + i));
        packet[7] = packet[3] ^ packet[4] ^ packet[5] ^ packet[6];
        packet[8] = crc8(packet, 8);
        feed(reader, QByteArray(reinterpret_cast<const char *>(packet), 9));
    }
    return 0;
}
