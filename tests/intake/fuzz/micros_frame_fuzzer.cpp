// Fuzz entry for the binary frames of the hotel point-of-sale intake: the
// header bytes, the walk over the fields with every reading of a value,
// and a failure reply carrying a value as its text (cut to its length
// byte without splitting a character).
#include "MicrosFrame.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile double sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), int(size));
    sink += MicrosFrame::hasHeader(frame) + MicrosFrame::kind(frame) + MicrosFrame::opcode(frame);
    QString text;
    for (const MicrosFrame::Field &field : MicrosFrame::fields(frame)) {
        sink += field.tag + MicrosFrame::integer(field.value) + MicrosFrame::decimal(field.value)
                + MicrosFrame::firstByte(field.value);
        text += MicrosFrame::text(field.value);
    }
    const QByteArray reply = MicrosFrame::reply(MicrosFrame::opcode(frame), false, MicrosFrame::finalAnswer, text);
    // The length byte says what follows, and what follows is whole UTF-8.
    if (reply.size() > 9) {
        const QByteArray sent = reply.mid(9);
        if (reply.size() != 9 + quint8(reply.at(8)) || QString::fromUtf8(sent).toUtf8() != sent)
            __builtin_trap();
    }
    return 0;
}
