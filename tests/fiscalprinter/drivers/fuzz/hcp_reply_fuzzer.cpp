// Fuzz entry for the reading of HCP replies: the frame reader, started at
// each start byte as the driver starts it, and the readers of the reply
// data. The first input byte picks the road: raw bytes on the line, or
// the rest wrapped into a reply frame with a right sum.
#include "HcpFrame.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile double sink = 0;

void readData(const QByteArray &data)
{
    QList<double> rates;
    if (HcpFrame::taxRates(data, &rates))
        sink += rates.size() + rates.first();
    quint32 value = 0;
    for (int offset = 0; offset < 9; ++offset) {
        if (HcpFrame::readLe32(data, offset, &value))
            sink += value;
    }
}

void feed(const QByteArray &bytes)
{
    HcpFrame::Reader reader;
    for (const char byte : bytes) {
        if (!reader.inFrame()) {
            if (uchar(byte) == 0x01 || uchar(byte) == 0x02)
                reader.start(uchar(byte));
            continue;
        }
        if (reader.take(uchar(byte)) == HcpFrame::Reader::Complete) {
            sink += reader.code();
            readData(reader.data());
        }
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
    // A reply frame as the device builds it, one or two length bytes.
    QByteArray body = rest.left(600);
    QByteArray length(1, char(body.size() & 0xFF));
    const bool two = data[0] & 2;
    if (two)
        length.append(char(body.size() >> 8));
    const quint16 sum = HcpFrame::sum(length + body);
    feed(QByteArray(1, char(two ? 0x01 : 0x02)) + length + body + char(sum >> 8) + char(sum & 0xFF));
    return 0;
}
