/*
 * Splits comma-separated reply data into fields and converts them to small value structs. The
 * readers share a few helpers and keep no state, so they may be called in any order. A missing
 * field becomes a default through value(), or is ruled out by a size check before at(), and a
 * number that does not parse reads as 0.
 */
#include "DatecsReply.h"

QList<QByteArray> DatecsReply::fields(const QByteArray &data)
{
    return data.split(',');
}

double DatecsReply::hundredths(const QByteArray &field, bool *ok)
{
    bool parsed = false;
    // Parsed as a whole number, so "1250" gives 12.5, while "12.50" does not parse and gives 0
    // with *ok false.
    const qint64 value = field.trimmed().toLongLong(&parsed);
    if (ok)
        *ok = parsed;
    return parsed ? double(value) / 100.0 : 0.0;
}

int DatecsReply::receiptNumber(const QByteArray &data)
{
    const QList<QByteArray> f = fields(data);
    if (f.size() < 2)
        return 0;
    bool ok = false;
    const int number = f.at(1).trimmed().toInt(&ok);
    return ok && number > 0 ? number : 0;
}

DatecsReply::Opened DatecsReply::opened(const QByteArray &data)
{
    Opened result;
    if (data.isEmpty())
        return result;
    const QList<QByteArray> f = fields(data);
    result.valid = true;
    result.operatorField = f.value(0);
    result.receiptField = f.value(1);
    return result;
}

DatecsReply::Payment DatecsReply::payment(const QByteArray &data)
{
    Payment result;
    result.state = first(data);
    result.amount = data.mid(1).trimmed().toDouble() / 100.0;
    return result;
}

QList<qint64> DatecsReply::taxGroupAmounts(const QByteArray &data)
{
    QList<QByteArray> f = fields(data);
    // The device may put a status field first.
    if (f.size() == 9)
        f.removeFirst();
    QList<qint64> amounts;
    for (const QByteArray &field : f)
        amounts.append(field.trimmed().toLongLong());
    return amounts;
}

DatecsReply::Report DatecsReply::report(const QByteArray &data)
{
    Report result;
    const QList<QByteArray> f = fields(data);
    if (f.size() < 2)
        return result;
    result.valid = true;
    result.number = f.at(0).trimmed().toInt();
    result.total = hundredths(f.at(1));
    return result;
}

DatecsReply::Cash DatecsReply::cash(const QByteArray &data)
{
    Cash result;
    result.accepted = first(data) == 'P';
    if (!result.accepted)
        return result;
    // Skips the letter and the separator after it: "P,1000,200,300" leaves three fields, read as
    // 10, 2 and 3. Another field count leaves accepted true but valid false.
    const QList<QByteArray> f = fields(data.mid(2));
    if (f.size() != 3)
        return result;
    result.valid = true;
    result.cash = hundredths(f.at(0));
    result.in = hundredths(f.at(1));
    result.out = hundredths(f.at(2));
    return result;
}

DatecsReply::Transaction DatecsReply::transaction(const QByteArray &data)
{
    Transaction result;
    const QList<QByteArray> f = fields(data);
    if (f.isEmpty() || (f.first().trimmed() != "0" && f.first().trimmed() != "1"))
        return result;
    result.valid = true;
    result.open = f.first().trimmed() == "1";
    bool amountOk = false;
    bool paidOk = false;
    result.amount = f.value(2).trimmed().toLongLong(&amountOk);
    result.paid = f.value(3).trimmed().toLongLong(&paidOk);
    // Both amounts must parse and be non-negative, or both are zeroed, so a caller is not handed
    // one without the other. "1,0,1500,500,42" gives an open receipt of 1500 with 500 paid and
    // last receipt 42.
    result.amountsKnown = amountOk && paidOk && result.amount >= 0 && result.paid >= 0;
    if (!result.amountsKnown)
        result.amount = result.paid = 0;
    bool ok = false;
    const int number = f.value(4).trimmed().toInt(&ok);
    if (ok && number > 0)
        result.lastReceipt = number;
    return result;
}

DatecsReply::OpenReceipt DatecsReply::openReceipt(const QByteArray &data)
{
    OpenReceipt result;
    result.open = first(data) == '1';
    // Summed as doubles: the fields are the device's and may hold any
    // count; an integer sum of two large ones would overflow, where this
    // stays a non-zero total that the driver refuses to cancel.
    double sum = 0;
    const QByteArray rest = data.mid(2);
    if (!rest.isEmpty()) {
        for (const QByteArray &field : fields(rest))
            sum += double(field.trimmed().toLongLong());
    }
    result.total = sum / 100.0;
    return result;
}

QList<double> DatecsReply::taxRates(const QByteArray &data)
{
    QList<double> rates;
    for (const QByteArray &field : fields(data))
        rates.append(field.trimmed().toDouble());
    return rates;
}

QByteArray DatecsReply::operatorName(const QByteArray &data)
{
    // split() returns at least one element even for empty data, so last() has something to return.
    // "1,5;Name" gives "Name".
    const QByteArray last = fields(data).last();
    return last.split(';').last();
}

DatecsReply::Item DatecsReply::item(const QByteArray &data)
{
    Item result;
    if (data == "N" || data == "F")
        return result;
    QByteArray record = data;
    // A comma after the first letter is dropped so that both layouts share the same field
    // positions: "P,7,B,2.5,0,Tea" becomes "P7,B,2.5,0,Tea", giving group 1 and price 2.5.
    if (record.size() > 1 && record.at(1) == ',')
        record.remove(1, 1);
    const QList<QByteArray> f = fields(record);
    result.found = true;
    const QByteArray group = f.value(1).trimmed();
    result.taxGroup = group.isEmpty() ? 0 : uchar(group.at(0)) - 'A';
    result.price = f.value(2).trimmed().toDouble();
    // The name may itself contain commas, so the fields from the fifth on are joined again.
    result.name = f.mid(4).join(',');
    return result;
}

bool DatecsReply::journalLine(const QByteArray &data, QByteArray *line)
{
    // Only a leading 'F' ends the journal, and *line is then left as it was. Empty data returns
    // true with an empty line.
    if (first(data) == 'F')
        return false;
    if (line)
        *line = data.mid(2);
    return true;
}
