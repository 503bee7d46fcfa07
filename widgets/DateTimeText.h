#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

// Date-times in lists and tables read the way the cashier's locale writes
// them, in local time: a model may hold a QDateTime in UTC or a text as the
// database keeps it ("2026-12-15T11:32:39Z", "2026-12-15 11:32:39").
namespace DateTimeText {

// The moment a value stands for when it is a date with a time: a QDateTime,
// or a text in ISO 8601 form with or without its offset (none means local
// time). Invalid for every other value, a date alone included.
QDateTime moment(const QVariant &value);

// The moment in local time as the locale's short date and its time to the
// second ("15.12.26. 12:32:39" in Montenegro); a null string when the value
// is no date-time.
QString display(const QVariant &value, const QLocale &locale = QLocale());

} // namespace DateTimeText
