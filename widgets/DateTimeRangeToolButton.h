#pragma once

#include <QDateTime>
#include <QToolButton>

// Ready half-open periods: the end is the start of the next period.
class DateTimeRangeToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit DateTimeRangeToolButton(QWidget *parent = nullptr);

signals:
    void startDateTimeChanged(QDateTime);
    void endDateTimeChanged(QDateTime);

public slots:
    void today();
    void yesterday();
    void currentMonth();
    void previousMonth();

private:
    void announce(const QDate &start, const QDate &end);
};
