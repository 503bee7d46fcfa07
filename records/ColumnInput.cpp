/*
 * Converts what a user types into a value for a database column, and numbers back into editable
 * text. readTyped() picks a reader by the column's declared type; each reader returns a value, or
 * a null QVariant with a message in `problem`. Numbers go through decimalText(), which settles
 * decimal and grouping signs before precision is checked. Dates and times are tried in ISO or
 * stored form as well as in the local written form. Nothing is kept between calls except compiled
 * patterns.
 */
#include "ColumnInput.h"

#include "ColumnKinds.h"
#include "StoredTime.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

// A double keeps 15 significant decimal digits for certain: a number with
// more would come back from SQLite's REAL as another number.
const int mostDigits = 15;
// The typographic minus, as found in pasted text; takeSign() accepts it beside the ASCII hyphen.
const QChar minusSign(0x2212);

// Only ASCII digits count. Empty text passes, so callers that need at least one digit test for
// that themselves.
bool isDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Takes a leading sign off the text; true for a minus.
bool takeSign(QString *text)
{
    if (text->isEmpty())
        return false;
    const QChar first = text->at(0);
    if (first != QLatin1Char('-') && first != QLatin1Char('+') && first != minusSign)
        return false;
    // Only one sign is taken: "--5" leaves "-5", which the digit check then refuses.
    text->remove(0, 1);
    return first != QLatin1Char('+');
}

// "(10,4)" of a declared type: the digits it keeps and those after the
// decimal sign; false when it declares none (or SQLite's meaningless (0,0)).
bool precisionOf(const QString &declaredType, int *digits, int *decimals)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch match = pattern.match(declaredType);
    if (!match.hasMatch())
        return false;
    *digits = match.captured(1).toInt();
    *decimals = match.captured(2).toInt();
    // The outputs are already written when this returns false, so callers must go by the result
    // and not by the numbers.
    return *digits > 0 && *decimals <= *digits;
}

// The range of a whole-number column by its declared type.
void rangeOf(const QString &declaredType, qint64 *lowest, qint64 *highest)
{
    const QString type = declaredType.toLower();
    if (type.startsWith(QLatin1String("bool")) || type == QLatin1String("bit") || type.startsWith(QLatin1String("bit(1)"))) {
        *lowest = 0;
        *highest = 1;
        return;
    }
    // Types not named below get 32 bits. With 8 bits the signed range is -128 to 127 and the
    // unsigned one 0 to 255.
    int bits = 32;
    if (type.startsWith(QLatin1String("tinyint")))
        bits = 8;
    else if (type.startsWith(QLatin1String("smallint")))
        bits = 16;
    else if (type.startsWith(QLatin1String("mediumint")))
        bits = 24;
    else if (type.startsWith(QLatin1String("bigint")))
        bits = 64;
    // Handled apart because the shifts below would overflow a qint64. The value travels as a
    // qint64, so that type's maximum is the upper limit for unsigned columns too.
    if (bits == 64) {
        *lowest = type.contains(QLatin1String("unsigned")) ? 0 : std::numeric_limits<qint64>::min();
        *highest = std::numeric_limits<qint64>::max();
        return;
    }
    if (type.contains(QLatin1String("unsigned"))) {
        *lowest = 0;
        *highest = (qint64(1) << bits) - 1;
        return;
    }
    *lowest = -(qint64(1) << (bits - 1));
    *highest = (qint64(1) << (bits - 1)) - 1;
}

QVariant readWhole(const QString &declaredType, const QString &label, const QString &typed, QString *problem)
{
    QString digits = typed;
    const bool negative = takeSign(&digits);
    bool ok = !digits.isEmpty() && isDigits(digits);
    qint64 value = ok ? digits.toLongLong(&ok) : 0;
    // Digits alone that still failed to convert are too large for a qint64, which deserves the
    // range message; other failures, such as "12,5" or "1.000", are not whole numbers at all.
    if (!ok && !digits.isEmpty() && isDigits(digits)) {
        *problem = QStringLiteral("%1: %2 je izvan dozvoljenog opsega").arg(label, quoted(typed));
        return QVariant();
    }
    if (!ok) {
        *problem = QStringLiteral("%1: %2 nije cio broj").arg(label, quoted(typed));
        return QVariant();
    }
    // The sign was taken off before conversion, so the value is between 0 and the qint64 maximum
    // and negating it cannot overflow.
    if (negative)
        value = -value;
    qint64 lowest = 0;
    qint64 highest = 0;
    rangeOf(declaredType, &lowest, &highest);
    if (value < lowest || value > highest) {
        *problem = QStringLiteral("%1: %2 je izvan dozvoljenog opsega").arg(label, quoted(typed));
        return QVariant();
    }
    return QVariant(qlonglong(value));
}

