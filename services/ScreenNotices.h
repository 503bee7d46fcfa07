#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// Failures the user should read on the screen though no window was opened
// for them: a device that dropped what it was asked, a tray balloon on a
// desktop without a tray, a schema step at start-up; and, told apart from
// them, what was done that the user waited for. Anyone posts, from any
// thread; the main window keeps the latest notice of each source in its
// status bar, where it takes no keyboard from the cashier.
//
// The one centre lives in the application's thread, so a notice posted
// from a worker thread reaches the GUI queued. It keeps the latest notice
// of each source, so that what was posted before the main window existed
// (the start-up's own steps) is shown once it does.
class ScreenNotices : public QObject
{
    Q_OBJECT

public:
    static ScreenNotices *instance();
    // An empty text takes the source's notice away. success: a notice of
    // something done (a report the device made, a sale that got its receipt
    // after all), which stands like the others, not as a failure.
    static void post(const QString &source, const QString &text, bool success = false);
    // Whether the source's standing notice tells of something done.
    static bool isSuccess(const QString &source);
    // The notices standing now, oldest first, as source and text.
    static QList<QPair<QString, QString>> standing();
    // The titles of the tray's warning and error balloons, under which they
    // land here without a tray. Such a notice repeats a log line, whose
    // failure a source of its own (a background job) may be showing already.
    static constexpr const char *warningTitle = "Upozorenje";
    static constexpr const char *errorTitle = "Greska";
    static bool echoesLog(const QString &source);

signals:
    void posted(QString source, QString text);
    // The same notice, with whether it tells of something done.
    void noticed(QString source, QString text, bool success);

private:
    explicit ScreenNotices(QObject *parent = nullptr);
};
