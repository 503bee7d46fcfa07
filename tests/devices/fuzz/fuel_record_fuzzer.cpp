// Fuzz entry for the fuel data reader's text stream: the record reader and
// the field parser. The first input byte picks the road: raw bytes, or the
// rest made into one record ('d' first, "!!!" last).
#include "FuelRecordReader.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile double sink = 0;

void feed(const QByteArray &bytes)
{
    FuelRecordReader reader;
    for (const char byte : bytes) {
        if (reader.take(byte) != FuelRecordReader::Record)
            continue;
        const FuelRecord record = FuelRecord::parse(QString::fromLatin1(reader.text()));
        sink += record.quantity + record.fuel.size() + record.quantityText.size();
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
    QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    if (data[0] & 1) {
        feed(rest);
        return 0;
    }
    rest.replace('d', 'e').replace('!', '?');
    feed("d" + rest + "!!!");
    return 0;
}
