/*
 * Runs a tray icon with a menu to show, hide and quit, switches it among three icons and shows
 * messages. Widgets, menus and actions are given by path and resolved through Object::findObject.
 * With a widget set, showing and hiding act on it alone; otherwise hideWidgets remembers the
 * top-level windows it hid and showWidgets brings those back. The message slots meet in
 * showBalloon, which drops log-only text, rewords the rest and picks a balloon or a screen notice.
 */
#include "SystemTrayIcon.h"

#include "LogOnly.h"
#include "Object.h"
#include "ScreenNotices.h"
#include "ScreenText.h"

#include <QApplication>
#include <QDebug>
#include <QMenu>
#include <QWidget>

SystemTrayIcon::SystemTrayIcon(QObject *parent)
    : QSystemTrayIcon(parent)
{
    build();
}

SystemTrayIcon::SystemTrayIcon()
    : QSystemTrayIcon(nullptr)
{
    build();
}

void SystemTrayIcon::build()
{
    // With the windows hidden in the tray, closing the last visible one would otherwise end the
    // program; the menu's quit action does that instead.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCritical() << "SystemTrayIcon nije dostupan na ovom OS-u";

    // QSystemTrayIcon takes no ownership of its context menu and this one has no parent, so it is
    // kept in m_ownMenu for the destructor to delete.
    auto *menu = new QMenu;
    // Entries from addMenu and addAction go in above this separator, which sets them apart from
    // the built-in ones.
    menu->addSeparator();
    QAction *show = new QAction(QStringLiteral("Prikazi"), menu);
    QAction *hide = new QAction(QStringLiteral("Sakrij"), menu);
    QAction *quit = new QAction(QStringLiteral("Izadji"), menu);
    menu->addAction(show);
    menu->addAction(hide);
    menu->addSeparator();
    menu->addAction(quit);
    connect(show, SIGNAL(triggered()), this, SLOT(showWidgets()));
    connect(hide, SIGNAL(triggered()), this, SLOT(hideWidgets()));
    connect(quit, SIGNAL(triggered()), qApp, SLOT(quit()));
    m_ownMenu = menu;
    setContextMenu(menu);
}

SystemTrayIcon::~SystemTrayIcon()
{
    hide();
    delete m_ownMenu.data();
}

void SystemTrayIcon::setDefaultIcon(QString defaultIcon)
{
    // The signal needs a real change, but the icon is applied below in either case, so setting the
    // same path again also replaces an active or error icon.
    if (m_defaultIcon != defaultIcon) {
        m_defaultIcon = defaultIcon;
        emit defaultIconChanged(defaultIcon);
    }
    const QIcon icon(m_defaultIcon);
    if (m_widgetPointer)
        m_widgetPointer->setWindowIcon(icon);
    setIcon(icon);
}

void SystemTrayIcon::setActiveIcon(QString activeIcon)
{
    if (m_activeIcon == activeIcon)
        return;
    m_activeIcon = activeIcon;
    emit activeIconChanged(activeIcon);
}

void SystemTrayIcon::setErrorIcon(QString errorIcon)
{
    if (m_errorIcon == errorIcon)
        return;
    m_errorIcon = errorIcon;
    emit errorIconChanged(errorIcon);
}

void SystemTrayIcon::showDefaultIcon()
{
    setIcon(QIcon(m_defaultIcon));
}

void SystemTrayIcon::showActiveIcon()
{
    setIcon(QIcon(m_activeIcon));
}

void SystemTrayIcon::showErrorIcon()
{
    setIcon(QIcon(m_errorIcon));
}

// Objects named by path are looked up with their class, so an object of
// the wrong kind at the path is refused like a missing one.
void SystemTrayIcon::setWidget(QString widget)
{
    if (widget == m_widget)
        return;
    auto *found = qobject_cast<QWidget *>(Object::findObject(widget, QStringLiteral("QWidget")));
    if (!found) {
        qCritical() << objectName() << "Nije pronadjen widget za tray icon";
        return;
    }
    // Closing the widget must hide it rather than destroy it, or the tray menu would have nothing
    // left to show.
    found->setAttribute(Qt::WA_DeleteOnClose, false);
    // setDefaultIcon does the same for a widget already set, so the two setters may come in either
    // order.
    if (!m_defaultIcon.isEmpty())
        found->setWindowIcon(QIcon(m_defaultIcon));
    m_widgetPointer = found;
    // Stored only once the widget is found: after a failure the same path can be tried again, as
    // the comparison at the top does not stop it.
    m_widget = widget;
    emit widgetChanged(widget);
}

