/*
 * Turns typed text into a finite number and leaves *amount untouched when it fails.
 */
#include "AmountText.h"

#include <QLocale>
#include <cmath>

bool AmountText::parse(const QString &text, double *amount)
{
    QString normal = text.trimmed();
    // "12,50" gives 12.5, while "1.234,50" becomes "1.234.50" and is refused.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    *amount = value;
    return true;
}
