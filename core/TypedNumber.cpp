#include "TypedNumber.h"

double TypedNumber::read(const QString &text, bool *ok)
{
    QString number = text.trimmed();
    if (number.count(QLatin1Char(',')) == 1 && !number.contains(QLatin1Char('.')))
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    // QString::toDouble reads the C locale whatever the default locale is.
    return number.toDouble(ok);
}
