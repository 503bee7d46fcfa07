// Fuzz entry for the reading of Epson TM-T81F replies: the frame reader
// and the readers of every reply's data. The first input byte picks the
// road: raw bytes on the line, or the rest wrapped into a good frame so
// that the data readers get to see it.
#include "EpsonFrame.h"
#include "EpsonFrameReader.h"
#include "EpsonReply.h"
#include "EpsonText.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile double sink = 0;

void readData(const QByteArray &d)
{
    EpsonReply::ReceiptStatus status;
    if (EpsonReply::receiptStatus(d, &status))
        sink += status.lastReceipt + status.amount + status.report.size();
    EpsonReply::XInfo info;
    if (EpsonReply::xInfo(d, &info))
        sink += info.dayTurnover + info.zNumber + info.report.size();
    EpsonReply::Item item;
    if (EpsonReply::item(d, 40, &item))
        sink += item.price + item.taxGroup + item.name.size() + item.stock;
    QList<double> rates;
    if (EpsonReply::taxRates(d, &rates))
        sink += rates.size();
    QDateTime when;
    bool summer = false;
    if (EpsonReply::dateTime(d, &when, &summer))
        sink += when.toSecsSinceEpoch();
    int line = 0;
    int id = 0;
    QString name;
    if (EpsonReply::operatorInfo(d, &line, &name, &id))
        sink += line + id + name.size();
    sink += EpsonReply::isYes(d) + EpsonReply::isNo(d) + EpsonReply::number(d, 1, 5)
            + EpsonReply::errorText(d.isEmpty() ? 0 : quint8(d.at(0))).size()
            + EpsonText::translate(QString::fromUtf8(d)).size() + EpsonText::fitted(QString::fromUtf8(d), 16).size();
}

void feed(const QByteArray &bytes)
{
    EpsonFrameReader reader;
    // Chunks of a few bytes, as a serial line delivers them.
    for (int at = 0; at < bytes.size(); at += 7) {
        reader.append(bytes.mid(at, 7));
        QByteArray piece;
        for (EpsonFrameReader::Piece kind; (kind = reader.next(&piece)) != EpsonFrameReader::None;) {
            if (kind == EpsonFrameReader::Frame) {
                sink += EpsonFrame::isGood(piece) + EpsonFrame::codeOf(piece) + EpsonFrame::sequenceOf(piece);
                readData(EpsonFrame::dataOf(piece));
            } else {
                sink += piece.size();
            }
        }
        if (reader.buffer().size() > EpsonFrame::MaxFrameSize)
            __builtin_trap();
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
        feed(EpsonFrame::build(data[0], 0x2C, rest.left(255)));
    return 0;
}
