// Fuzz entry for the reading of the file-exchange program's answers: every
// line of the input goes through the line split and each field reader.
#include "FLinkFormat.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

// Takes Qt's messages and drops them, so that a reader's warnings about broken input do not fill
// the output of a long run.
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

// Being volatile, it makes the compiler keep the additions, and with them the reads of the
// results.
volatile double sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    // Empty input still splits into one empty line, so the readers get to see that too.
    for (const QByteArray &raw : input.split('\n')) {
        const FLinkFormat::Answer answer = FLinkFormat::parse(raw.trimmed());
        sink += double(answer.ok) + double(answer.letter) + double(answer.status.size());
        FLinkFormat::ReportFigures figures;
        if (FLinkFormat::reportFigures(answer.rest, &figures))
            sink += figures.total + double(figures.number);
        FLinkFormat::Article item;
        if (FLinkFormat::article(answer.rest, &item))
            sink += double(item.id) + item.price + double(item.group) + double(item.name.size());
        // Shared by the two readers below; its value is added just where the reader in question
        // returned true.
        int number = 0;
        if (FLinkFormat::receiptNumber(answer.rest, &number))
            sink += number;
        if (FLinkFormat::programmedId(answer.rest, &number))
            sink += number;
        sink += FLinkFormat::toPrinter(FLinkFormat::fromPrinter(answer.rest)).size();
    }
    return 0;
}
