// Fuzz entry for the binary reader's packets: raw bytes on the line, or
// the input cut into packets with a right XOR and CRC-8, so the checks
// after the CRC are reached too. The buffer must never be overrun.
#include "Checksum.h"
#include "EMIPacketReader.h"
#include "FuzzEntry.h"

#include <QByteArray>
#include <QtGlobal>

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

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    EMIPacketReader reader(road >> 1);
    if (road & 1) {
        feed(reader, rest);
        sink += EMIPacketReader::answer(road, road & 2, road).size();
        return;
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
}
