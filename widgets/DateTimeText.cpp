#include "DateTimeText.h"

#include <QRegularExpression>

namespace {

// A date, "T" or a blank, a time to at least the minute, optional fraction
// and offset: the forms the databases and the JSON peers write.
const QRegularExpression &isoDateTime()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?(Z|[+-]\\d{2}:?\\d{2})?$"));
    return pattern;
}

} // namespace

QDateTime DateTimeText::moment(const QVariant &value)
{
    if (value.type() == QVariant::DateTime)
        return value.toDateTime();
    if (value.type() != QVariant::String)
        return QDateTime();
    QString text = value.toString().trimmed();
    if (!isoDateTime().match(text).hasMatch())
        return QDateTime();
    text[10] = QLatin1Char('T');
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString DateTimeText::display(const QVariant &value, const QLocale &locale)
{
    const QDateTime at = moment(value);
    if (!at.isValid())
        return QString();
    // The locale's long time format names the time zone; the lists need the
    // time alone.
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return locale.toString(at.toLocalTime(), locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed());
}
