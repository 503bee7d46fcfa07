/*
 * Turns the data part of a reply into values: the bytes become text, the text is split into
 * fields, and the fields are parsed by position. The functions keep no state and can be called in
 * any order. Those that return bool write their single-value results only once everything has
 * parsed, so a caller's old value survives a false. The lists of taxRates and sumByTax are
 * different: they are cleared first and may hold the entries read before the failing field.
 */
#include "TremolReply.h"

#include "TremolText.h"

#include <QStringList>

namespace TremolReply {

namespace {

// Empty fields are kept, so a field's index is its position in the reply. Empty data gives one
// empty field, not an empty list.
QStringList fields(const QByteArray &data)
{
    return TremolText::text(data).split(QLatin1Char(';'));
}

// Overwrites *value even on failure (with 0), which is why callers pass a local variable. The
// decimal sign is a point whatever the system locale.
bool number(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

bool item(const QByteArray &data, Item *item)
{
    const QStringList f = fields(data);
    // Field 3 must hold at least one character because its first one is read below as the tax
    // letter.
    if (f.size() < 4 || f.at(3).isEmpty())
        return false;
    bool ok = false;
    const int id = f.at(0).trimmed().toInt(&ok);
    double price = 0;
    if (!ok || !number(f.at(2), &price))
        return false;
    item->fiscalId = id;
    // The two parts are joined before trimming, so a space at the end of field 1 still separates
    // the words.
    item->name = (f.at(1) + (f.size() > 10 ? f.at(10) : QString())).trimmed();
    item->price = price;
    const ushort letter = f.at(3).at(0).unicode();
    // "A" gives 0 and "B" gives 1. A character code of 256 or more counts as code 0, hence 0 - 65
    // = -65.
    item->taxGroup = letter >= 256 ? -65 : int(letter) - 'A';
    return true;
}

Operator operatorInfo(const QByteArray &data, const QString &defaultPassword)
{
    const QStringList f = fields(data);
    Operator op;
    op.number = f.value(0).trimmed().toInt();
    op.name = f.size() > 1 ? f.at(1).trimmed() : QStringLiteral("?");
    op.password = f.size() > 2 ? f.at(2).trimmed() : defaultPassword;
    return op;
}

bool taxRates(const QByteArray &data, QList<QPair<int, double>> *rates)
{
    const QStringList f = fields(data);
    rates->clear();
    for (int i = 0; i < f.size(); ++i) {
        const QString field = f.at(i).trimmed();
        if (field.isEmpty())
            continue;
        double rate = 0;
        // A lone "%" also fails, since the empty text left of it is not a number.
        if (!field.endsWith(QLatin1Char('%')) || !number(field.left(field.size() - 1), &rate))
            return false;
        rates->append({i, rate});
    }
    return true;
}

bool sumByTax(const QByteArray &data, QList<QPair<int, double>> *groups, double *total)
{
    const QStringList f = fields(data);
    groups->clear();
    double sum = 0;
    for (int i = 0; i < f.size(); ++i) {
        if (f.at(i).trimmed().isEmpty())
            continue;
        double value = 0;
        if (!number(f.at(i), &value))
            return false;
        // The field index is stored, not a running count: "10.00;;5.50" gives {0, 10.0} and {2,
        // 5.5} with a total of 15.5.
        groups->append({i, value});
        sum += value;
    }
    *total = sum;
    return true;
}

bool zReportInfo(const QByteArray &data, int *number, QString *date)
{
    const QStringList f = fields(data);
    if (f.size() <= 5)
        return false;
    bool ok = false;
    const int n = f.at(2).trimmed().toInt(&ok);
    if (!ok)
        return false;
    *number = n;
    *date = f.at(4).trimmed();
    return true;
}

// "05-03-24 14:07:30" becomes 5 March 2024, 14:07; the seconds are accepted but not read.
bool dateTime(const QByteArray &data, QDateTime *when)
{
    const QStringList parts = TremolText::text(data).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    const QStringList d = parts.at(0).split(QLatin1Char('-'));
    const QStringList t = parts.at(1).split(QLatin1Char(':'));
    if (d.size() < 3 || t.size() < 2)
        return false;
    bool ok[5];
    const int day = d.at(0).toInt(&ok[0]);
    const int month = d.at(1).toInt(&ok[1]);
    int year = d.at(2).toInt(&ok[2]);
    const int hour = t.at(0).toInt(&ok[3]);
    const int minute = t.at(1).toInt(&ok[4]);
    for (bool b : ok)
        if (!b)
            return false;
    // The device is set with a two-digit year and reports it so.
    if (d.at(2).size() <= 2)
        year += 2000;
    const QDateTime result(QDate(year, month, day), QTime(hour, minute));
    // Catches numbers that parse but form no date, such as 31-02-24.
    if (!result.isValid())
        return false;
    *when = result;
    return true;
}

bool receiptNumber(const QByteArray &data, int *number)
{
    bool ok = false;
    const int n = TremolText::text(data).trimmed().toInt(&ok);
    // Blank data fails the conversion, while 0 is accepted as a number.
    if (!ok || n < 0)
        return false;
    *number = n;
    return true;
}

// Blank names stay in the list, so an index in it is the field position in the reply.
QStringList payments(const QByteArray &data)
{
    QStringList names;
    for (const QString &f : fields(data))
        names << f.trimmed();
    return names;
}

} // namespace TremolReply
