#pragma once

#include <QStyledItemDelegate>

// Qt's own item delegate, except that a date-time (a QDateTime, or a text
// as the database keeps it) reads in the locale's form and in local time;
// every other value shows as Qt shows it, and editing is Qt's.
class DateTimeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DateTimeDelegate(QObject *parent = nullptr);
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};
