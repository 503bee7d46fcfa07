#pragma once

// The frame a parser's fuzz entry shares with the others: log lines are
// silenced, and each input is split into its first byte, which picks the
// road through the parser, and the rest. An entry includes this header
// once and defines fuzzInput().
#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

void fuzzInput(unsigned char road, const QByteArray &rest);

namespace fuzzentry {
inline void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace fuzzentry

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(fuzzentry::silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    fuzzInput(data[0], QByteArray(reinterpret_cast<const char *>(data) + 1, int(size) - 1));
    return 0;
}
