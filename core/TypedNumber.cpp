#include "TypedNumber.h"

#include <cmath>

double TypedNumber::read(const QString &text, bool *ok)
{
    QString number = text.trimmed();
    if (number.count(QLatin1Char(',')) == 1 && !number.contains(QLatin1Char('.')))
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    // QString::toDouble reads the C locale whatever the default locale is;
    // it also takes "nan" and "inf", which no amount is.
    bool read = false;
    const double value = number.toDouble(&read);
    const bool finite = read && std::isfinite(value);
    if (ok)
        *ok = finite;
    return finite ? value : 0;
}