QVariant readNumber(const QString &declaredType, const QString &label, const QString &typed, QString *problem)
{
    const QString decimal = ColumnInput::decimalText(typed);
    if (decimal.isEmpty()) {
        *problem = QStringLiteral("%1: %2 nije broj").arg(label, quoted(typed));
        return QVariant();
    }
    QString unsignedText = decimal;
    takeSign(&unsignedText);
    const int point = unsignedText.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? unsignedText : unsignedText.left(point);
    QString fraction = point < 0 ? QString() : unsignedText.mid(point + 1);
    // A lone zero before the point uses up no declared digit, so "0.1234" fits a (4,4) column,
    // which leaves 4 - 4 = 0 places for the whole part.
    if (whole == QLatin1String("0"))
        whole.clear();
    // Closing zeros carry no precision: "12.500" passes for one decimal. They are dropped only for
    // counting; the returned text keeps them.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    int significant = whole.size() + fraction.size();
    if (whole.isEmpty()) {
        // 0.0001: the zeros after the point only place the digits.
        int leading = 0;
        while (leading < fraction.size() && fraction.at(leading) == QLatin1Char('0'))
            ++leading;
        significant = fraction.size() - leading;
    }
    int digits = 0;
    int decimals = 0;
    const bool declared = precisionOf(declaredType, &digits, &decimals);
    // With (10,4) there is room for 10 - 4 = 6 whole digits, so 1234567 is out of range. The limit
    // of 15 holds even when no precision is declared.
    if (whole.size() > mostDigits || (declared && whole.size() > digits - decimals)) {
        *problem = QStringLiteral("%1: %2 je izvan dozvoljenog opsega").arg(label, quoted(typed));
        return QVariant();
    }
    if (declared && fraction.size() > decimals) {
        *problem = decimals == 0 ? QStringLiteral("%1: %2 nije cio broj").arg(label, quoted(typed))
                                 : QStringLiteral("%1: %2 ima više od %3 decimala").arg(label, quoted(typed)).arg(decimals);
        return QVariant();
    }
    // Catches numbers whose parts fit separately but not together: 12345678901234.56 has 14 + 2 =
    // 16 digits.
    if (significant > mostDigits) {
        *problem = QStringLiteral("%1: %2 ima više od %3 cifara").arg(label, quoted(typed)).arg(mostDigits);
        return QVariant();
    }
    // Returned as text, not as a double, so the digits leave here exactly as typed.
    return QVariant(decimal);
}

// d.M.yyyy as people write it, the last dot optional; two-digit years are
// this century's, as the lists show them ("15.12.26.").
QString isoDateOf(const QString &day, const QString &month, const QString &year)
{
    const int y = year.size() == 2 ? 2000 + year.toInt() : year.toInt();
    const QDate date(y, month.toInt(), day.toInt());
    // An impossible day such as 31.2. gives empty text; it is not moved on into March.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Captures 1 to 3 are day, month and year. A year of three digits matches neither alternative.
const QRegularExpression &localDate()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{4}|\\d{2})\\.?$"));
    return pattern;
}

const QRegularExpression &localDateTime()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{4}|\\d{2})\\.?\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    return pattern;
}

// A date typed in ISO form or as people write it, as "yyyy-MM-dd"; empty
// when it is none.
QString readDate(const QString &text)
{
    // The length test keeps out a date with a time behind it, which a date column refuses.
    if (text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid())
        return text;
    const QRegularExpressionMatch local = localDate().match(text);
    if (local.hasMatch())
        return isoDateOf(local.captured(1), local.captured(2), local.captured(3));
    return QString();
}

QTime readTime(const QString &text)
{
    for (const QString &format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    return QTime();
}

// A date-time in any form the database layer reads (ISO, with or without
// an offset; none means local time), or written as the lists show it.
QDateTime readDateTime(const QString &text)
{
    // Stored forms are tried first, so the local patterns only see text that StoredTime could not
    // read.
    const QDateTime stored = StoredTime::parse(text);
    if (stored.isValid())
        return stored;
    // The local forms become the ISO text of the same local time, so that
    // the hours a summer-time change skips or repeats read as stored ones do.
    QString iso;
    const QRegularExpressionMatch withTime = localDateTime().match(text);
    if (withTime.hasMatch()) {
        const QString date = isoDateOf(withTime.captured(1), withTime.captured(2), withTime.captured(3));
        // Without seconds capture 6 is empty and converts to 0. The pattern only counts digits, so
        // an hour like 25 is caught by isValid() below.
        const QTime time(withTime.captured(4).toInt(), withTime.captured(5).toInt(), withTime.captured(6).toInt());
        if (date.isEmpty() || !time.isValid())
            return QDateTime();
        iso = date + QLatin1Char('T') + time.toString(QStringLiteral("HH:mm:ss"));
    } else {
        iso = readDate(text);
        if (iso.isEmpty())
            return QDateTime();
    }
    return StoredTime::parse(iso);
}

} // namespace

