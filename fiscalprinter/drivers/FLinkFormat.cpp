/*
 * Builds request text for the exchange-folder program and takes its answers apart, keeping no
 * state between calls. commandLine and baseName supply a request's content and file name. For an
 * answer, parse splits off the status, and the readers after it work on the rest, returning false
 * when a field they need cannot be read.
 */
#include "FLinkFormat.h"

#include "FieldText.h"


namespace FLinkFormat {

namespace {

// The program's national letters: UTF-8 forms and their Windows-1250 bytes,
// replaced in this order.
const struct {
    // No byte of a UTF-8 form equals one of the single bytes, so a later replacement cannot hit
    // what an earlier one wrote. An added letter has to keep that.
    const char *utf8;
    char cp1250;
} letters[] = {
    {"\xC4\x8D", char(0xE8)}, {"\xC4\x87", char(0xE6)}, {"\xE2\x82\xAC", char(0x80)}, {"\xC4\x8C", char(0xC8)},
    {"\xC4\x86", char(0xC6)}, {"\xC4\x90", char(0xD0)}, {"\xC4\x91", char(0xF0)}, {"\xC5\xBD", char(0x8E)},
    {"\xC5\xBE", char(0x9E)}, {"\xC5\xA0", char(0x8A)}, {"\xC5\xA1", char(0x9A)},
};

} // namespace

QByteArray commandLine(char code, const QString &fpid, const QByteArray &data)
{
    QByteArray line;
    // The data goes in unescaped: code S, id 1 and data 5;2 give S,1,______,_,__;5;2.
    line.append(code).append(',').append(fpid.toUtf8()).append(",______,_,__;").append(data);
    return line;
}

QString baseName(const QDateTime &at, char code, int counter)
{
    // The counter keeps names apart when requests with the same letter fall into one second.
    return at.toString(QStringLiteral("yyyy.MM.dd_HH.mm.ss_")) + QLatin1Char(code) + QString::number(counter);
}

QByteArray toPrinter(QByteArray data)
{
    for (const auto &l : letters)
        data.replace(QByteArray(l.utf8), QByteArray(1, l.cp1250));
    return data;
}

QByteArray fromPrinter(QByteArray data)
{
    for (const auto &l : letters)
        data.replace(QByteArray(1, l.cp1250), QByteArray(l.utf8));
    return data;
}

QByteArray number(double value, int decimals)
{
    // With two decimals -0.004 becomes -0.00: five characters, three of them zeros, so the sign
    // goes. -0.01 has only two zeros and keeps it.
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // -0.00 would tell the program a negative zero.
    if (text.startsWith('-') && text.count('0') == text.size() - 2)
        text.remove(0, 1);
    return text;
}

Answer parse(const QByteArray &line)
{
    Answer answer;
    answer.line = line;
    const int separator = line.indexOf(';');
    if (separator < 0) {
        // Without a separator the whole line is both status and rest, so a bare Ok still counts as
        // success.
        answer.status = line;
        answer.rest = line;
    } else {
        answer.status = line.left(separator);
        answer.rest = line.mid(separator + 1);
    }
    answer.ok = answer.status.endsWith("Ok");
    answer.letter = answer.status.isEmpty() ? 0 : answer.status.at(0);
    return answer;
}

bool reportFigures(const QByteArray &rest, ReportFigures *figures)
{
    const QList<QByteArray> fields = rest.split(',');
    if (fields.size() <= 8)
        return false;
    bool okSales = false;
    bool okRefunds = false;
    bool okNumber = false;
    const qint64 sales = fields.at(2).trimmed().toLongLong(&okSales);
    const qint64 refunds = fields.at(6).trimmed().toLongLong(&okRefunds);
    const qint64 number = fields.at(0).trimmed().toLongLong(&okNumber);
    if (!okSales || !okRefunds)
        return false;
    // Sales 12500 and refunds 2500 give 100.00. An unreadable number becomes 0 instead of failing
    // the report.
    figures->total = double(sales - refunds) / 100.0;
    figures->number = okNumber ? number : 0;
    return true;
}

bool article(const QByteArray &rest, Article *item)
{
    if (!rest.startsWith("ReadArticle;"))
        return false;
    const QList<QByteArray> fields = rest.split(';');
    if (fields.size() < 2 || !FieldText::toInt(fields.at(1), &item->id))
        return false;
    // Reset before the short answer returns, so a reused Article cannot keep an earlier item's
    // name or price.
    item->name.clear();
    item->price = 0;
    item->group = 0;
    if (fields.size() <= 8)
        return true;
    bool okPrice = false;
    const double price = fields.at(3).trimmed().toDouble(&okPrice);
    int group = 0;
    if (!okPrice || !FieldText::toInt(fields.at(7), &group))
        return false;
    item->name = QString::fromUtf8(fromPrinter(fields.at(2)));
    item->price = price;
    item->group = group;
    return true;
}

bool receiptNumber(const QByteArray &rest, int *number)
{
    if (!rest.startsWith("LastReceiptNumber;"))
        return false;
    const QList<QByteArray> fields = rest.split(';');
    return fields.size() >= 2 && FieldText::toInt(fields.at(1), number);
}

bool programmedId(const QByteArray &rest, int *id)
{
    const QList<QByteArray> fields = rest.split(';');
    return fields.size() > 7 && FieldText::toInt(fields.at(7), id);
}

} // namespace FLinkFormat
