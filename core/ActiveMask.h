#pragma once

#include <QString>

// The installation profile selector: rows of the component tables whose
// `active` value shares a bit with it belong to this run. Kept as the text
// given on the command line; users needing a number call number(), which
// never lets unparsed text through.
class ActiveMask
{
public:
    static QString text();
    static void setText(const QString &text);
    // The mask as a decimal integer; false in ok (and 0) when the text is no number.
    static int number(bool *ok = nullptr);
    static bool selects(int active);
};
