#pragma once

#include "Interfaces.h"
#include "ResponsiveWidget.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class QLabel;
class QToolButton;
class UserMessagesForm;

// The application window, a component like any other (class "MainWindow",
// usually at "/gui"). init() logs the user in, continues or opens the
// shift, and composes the GUI from the registered components.
class MainWindow : public QMainWindow, public ResponsiveWidget, public ToolBarInterface
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)

public:
    Q_INVOKABLE explicit MainWindow(QWidget *parent);
    Q_INVOKABLE MainWindow();
    ~MainWindow() override;

    QString icon() const { return m_icon; }
    QToolBar *createToolBar() override;
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QToolButton *mainButton() const { return m_mainButton; }
    // The user's list of errors, a window of its own that lives as long as
    // the main window; whoever has an error for the user calls its slots.
    UserMessagesForm *userMessages() const { return m_userMessages.get(); }
    // Set once the program is on its way out: the window no longer shows.
    bool exiting() const { return m_exiting; }

    void setVisible(bool visible) override;

signals:
    void iconChanged(QString icon);

public slots:
    void init();
    void trayAction(QSystemTrayIcon::ActivationReason reason);
    void setOnTop();
    void createTrayIcon();
    void fitScreen();
    void setIcon(QString icon);
    void onPromjenaLozinke();
    void onTest();
    void onKartice();
    void onPotvrdiIzlaz();
    void onAccessControlForm();
    void Prikazi();
    void onPodesavanja();
    void onExit();
    void resizeEvent(QResizeEvent *event) override;
    void wakeLock();
    void responsive() override;
    void updateUserInfo();
    void dark();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpForm();
    // The start-up login; false when nobody logged in.
    bool loginAndShift();
    void addUserMenu();
    void addButtonToolBar();
    // Hides the tray icon and ends the event loop, also one not yet running.
    void exitApplication();
    // The status area lists the background jobs whose last run failed and
    // the latest notice of each source (ScreenNotices); a later good run of
    // the same job, or an empty notice, takes its line away. A notice of
    // something done stands apart from the failures.
    void showStatusLine(const QString &name, const QString &error, bool success = false);

    std::unique_ptr<UserMessagesForm> m_userMessages;
    QString m_icon;
    QPointer<QSystemTrayIcon> m_trayIcon;
    QToolButton *m_mainButton = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_middleLabel = nullptr;
    QLabel *m_doneLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    bool m_exiting = false;
    // The line of each source (its name, its text and the line shown),
    // newest first: the latest notice (a device that is being waited for)
    // leads the bar, where it is not cut off.
    struct StatusLine
    {
        QString name;
        QString error;
        QString line;
        bool success = false;
    };
    QList<StatusLine> m_statusLines;
};
