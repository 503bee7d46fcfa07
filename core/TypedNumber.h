#pragma once

#include <QString>

// A number as a cashier types it at the till. The program's locale
// (sr-Latn-ME) writes "1,5" where the code reads "1.5": a single comma
// counts as the decimal point, so both forms read the same. Grouped
// thousands ("1.000,50") are no typed number and are refused.
class TypedNumber
{
public:
    static double read(const QString &text, bool *ok = nullptr);
};
