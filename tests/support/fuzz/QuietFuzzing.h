#pragma once

// Included once by a fuzz entry: Qt's messages about the bad input the
// fuzzer feeds would only slow it down.
#include <QString>
#include <QtGlobal>

namespace {

void silenceQt(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(silenceQt);
    return 0;
}
