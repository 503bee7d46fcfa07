// Fuzz entry for the weighing indicator's line: the frame reader and the
// reply text parser. The first input byte picks the road: raw bytes on the
// line, or the rest wrapped into a reply frame with a right check byte.
#include "ElsiFrame.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile int sink = 0;

void feed(const QByteArray &bytes)
{
    ElsiFrame reader;
    for (const char byte : bytes) {
        if (reader.take(static_cast<unsigned char>(byte)) != ElsiFrame::Complete)
            continue;
        int value = 0;
        if (ElsiFrame::parse(reader.payload(), &value) == ElsiFrame::Valid)
            sink += value;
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
    QByteArray frame = "\x02" "00" + rest.left(400) + "\x03";
    char check = 0;
    for (const char c : frame)
        check ^= c;
    feed(frame + check);
    return 0;
}
