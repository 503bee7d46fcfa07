// Fuzz entry for the HRS line protocol of the receipt intake: the stream
// cut into requests at 0x04, each request read into header and records,
// every record read as a sale, a discount and a payment, and the answer
// frame built from what was read. The first input byte picks how the rest
// is fed: in one piece, byte by byte, or as one request with its 0x04.
#include "HrsRequest.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile double sink = 0;

void readRequest(const QByteArray &data)
{
    const HrsRequest::Request request = HrsRequest::parse(data);
    sink += request.header.size() + request.field(2).size() + request.field(7).size();
    for (const QStringList &fields : request.records) {
        HrsRequest::Sale sale;
        HrsRequest::Payment payment;
        double discount = 0;
        QString error;
        if (HrsRequest::readSale(fields, &sale, &error))
            sink += sale.amount / sale.quantity + sale.taxGroup + sale.itemId;
        if (HrsRequest::readDiscount(fields, &discount, &error))
            sink += discount;
        if (HrsRequest::readPayment(fields, &payment, &error))
            sink += payment.type + payment.amount;
        sink += HrsRequest::taxGroupOfMask(fields.value(fields.size() - 1));
        sink += HrsRequest::answer(fields.size() & 1, error).size();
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
    HrsRequest::Stream stream;
    QList<QByteArray> requests;
    switch (data[0] % 3) {
    case 0:
        requests = stream.take(rest);
        break;
    case 1:
        for (const char byte : rest)
            requests += stream.take(QByteArray(1, byte));
        break;
    default:
        requests = stream.take(rest + HrsRequest::endOfRequest);
        break;
    }
    for (const QByteArray &request : requests)
        readRequest(request);
    return 0;
}
