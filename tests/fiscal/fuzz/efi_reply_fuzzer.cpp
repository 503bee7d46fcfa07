// Fuzz entry for the reading of the tax service's SOAP answers: the nesting
// check, the Envelope, Header and Body, faults, and the code of each kind
// of response.
#include "EFIReply.h"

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
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    EFIReply reply;
    if (!reply.read(body)) {
        sink += reply.problem().size() + reply.faultText().size();
        return 0;
    }
    static const char *const kinds[][2] = {{"RegisterInvoiceResponse", "FIC"},
                                           {"RegisterCashDepositResponse", "FCDC"},
                                           {"RegisterTCRResponse", "TCRCode"}};
    for (const auto &kind : kinds) {
        const QString code = reply.code(QLatin1String(kind[0]), QLatin1String(kind[1]));
        if (code.size() > EFIReply::maxCodeLength)
            __builtin_trap();
        sink += code.size() + reply.problem().size();
    }
    return 0;
}
