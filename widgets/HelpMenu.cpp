/*
 * Adds rows to the menu and carries out their clicks. A row's arguments are stored as dynamic
 * properties on its QAction; showFile() and invokeMethod() find that action through sender() and
 * read them back, so one slot serves many rows.
 */
#include "HelpMenu.h"

#include "Launcher.h"
#include "Object.h"

#include <QAction>
#include <QDebug>

HelpMenu::HelpMenu(QWidget *parent)
    : QMenu(parent)
{
}

void HelpMenu::addAbout()
{
    QAction *action = addAction(QStringLiteral("O Programu"));
    connect(action, SIGNAL(triggered()), this, SLOT(showAbout()));
}

void HelpMenu::showAbout()
{
    // Critical, so that it reaches the tray icon's message.
    qCritical().noquote() << QStringLiteral("Qt verzija: " QT_VERSION_STR);
}

void HelpMenu::addFile(QString text, QString file)
{
    QAction *action = addAction(text);
    action->setProperty("file", file);
    connect(action, SIGNAL(triggered()), this, SLOT(showFile()));
}

void HelpMenu::showFile()
{
    // Null when the slot is called directly and not by an action's signal; there is then no file
    // to open.
    QObject *action = sender();
    if (!action)
        return;
    const QString file = action->property("file").toString();
    qDebug() << objectName() << " Otvaram fajl " << file;
    Launcher::openFile(file);
}

void HelpMenu::addHtml(QString text, QString html)
{
    QAction *action = addAction(text);
    action->setProperty("html", html);
    connect(action, SIGNAL(triggered()), this, SLOT(showHtml()));
}

void HelpMenu::showHtml()
{
}

void HelpMenu::addMethod(QString text, QString object, QString method)
{
    QAction *action = addAction(text);
    action->setProperty("object", object);
    // The stored name gets an empty argument list, so "reload" is kept as "reload()".
    action->setProperty("method", method + QStringLiteral("()"));
    connect(action, SIGNAL(triggered()), this, SLOT(invokeMethod()));
}

void HelpMenu::invokeMethod()
{
    QObject *action = sender();
    if (!action)
        return;
    Object::invoke(action->property("object").toString(), action->property("method").toString());
}
