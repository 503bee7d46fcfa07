// Fuzz entry for the reading of the sales data controller's answers: an
// invoice answer with the HTTP status of the first two input bytes, and
// the same body as an answer to the PIN.
#include "SdcInvoiceReply.h"
#include "SdcPinCode.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile qint64 sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Mostly 200, sometimes no answer or an error status.
    const int status = data[0] < 200 ? 200 : (data[0] - 200) * 10 + data[1] % 10;
    const QByteArray body(reinterpret_cast<const char *>(data) + 2, int(size) - 2);
    const SdcInvoiceReply reply = SdcInvoiceReply::read(body, status, QStringLiteral("no answer"));
    sink += reply.refusal().size();
    if (reply.isAccepted()) {
        // What the sale and its journal then take from it.
        sink += reply.totalCounter() + reply.transactionTypeCounter() + reply.sdcDateTime().toSecsSinceEpoch()
            + reply.invoiceNumber().size() + reply.invoiceCounter().size() + reply.verificationUrl().size()
            + reply.tin().size() + reply.locationName().size() + reply.mrc().size()
            + reply.invoiceCounterExtension().size();
        if (reply.totalCounter() < 1 || reply.transactionTypeCounter() < 1 || reply.invoiceNumber().isEmpty())
            __builtin_trap();
    }
    const QString code = SdcPinCode::fromReply(body);
    sink += SdcPinCode::isAccepted(code) + SdcPinCode::refusal(code).size();
    return 0;
}