void SystemTrayIcon::hideWidgets()
{
    if (m_widgetPointer) {
        m_widgetPointer->hide();
    } else {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            // Windows that were already hidden are not recorded, so showWidgets does not open ones
            // that this method did not hide.
            if (window->isHidden())
                continue;
            window->hide();
            m_hiddenWidgets.append(window);
        }
    }
    // Takes the icon out of the tray and puts it back; afterwards it is visible even if it was not
    // before.
    setVisible(false);
    setVisible(true);
}

void SystemTrayIcon::showWidgets()
{
    if (m_widgetPointer) {
        m_widgetPointer->show();
        return;
    }
    qCritical() << m_widget;
    for (const QPointer<QWidget> &window : qAsConst(m_hiddenWidgets)) {
        // The pointer turns null when a window is destroyed while hidden, and such an entry is
        // skipped.
        if (window)
            window->show();
    }
    m_hiddenWidgets.clear();
}

void SystemTrayIcon::addMenu(QString path)
{
    auto *menu = qobject_cast<QMenu *>(Object::findObject(path, QStringLiteral("QMenu")));
    if (!menu) {
        qCritical() << objectName() << "Nije pronadjen meni za tray icon (addMenu) " << path;
        return;
    }
    if (QMenu *context = contextMenu()) {
        const QList<QAction *> actions = context->actions();
        // Inserted before the first entry, so later additions stand higher: adding A and then B
        // shows B, A. With an empty menu the null position appends.
        context->insertMenu(actions.isEmpty() ? nullptr : actions.first(), menu);
    } else {
        // A menu taken over this way stays the property of its owner; the destructor deletes only
        // the one from build().
        setContextMenu(menu);
    }
}

void SystemTrayIcon::addAction(QString path)
{
    auto *action = qobject_cast<QAction *>(Object::findObject(path, QStringLiteral("QAction")));
    if (!action) {
        qCritical() << objectName() << "Nije pronadjen meni za tray icon (addAction) " << path;
        return;
    }
    QMenu *context = contextMenu();
    // A lone action cannot serve as the context menu the way a menu can in addMenu, so without one
    // it is refused.
    if (!context) {
        qCritical() << objectName() << "Nije postavljen contextmenu za tray icon";
        return;
    }
    const QList<QAction *> actions = context->actions();
    context->insertAction(actions.isEmpty() ? nullptr : actions.first(), action);
}

void SystemTrayIcon::showDebugMessage(QString text)
{
    showBalloon(QStringLiteral("Poruka"), text, QSystemTrayIcon::Information);
}

void SystemTrayIcon::showInfoMessage(QString text)
{
    showDebugMessage(text);
}

void SystemTrayIcon::showWarningMessage(QString text)
{
    showBalloon(QString::fromLatin1(ScreenNotices::warningTitle), text, QSystemTrayIcon::Warning);
}

void SystemTrayIcon::showCriticalMessage(QString text)
{
    showBalloon(QString::fromLatin1(ScreenNotices::errorTitle), text, QSystemTrayIcon::Critical);
}

void SystemTrayIcon::showBalloon(const QString &title, const QString &text, MessageIcon icon)
{
    // The installations wire the log's signals here: a developer's note
    // stays in the log, it would hide a failure the cashier has to read.
    if (isMarkedLogOnly(text))
        return;
    // The installations hand log lines to these slots: the cashier reads
    // what happened, not the log's leading component name and quotes.
    const QString shown = ScreenText::fromLog(text);
    // A kiosk till or a bare window manager has no tray: a balloon would
    // show nowhere, so the text goes to the main window's status bar.
    if (!isVisible() || !QSystemTrayIcon::isSystemTrayAvailable()) {
        // The title acts as the source, so a second warning replaces the first in the standing
        // list, and echoesLog recognises warnings and errors by the same title constants.
        ScreenNotices::post(title, shown);
        return;
    }
    // The time is in milliseconds, ten seconds, and is a hint that the desktop may disregard.
    showMessage(title, shown, icon, 10000);
}
