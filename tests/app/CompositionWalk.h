#pragma once

#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class Retail;

// Notes every window that shows itself while it lives (its class and the
// widget), and closes the pop-up menus and modal windows that are no
// dialogs, so that nothing waits for a person.
class WindowRecorder : public QObject
{
    Q_OBJECT

public:
    WindowRecorder();
    ~WindowRecorder() override;

    QStringList classes() const { return m_classes; }
    // The title each window had when it showed, in the order of classes().
    QStringList titles() const { return m_titles; }
    QList<QPointer<QWidget>> windows() const { return m_windows; }
    // Closes and frees the windows shown so far, and forgets them.
    void closeAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_classes;
    QStringList m_titles;
    QList<QPointer<QWidget>> m_windows;
};

// What a person sees change in the installation's own windows while it
// lives: texts put into a status bar or into the sales screen's message
// line, and any other visible change of those windows (a page, a text, a
// list's rows).
class ScreenWatch : public QObject
{
    Q_OBJECT

public:
    ScreenWatch();

    // The messages shown so far, non-empty texts only.
    QStringList messages() const;
    bool changed() const;

private:
    QStringList m_messages;
    QStringList m_state;
    QHash<QObject *, QString> m_statusTexts;
    // Notices handed to the status bar meanwhile: one posted again with the
    // text it already shows is the step's answer all the same.
    QStringList m_notices;
};

// The components at work on something whose end a person waits for, by
// their `busy` or `waitingResponse` state: a fiscal printer awaiting its
// device's reply, a core whose receipt is queued. Their work ends in an
// answer or in a time-out measured on the program's clock.
class WorkWatch : public QObject
{
    Q_OBJECT

public:
    WorkWatch();

    bool busy() const { return !m_working.isEmpty(); }
    QStringList names() const;

private slots:
    void stateChanged(bool working);

private:
    // The component and the index of its property whose state is set.
    QSet<QPair<QObject *, int>> m_working;
};

// One standard installation as the program composes it: the scenario
// installed into a fresh database (SQLite, or the test MariaDB; outside
// servers on a closed loopback port, serial lines absent), the
// administrator logged in, the components made through the real class
// registry by MainApp, as at a start. Each scenario runs in its own test
// process; a scenario is script names joined by commas, as the installer
// takes them.
//
// An entry passes when it shows something a person sees (a window, a
// message, a change of the screen) or when doing nothing is what it is
// for; the list of those is in CompositionWalk.cpp.
class CompositionTest : public QObject
{
    Q_OBJECT

public:
    enum Engine { Sqlite, Mysql };
    explicit CompositionTest(const QString &scenario, Engine engine = Sqlite);
    ~CompositionTest() override;

private slots:
    void initTestCase();
    // Every action of every menu and tool bar the installation built.
    void everyMenuAndToolBarAction();
    // An installation without a main window: the buttons of its windows.
    void ownWindowButtons();
    // The search dialogs the lower screens reach through the pickers.
    void pickersRunTheSearchDialogs();
    // Every action of the sales screen (type and document menus, line
    // actions, look-ups, customer, contact and link actions, payment keys)
    // and its openers that only configuration calls.
    void salesScreenEntries();
    // The sales screen's openers with the window each must open.
    void salesScreenOpeners();
    // The stock dialog's F3 runs the item search and shows the chosen item.
    void stockDialogPicksAnItem();
    void cleanupTestCase();

private:
    struct Outcome {
        QStringList opened;
        QStringList messages;
        bool changed = false;
        QStringList warnings;
        QStringList logged; // warnings and errors of another kind
        // A choice (a page of the main window) that was already made and
        // stays made: shown as it was.
        bool kept = false;
        bool shows() const { return !opened.isEmpty() || !messages.isEmpty() || changed || kept; }
        QString describe() const;
    };
    // Runs one step of a person and answers whatever opens; what it showed
    // (waiting a little for an answer that comes later, unless told not to)
    // and the warnings of the unreachable kind logged meanwhile.
    Outcome run(const std::function<void()> &step, bool mayShowNothing = false,
                const std::function<void(const QList<QPointer<QWidget>> &, Outcome &)> &inspect = {});
    // Waits until the work under way has ended; then at once when the step
    // has answered, else a moment more.
    void awaitWork(const std::function<bool()> &answered);
    Outcome trigger(QAction *action, bool mayShowNothing);
    Outcome call(QObject *receiver, const char *slot);
    // The step a person takes before the entry, where it needs one.
    void stepBefore(const QString &name);
    // An entry whose work shows nowhere on screen; judged by what it leaves.
    static bool isQuiet(const QString &name);
    // Judges one entry; empty when it passes.
    QString judge(const QString &name, const Outcome &outcome);
    // The sales screen as a person leaves it before the next entry: a
    // document with a line, a customer, a contact and a link, the first
    // line and link chosen, the page of `host` shown, no message.
    void prepareSale(QWidget *host);

    QString m_scenario;
    Engine m_engine;
    TempWorkDir m_dir;
    std::unique_ptr<TestEnv::MysqlDatabase> m_mysql;
    Retail *m_retail = nullptr;
    std::unique_ptr<WorkWatch> m_work;
};
