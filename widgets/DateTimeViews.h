#pragma once

#include <QObject>

// Every list and table of the program shows date-times in the locale's
// form: a view that still has Qt's default delegate when it is first
// polished gets a DateTimeDelegate in its place. Views with a delegate of
// their own keep it. Installed once, on the application.
class DateTimeViews : public QObject
{
    Q_OBJECT

public:
    static void install(QObject *application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
