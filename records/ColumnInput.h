#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// What a person typed into the editor of a table's column, as the value
// the column keeps. The administration screens write whatever is typed into
// any column; SQLite would keep "1,50" as text in a price column and
// MariaDB would cut it to 1, so a text the column's declared type cannot
// keep is refused with the reason instead of being stored as it stands.
//
// Numbers are read with a decimal comma (the program's locale writes
// "1,50") or a decimal point (a number pad's key), group separators
// allowed only beside a decimal sign of the other kind ("1.234,50");
// whole numbers are digits only, so "1.000" is never taken for one
// thousand or for one. A number becomes plain decimal text ("1234.50"),
// which both engines store exactly as written: no double in between.
// Dates and date-times are read in ISO form or as the lists show them
// ("15.12.26. 12:32:39", local time).
class ColumnInput
{
public:
    // The value for `text` typed into a column of the declared type
    // ("decimal(10,4)", "INT", "DATETIME"): decimal text for a number
    // column, a qlonglong for a whole one, a local QDateTime for a
    // date-time, "yyyy-MM-dd" for a date, "HH:mm:ss" for a time, the text
    // itself for any other column; null for an empty text. When the column
    // cannot keep the text the result is null and *problem says why, naming
    // the column `label` (its display name).
    static QVariant readTyped(const QString &declaredType, const QString &label, const QString &text,
                              QString *problem);

    // A number typed with a decimal comma or point as plain decimal text
    // with a point ("-1234.50", "0.5"); empty when the text is no number.
    static QString decimalText(const QString &typed);
    // A stored number as an editor shows it for typing over: the locale's
    // decimal sign, no group separators, every digit the value has
    // ("1,5", "0,0001", "1234567"). Empty for anything but a number.
    static QString editText(const QVariant &number, const QLocale &locale = QLocale());
};
