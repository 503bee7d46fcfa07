/*
 * Offers four ready periods in a pop-up and announces the chosen one as two signals. Each action
 * calls its slot, which works out two dates from TimeSource and leaves it to announce() to turn
 * them into local midnights.
 */
#include "DateTimeRangeToolButton.h"

#include "TimeSource.h"
#include "WidgetKitResources.h"

#include <QAction>

DateTimeRangeToolButton::DateTimeRangeToolButton(QWidget *parent)
    : QToolButton(parent)
{
    WidgetKitResources::ensure();
    const QIcon icon(QStringLiteral(":/RES/calendar.png"));
    const struct {
        QString text;
        void (DateTimeRangeToolButton::*slot)();
    } entries[] = {
        {QStringLiteral("Tekući dan"), &DateTimeRangeToolButton::today},
        {QStringLiteral("Prethodni dan"), &DateTimeRangeToolButton::yesterday},
        {QStringLiteral("Tekući mjesec"), &DateTimeRangeToolButton::currentMonth},
        {QStringLiteral("Prethodni mjesec"), &DateTimeRangeToolButton::previousMonth},
    };
    // The actions belong to the button. Adding them to it feeds both the pop-up on a click and the
    // context menu set below.
    for (const auto &entry : entries) {
        auto *action = new QAction(icon, entry.text, this);
        connect(action, &QAction::triggered, this, entry.slot);
        addAction(action);
    }
    setPopupMode(QToolButton::InstantPopup);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void DateTimeRangeToolButton::announce(const QDate &start, const QDate &end)
{
    // The start goes out first, so between the two signals a receiver holds the new start with the
    // old end.
    emit startDateTimeChanged(QDateTime(start, QTime(0, 0)));
    emit endDateTimeChanged(QDateTime(end, QTime(0, 0)));
}

void DateTimeRangeToolButton::today()
{
    // The clock is read once per choice, so both ends come from the same day even around midnight.
    // On 15 March the period runs from 15 March 00:00 to 16 March 00:00.
    const QDate day = TimeSource::now().date();
    announce(day, day.addDays(1));
}

void DateTimeRangeToolButton::yesterday()
{
    const QDate day = TimeSource::now().date();
    announce(day.addDays(-1), day);
}

void DateTimeRangeToolButton::currentMonth()
{
    const QDate day = TimeSource::now().date();
    const QDate first(day.year(), day.month(), 1);
    // Counting from the first keeps addMonths() exact; from 31 January it would land on the last
    // day of February.
    announce(first, first.addMonths(1));
}

void DateTimeRangeToolButton::previousMonth()
{
    const QDate day = TimeSource::now().date();
    const QDate first(day.year(), day.month(), 1);
    // In January this runs from 1 December of the year before to 1 January.
    announce(first.addMonths(-1), first);
}
