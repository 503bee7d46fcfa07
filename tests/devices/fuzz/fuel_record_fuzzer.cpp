// Fuzz entry for the fuel data reader's text stream: the record reader and
// the field parser. The first input byte picks the road: raw bytes, or the
// rest made into one record ('d' first, "!!!" last).
#include "FuelRecordReader.h"
#include "FuzzEntry.h"

#include <QString>

namespace {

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

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    if (road & 1) {
        feed(rest);
        return;
    }
    QByteArray record = rest;
    record.replace('d', 'e').replace('!', '?');
    feed("d" + record + "!!!");
}
