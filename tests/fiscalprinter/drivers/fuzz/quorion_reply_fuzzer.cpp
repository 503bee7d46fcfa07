// Fuzz entry for the reading of QUORION replies: the input is taken as a
// status block and as collected data lines, and every reader sees it.
#include "QuorionReply.h"
#include "QuorionText.h"

#include <QByteArray>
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
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const QuorionReply::Status status = QuorionReply::status(input);
    // Summed as doubles: the figures may be as large as an int holds.
    sink += double(status.error) + double(status.entries.size()) + double(status.receiptNumber)
            + double(status.serial.size()) + double(status.extended.size()) + double(status.state.size());
    if (status.deviceTime.isValid())
        sink += status.deviceTime.toSecsSinceEpoch();
    int index = 0;
    double value = 0;
    if (QuorionReply::taxRate(input, &index, &value))
        sink += double(index) + value;
    QuorionReply::Item item;
    if (QuorionReply::item(input, &item))
        sink += double(item.id) + item.price + double(item.taxGroup) + double(item.name.size());
    bool found = false;
    if (QuorionReply::turnover(input, &value, &found))
        sink += value;
    sink += QuorionText::keyPress(QString::fromUtf8(input.left(64))).size()
            + QuorionText::quoted(QString::fromUtf8(input.left(64))).size();
    return 0;
}
