// Fuzz entry for the data logger bus: bytes through the frame reader, and
// every frame it accepts through the record splitter and the field reads.
// The first input byte picks the road: raw bytes, or the rest made into
// one frame with a right check byte, so that the splitter sees frames
// that a random check would almost never let through.
#include "Checksum.h"
#include "FuzzEntry.h"
#include "LoggerFrameReader.h"
#include "LoggerRecord.h"

#include <QString>

namespace {

volatile quint32 sink = 0;

void decode(const uchar *frame, int length)
{
    QString problem;
    for (const LoggerRecord &record : LoggerRecord::fromFrame(frame, length, &problem)) {
        sink += record.byte(0) + record.byte(1);
        if (record.bytes.size() >= 14)
            sink += record.number(5) + record.number(10);
    }
    sink += problem.size();
}

void feed(const QByteArray &bytes)
{
    LoggerFrameReader reader;
    for (const char byte : bytes) {
        const LoggerFrameReader::Result result = reader.take(uchar(byte));
        if (result == LoggerFrameReader::Frame)
            decode(reader.data(), reader.length());
        sink += reader.received();
    }
}

} // namespace

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    if (road & 1) {
        feed(rest);
        return;
    }
    QByteArray frame = QByteArray::fromHex("d50000110100");
    const QByteArray records = rest.left(LoggerFrameReader::maxDataLength - 1);
    frame[5] = char(records.size() + 1);
    frame += records;
    frame += char(crc8(reinterpret_cast<const uchar *>(frame.constData()), frame.size()));
    feed(frame);
}
