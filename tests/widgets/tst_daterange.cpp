/*
 * Checks the two ways of choosing a period: a tool button with ready-made periods and a form with
 * editors for start and stop. A fixed clock replaces the current time, so every expected date is a
 * constant. The button reports a period through two signals, which a small recorder collects in
 * order, while the form is read through its properties and through child widgets found by object
 * name. In both, a period runs from midnight of its first day to midnight of the day after its
 * last.
 */
#include "DateTimeRangeForm.h"
#include "DateTimeRangeToolButton.h"
#include "FixedClock.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

class PeriodRecorder : public QObject
{
    Q_OBJECT
public:
    // Both signals go into one list, so the order between start and end can be checked as well as
    // the values.
    QList<QPair<QString, QDateTime>> got;
public slots:
    void start(QDateTime dt) { got.append({"start", dt}); }
    void end(QDateTime dt) { got.append({"end", dt}); }
};

class TestDateRange : public QObject
{
    Q_OBJECT

private slots:
    void periods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("today on 31 March") << QDate(2026, 3, 31) << "today" << QDate(2026, 3, 31) << QDate(2026, 4, 1);
        // 2024 is a leap year, so the day before 1 March is 29 February.
        QTest::newRow("yesterday on 1 March") << QDate(2024, 3, 1) << "yesterday" << QDate(2024, 2, 29) << QDate(2024, 3, 1);
        QTest::newRow("current month in December") << QDate(2026, 12, 13) << "currentMonth" << QDate(2026, 12, 1) << QDate(2027, 1, 1);
        QTest::newRow("previous month in January") << QDate(2027, 1, 20) << "previousMonth" << QDate(2026, 12, 1) << QDate(2027, 1, 1);
        // February has no 31st, so the end has to be worked out from the first of the month and
        // come to 1 February.
        QTest::newRow("current month on 31st") << QDate(2026, 1, 31) << "currentMonth" << QDate(2026, 1, 1) << QDate(2026, 2, 1);
    }
    void periods()
    {
        QFETCH(QDate, today);
        QFETCH(QString, slot);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // The last second of the day shows that the time of day is dropped: the start must still
        // be midnight of the same day.
        FixedClock clock(QDateTime(today, QTime(23, 59, 59)));
        DateTimeRangeToolButton button(nullptr);
        PeriodRecorder rec;
        connect(&button, &DateTimeRangeToolButton::startDateTimeChanged, &rec, &PeriodRecorder::start);
        connect(&button, &DateTimeRangeToolButton::endDateTimeChanged, &rec, &PeriodRecorder::end);
        // The slot is called by its name as text, so renaming one compiles but makes this call
        // return false.
        QVERIFY(QMetaObject::invokeMethod(&button, slot.toLatin1().constData()));
        // Exactly one signal of each kind is expected, with the start before the end.
        QCOMPARE(rec.got.size(), 2);
        QCOMPARE(rec.got.at(0).first, QString("start"));
        QCOMPARE(rec.got.at(0).second, QDateTime(start, QTime(0, 0)));
        QCOMPARE(rec.got.at(1).first, QString("end"));
        QCOMPARE(rec.got.at(1).second, QDateTime(end, QTime(0, 0)));
    }

    void buttonActionsTriggerThePeriods()
    {
        FixedClock clock(QDateTime(QDate(2026, 5, 10), QTime(12, 0)));
        DateTimeRangeToolButton button(nullptr);
        const QList<QAction *> actions = button.actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions.at(0)->text(), QString("Tekući dan"));
        QCOMPARE(actions.at(3)->text(), QString("Prethodni mjesec"));
        QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
        QCOMPARE(button.contextMenuPolicy(), Qt::ActionsContextMenu);
        PeriodRecorder rec;
        connect(&button, &DateTimeRangeToolButton::startDateTimeChanged, &rec, &PeriodRecorder::start);
        actions.at(1)->trigger();
        // The second action is yesterday, 9 May. value(0) gives an empty pair if no signal came,
        // so the comparison fails instead of reading past the list.
        QCOMPARE(rec.got.value(0).second, QDateTime(QDate(2026, 5, 9), QTime(0, 0)));
    }

    void formOpensOnThePreviousMonth()
    {
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        DateTimeRangeForm form(nullptr);
        QCOMPARE(form.windowTitle(), QString("Izbor perioda"));
        // From 15 January the previous month crosses the year, giving 1 December 2025 up to 1
        // January 2026.
        QCOMPARE(form.dtStart(), QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
        QCOMPARE(form.dtStop(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        auto *box = form.findChild<QDialogButtonBox *>("buttonBox");
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QString("Potvrdi"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QString("Odustani"));

        // The properties follow the editors; writing a property moves nothing.
        QSignalSpy stop(&form, &DateTimeRangeForm::dtStopChanged);
        // The child is found by type and object name, so the name dtStop in the form must stay as
        // it is.
        auto *editor = form.findChild<QDateTimeEdit *>("dtStop");
        editor->setDateTime(QDateTime(QDate(2026, 1, 10), QTime(8, 0)));
        QCOMPARE(stop.count(), 1);
        QCOMPARE(form.dtStop(), QDateTime(QDate(2026, 1, 10), QTime(8, 0)));
        form.setDtStart(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        // The written value is held by the property alone. The editor still shows the first day of
        // the previous month.
        QCOMPARE(form.findChild<QDateTimeEdit *>("dtStart")->date(), QDate(2025, 12, 1));
        form.setDtStart(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        QCOMPARE(form.dtStart(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        // The calendar follows the stop editor, which was set to 10 January above.
        QCOMPARE(form.findChild<QCalendarWidget *>("dateStop")->selectedDate(), QDate(2026, 1, 10));
    }
};

QTEST_MAIN(TestDateRange)
#include "tst_daterange.moc"