QVariant ColumnInput::readTyped(const QString &declaredType, const QString &label, const QString &text,
                                QString *problem)
{
    // Cleared first because a null result has two meanings: with an empty `problem` the column is
    // to be null, with a message the input was refused.
    problem->clear();
    const ColumnKinds::Kind kind = ColumnKinds::kindOf(declaredType);
    // Text is taken untrimmed, so spaces alone remain a value here, while for the other kinds they
    // mean null.
    if (kind == ColumnKinds::Text || kind == ColumnKinds::Bytes)
        return text.isEmpty() ? QVariant() : QVariant(text);
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return QVariant();
    switch (kind) {
    case ColumnKinds::Whole:
        return readWhole(declaredType, label, typed, problem);
    case ColumnKinds::Number:
        return readNumber(declaredType, label, typed, problem);
    case ColumnKinds::Date: {
        const QString date = readDate(typed);
        if (date.isEmpty())
            *problem = QStringLiteral("%1: %2 nije datum").arg(label, quoted(typed));
        return date.isEmpty() ? QVariant() : QVariant(date);
    }
    case ColumnKinds::DateTime: {
        const QDateTime at = readDateTime(typed);
        if (!at.isValid())
            *problem = QStringLiteral("%1: %2 nije datum i vrijeme").arg(label, quoted(typed));
        return at.isValid() ? QVariant(at) : QVariant();
    }
    case ColumnKinds::Time: {
        // The ISO form may carry milliseconds, but the result is cut to whole seconds:
        // "10:15:30.250" gives "10:15:30". Short forms such as "7:05" are left to readTime().
        QTime time = QTime::fromString(typed, Qt::ISODateWithMs);
        if (!time.isValid())
            time = readTime(typed);
        if (!time.isValid())
            *problem = QStringLiteral("%1: %2 nije vrijeme").arg(label, quoted(typed));
        return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    }
    case ColumnKinds::Text:
    case ColumnKinds::Bytes:
        break;
    }
    return QVariant(text);
}

// Returns plain decimal text with a point, an ASCII minus and no groups, or empty text when the
// input is no number: "1.234,50" becomes "1234.50".
QString ColumnInput::decimalText(const QString &typed)
{
    QString text = typed.trimmed();
    const bool negative = takeSign(&text);
    const int commas = text.count(QLatin1Char(','));
    const int points = text.count(QLatin1Char('.'));
    QChar decimal;
    QChar group;
    if (commas && points) {
        // Both: the later one is the decimal sign, the other groups digits.
        const bool commaLast = text.lastIndexOf(QLatin1Char(',')) > text.lastIndexOf(QLatin1Char('.'));
        decimal = QLatin1Char(commaLast ? ',' : '.');
        group = QLatin1Char(commaLast ? '.' : ',');
        // A decimal sign can occur only once, so "1,2.3,4" is refused.
        if (text.count(decimal) > 1)
            return QString();
    } else if (commas + points == 1) {
        // A single separator is always the decimal sign, even before three digits: "1.234" is a
        // little over one, not a thousand.
        decimal = QLatin1Char(commas ? ',' : '.');
    } else if (commas + points > 1) {
        // "1.234.567": only groups.
        group = QLatin1Char(commas ? ',' : '.');
    }
    const int at = decimal.isNull() ? -1 : text.indexOf(decimal);
    QString whole = at < 0 ? text : text.left(at);
    const QString fraction = at < 0 ? QString() : text.mid(at + 1);
    if (!group.isNull()) {
        const QStringList groups = whole.split(group);
        for (int i = 0; i < groups.size(); ++i) {
            const int size = groups.at(i).size();
            // The first group has one to three digits and the later ones exactly three, so
            // "1.234.567" passes and "12.34,5" does not.
            if ((i == 0 && (size < 1 || size > 3)) || (i > 0 && size != 3))
                return QString();
        }
        whole = groups.join(QString());
    }
    // One side may be empty: ",5" becomes "0.5" and "5," becomes "5". A separator or sign alone is
    // refused.
    if ((whole.isEmpty() && fraction.isEmpty()) || !isDigits(whole) || !isDigits(fraction))
        return QString();
    int leading = 0;
    // Stopping one short of the end keeps the last zero: "007" becomes "7" and "000" becomes "0".
    while (leading < whole.size() - 1 && whole.at(leading) == QLatin1Char('0'))
        ++leading;
    whole = whole.mid(leading);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString result = whole;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    // Zero never keeps a minus: "-0,00" becomes "0.00".
    const bool zero = whole == QLatin1String("0") && !fraction.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !zero ? QLatin1Char('-') + result : result;
}

// Gives text for editing without group separators, so that with a comma or a point as the locale's
// sign decimalText() reads the same number back. Values that are not of a numeric type give empty
// text.
QString ColumnInput::editText(const QVariant &number, const QLocale &locale)
{
    // A null number of a driver still converts to "0".
    if (number.isNull())
        return QString();
    QString text;
    switch (number.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = number.toDouble();
        if (!std::isfinite(value))
            return QString();
        // The shortest digits that read back as the same double, never with an exponent: 0.00001
        // stays "0.00001", which decimalText() can read, unlike "1e-05".
        text = QString::number(value, 'f', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return number.toString();
    default:
        return QString();
    }
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}
