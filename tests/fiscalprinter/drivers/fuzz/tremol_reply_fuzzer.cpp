// Fuzz entry for the reading of Tremol replies: the frame reader and the
// readers of every reply's data. The first input byte picks the road:
// raw bytes on the line, or the rest wrapped into a reply frame with a
// right check so that the data readers get to see it.
#include "TremolFrame.h"
#include "TremolFrameReader.h"
#include "TremolReply.h"
#include "TremolText.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile double sink = 0;

void readData(const QByteArray &d)
{
    TremolReply::Item item;
    if (TremolReply::item(d, &item))
        sink += item.price + item.taxGroup + item.name.size() + item.fiscalId;
    const TremolReply::Operator op = TremolReply::operatorInfo(d, QStringLiteral("7542"));
    sink += op.number + op.name.size() + op.password.size();
    QList<QPair<int, double>> pairs;
    if (TremolReply::taxRates(d, &pairs))
        sink += pairs.size();
    double total = 0;
    if (TremolReply::sumByTax(d, &pairs, &total))
        sink += total;
    int number = 0;
    QString date;
    if (TremolReply::zReportInfo(d, &number, &date))
        sink += number + date.size();
    QDateTime when;
    if (TremolReply::dateTime(d, &when))
        sink += when.toSecsSinceEpoch();
    if (TremolReply::receiptNumber(d, &number))
        sink += number;
    sink += TremolReply::payments(d).size() + TremolText::translate(TremolText::text(d)).size()
            + TremolText::field(TremolText::text(d)).size();
}

void feed(const QByteArray &bytes)
{
    TremolFrameReader reader;
    for (const char byte : bytes) {
        const TremolFrameReader::Event event = reader.take(uchar(byte));
        if (event == TremolFrameReader::Reply)
            readData(reader.data());
        else if (event == TremolFrameReader::Ack)
            sink += reader.printerError() + reader.commandError() + reader.sequence();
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
    if (data[0] & 1)
        feed(rest);
    else
        feed(TremolFrame::request(0x20, data[0] >> 1, rest.left(255)));
    return 0;
}
