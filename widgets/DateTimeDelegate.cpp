/*
 * Lets DateTimeText format a cell first and falls back to Qt's text when that gives a null string,
 * its sign for a value that is no date-time.
 */
#include "DateTimeDelegate.h"

#include "DateTimeText.h"

DateTimeDelegate::DateTimeDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QString DateTimeDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    const QString text = DateTimeText::display(value, locale);
    return text.isNull() ? QStyledItemDelegate::displayText(value, locale) : text;
}
