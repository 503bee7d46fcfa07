// Fuzz entry for the reading of Datecs replies: the link's frame reader
// and the readers of every reply's data. The first input byte picks the
// road: raw bytes on the line, or the rest wrapped into a frame with a
// right check so that the data readers get to see it.
#include "DatecsFrame.h"
#include "DatecsLink.h"
#include "DatecsReply.h"
#include "DatecsStatus.h"
#include "DatecsText.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile double sink = 0;

void readData(const DatecsReplyFrame &frame)
{
    const QByteArray &d = frame.data;
    sink += DatecsReply::receiptNumber(d);
    sink += DatecsReply::opened(d).receiptField.size();
    sink += DatecsReply::payment(d).amount;
    for (qint64 a : DatecsReply::taxGroupAmounts(d))
        sink += double(a);
    sink += DatecsReply::report(d).total;
    sink += DatecsReply::cash(d).cash;
    sink += DatecsReply::openReceipt(d).total;
    for (double r : DatecsReply::taxRates(d))
        sink += r;
    sink += DatecsReply::operatorName(d).size();
    const DatecsReply::Item item = DatecsReply::item(d);
    sink += item.price + item.taxGroup + DatecsText::decodeLatin(item.name).size();
    QByteArray line;
    if (DatecsReply::journalLine(d, &line))
        sink += line.size();
    sink += DatecsText::decodeLatin(d).size() + DatecsText::decodeCyrillic(d).size();
    for (int key = 0; key < 48; ++key)
        sink += DatecsStatus::bit(frame.status, key);
}

void feed(DatecsLink &link, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        const DatecsLink::Event event = link.readByte(uchar(byte));
        if (event == DatecsLink::Reply || event == DatecsLink::WrongSequence)
            readData(link.reply());
    }
}

QByteArray wrapped(const QByteArray &data)
{
    QByteArray body;
    body.append(char(data.size() + DatecsFrame::replyLengthOffset));
    body.append(char(DatecsLink::firstSequence));
    body.append('8');
    body.append(data);
    body.append(DatecsFrame::separator);
    body.append(QByteArray(6, char(0x80)));
    body.append(DatecsFrame::endOfData);
    return DatecsFrame::start + body + DatecsFrame::checkText(DatecsFrame::sum(body, 0, body.size() - 1))
           + DatecsFrame::end;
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
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    DatecsLink link;
    if (data[0] & 1)
        feed(link, rest);
    else if (rest.size() <= DatecsFrame::maxReplyData)
        feed(link, wrapped(rest));
    return 0;
}
