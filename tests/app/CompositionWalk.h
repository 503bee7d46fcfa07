#pragma once

#include "TempWorkDir.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;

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

// One standard installation as the program composes it: the scenario
// installed into a fresh SQLite file (outside servers on a closed loopback
// port, serial lines absent), the administrator logged in, the components
// made through the real class registry by MainApp, as at a start.
// Each scenario runs in its own test process.
class CompositionTest : public QObject
{
    Q_OBJECT

public:
    explicit CompositionTest(const QString &scenario);

private slots:
    void initTestCase();
    // Every action of every menu and tool bar the installation built.
    void everyMenuAndToolBarAction();
    // The search dialogs the lower screens reach through the pickers.
    void pickersRunTheSearchDialogs();
    // The sales screen's own openers, where the installation has one.
    void salesScreenOpeners();
    // The stock dialog's F3 runs the item search and shows the chosen item.
    void stockDialogPicksAnItem();
    void cleanupTestCase();

private:
    struct Outcome {
        QStringList opened;
        QStringList warnings;
    };
    // Triggers the action and answers whatever opens; the windows shown and
    // the warnings of the unreachable kind logged meanwhile.
    Outcome trigger(QAction *action);
    Outcome call(QObject *receiver, const char *slot);

    QString m_scenario;
    TempWorkDir m_dir;
    QObject *m_retail = nullptr;
};
