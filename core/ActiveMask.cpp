/*
 * Keeps one process-wide text and parses it on each request, so a new text counts at once.
 */
#include "ActiveMask.h"

namespace {
QString &mask()
{
    static QString value = QStringLiteral("3");
    return value;
}
}

QString ActiveMask::text() { return mask(); }

void ActiveMask::setText(const QString &text) { mask() = text; }

int ActiveMask::number(bool *ok)
{
    bool parsed = false;
    const int value = mask().trimmed().toInt(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

bool ActiveMask::selects(int active)
{
    // Mask 3 selects 1, 2 and 6 (6 & 3 = 2), but not 4.
    return active != 0 && (active & number()) != 0;
}
