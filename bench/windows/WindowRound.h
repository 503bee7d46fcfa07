#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class ModelChanges;
class QAbstractButton;
class QAbstractItemView;
class QDateTimeEdit;
class QElapsedTimer;
class QWidget;

// One round of one window on the started till, driven as a person drives
// it: the window opened from its menu, its period and filter typed into its
// own widgets, its header sorted, its refresh pressed. Each figure is the
// time from the action until the view has shown its rows, and the
// process's resident memory before the window, with its rows shown, and
// after it was closed. Every action is checked for the work it had to do
// (rows shown, the order the sort asked for).
class WindowRound
{
public:
    // The windows by the names the command line takes.
    static QStringList windows();
    // The menu text or window name a window is known by in the tables.
    static QString title(const QString &window);

    // The installed "pos" till on the file, started in this process as main
    // starts it, with "now" at midday of the file's newest sales.
    static QString startTill(const QString &file, const QDateTime &now);

    explicit WindowRound(const QDateTime &now);
    // Figures by name (milliseconds, megabytes, rows, checks); "error" when
    // the window could not be driven.
    QJsonObject run(const QString &window);

private:
    void administration(const QString &table, const QString &filterField, const QString &typed);
    void goodsIssue();
    void documentYear(QAbstractItemView *view, QDateTimeEdit *start, QDateTimeEdit *end, QElapsedTimer &opened,
                      const QVariant &oldest);
    void salesReview();
    void documentSearch();
    void itemCard();
    void itemSearch();

    // Waits until the view's model (the one it has then) holds at least
    // one row and the rows were painted; the time on the timer then, or -1
    // when none came within the limit.
    qint64 untilShown(QAbstractItemView *view, const QElapsedTimer &timer);
    // The same once the model also said its rows changed since `changes`
    // was made.
    qint64 untilShown(QAbstractItemView *view, const QElapsedTimer &timer, const ModelChanges *changes);
    // The button clicked: the figure is the time until the view shows the
    // rows the click brought.
    void press(QAbstractButton *button, QAbstractItemView *view, const QString &figure);
    // The column of that title sorted as a click on its header sorts; the
    // time until the sorted rows are shown, and whether the first row then
    // holds the value expected of an order over every row.
    void sort(QAbstractItemView *view, const QString &title, bool descending, const QVariant &expected);
    // The sales menu's entry triggered with the timer started: the window
    // of the class it showed, or null (and the round's error).
    QWidget *openFromMenu(const QString &entry, const char *className, QElapsedTimer *timer);
    void close(QWidget *window);
    void memoryBeforeOpen();
    void memoryShown();
    bool fail(const QString &why);
    // One value of the till's own data, by a statement that finishes at once.
    QVariant value(const QString &sql, const QVariantList &bound = {}) const;

    // The period a year back to the end of today, as the windows bind it.
    QDateTime yearStart() const;
    QDateTime dayEnd() const;
    QVariantList yearBound() const;
    // The first document of the year, the first row of its lists sorted by id.
    QVariant oldestOfYear() const;

    QDateTime m_now;
    QJsonObject m_figures;
    double m_before = 0;
};
