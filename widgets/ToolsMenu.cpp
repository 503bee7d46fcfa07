/*
 * Builds a menu of service tools and runs what its entries ask for. Tool windows are created by
 * class name through the Object registry, so a class that cannot be found there leads to a logged
 * error instead of a window. Administrator rights are applied twice, by guarding the actions and
 * again by a check inside the slots for the object explorer and the database drop. Port monitor
 * entries are added separately by generatePortMonitorMenu, and each carries its port as the
 * action's parent, which showPortMonitor reads back.
 */
#include "ToolsMenu.h"

#include "AdminRight.h"
#include "Launcher.h"
#include "Object.h"
#include "WidgetKitResources.h"

#include <QAction>
#include <QDebug>
#include <QMessageBox>
#include <QShortcut>
#include <QSqlDatabase>

ToolsMenu::ToolsMenu(QWidget *parent)
    : QMenu(parent)
{
    // Must run before the icon is loaded, since a resource path resolves only after registration.
    WidgetKitResources::ensure();
    setIcon(QIcon(QStringLiteral(":/RES/Settings.png")));

    const struct {
        const char *text;
        const char *slot;
    } entries[] = {
        {"CRC Kalkulator", SLOT(showCrcCalculator())},
        {"Kalkulator", SLOT(showCalculator())},
        {"Object Explorer", SLOT(showObjectExplorer())},
        {"Report designer", SLOT(showDesigner())},
    };
    for (const auto &entry : entries) {
        auto *action = new QAction(QString::fromUtf8(entry.text), this);
        // The slots are stored as text, so a renamed slot fails only at run time, when connect
        // finds no match.
        connect(action, SIGNAL(triggered()), this, entry.slot);
        addAction(action);
        if (qstrcmp(entry.slot, SLOT(showObjectExplorer())) == 0) {
            action->setObjectName(QStringLiteral("objectExplorerAction"));
            AdminRight::guard(action);
        }
    }

    // Looked up once here: a main window created after this menu gets no shortcut.
    const QList<QObject *> windows = Object::objectsOfClass(QStringLiteral("MainWindow"));
    auto *mainWindow = windows.isEmpty() ? nullptr : qobject_cast<QWidget *>(windows.first());
    if (!mainWindow) {
        qDebug() << "Nije pronadjen main window za kreiranje prečica";
    } else {
        auto *shortcut = new QShortcut(QKeySequence(tr("Ctrl+Alt+O", "Open Object Explorer")), mainWindow);
        // Works from every window of the program and bypasses the guarded action, so the check in
        // showObjectExplorer is what applies to it.
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, &ToolsMenu::showObjectExplorer);
    }

    QMenu *db = addMenu(QStringLiteral("Baza"));
    // The entry's text is fixed when the menu is built, while confirmDbDrop asks for the name
    // again.
    QString name = databaseName();
    name.replace(QLatin1Char('_'), QStringLiteral("__"));
    QAction *drop = db->addAction(QStringLiteral("Drop ") + name);
    drop->setObjectName(QStringLiteral("dbDropAction"));
    connect(drop, SIGNAL(triggered()), this, SLOT(confirmDbDrop()));
    AdminRight::guard(db->menuAction());
    AdminRight::guard(drop);
}

QString ToolsMenu::databaseName()
{
    // The database service tells its own name when it can; otherwise a
    // connection's database (for SQLite the file) is the one in use.
    if (QObject *db = Object::objects().value(QStringLiteral("/db"))) {
        for (const char *property : {"databaseName", "dbName"}) {
            const QVariant value = db->property(property);
            if (value.isValid() && !value.toString().isEmpty())
                return value.toString();
        }
    }
    // Every thread's connection opens the same database.
    QStringList names = QSqlDatabase::connectionNames();
    // Sorting makes the choice repeatable, and the default connection goes first: connections b
    // and a are tried as default, a, b.
    names.sort();
    names.prepend(QLatin1String(QSqlDatabase::defaultConnection));
    for (const QString &name : qAsConst(names)) {
        if (!QSqlDatabase::contains(name))
            continue;
        // The false keeps this lookup from opening a closed connection.
        const QString database = QSqlDatabase::database(name, false).databaseName();
        if (!database.isEmpty())
            return database;
    }
    return QString();
}

void ToolsMenu::confirmDbDrop()
{
    if (!AdminRight::check(objectName(), QStringLiteral("Brisanje baze")))
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Baza"),
                    QStringLiteral("Brisanje baze %1 uništava sve podatke i zatvara program. Nastaviti?")
                        .arg(databaseName()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("dbDropConfirm"));
    box.setDefaultButton(QMessageBox::No);
    // Closing the box without choosing counts as No.
    if (box.exec() != QMessageBox::Yes) {
        qDebug() << objectName() << "Brisanje baze otkazano";
        return;
    }
    // Looked up after the dialog, because its event loop may have let the service disappear
    // meanwhile.
    QObject *db = Object::findObject(QStringLiteral("/db"));
    if (!db) {
        qCritical() << objectName() << "Servis baze nije pronadjen, baza nije obrisana";
        return;
    }
    Object::invoke(db, QStringLiteral("dbDrop()"));
}

// Returns a window not yet shown that deletes itself when closed, so callers show it but must not
// delete it. newInstance needs a Q_INVOKABLE constructor that can be called without arguments. A
// null result has already been logged.
QWidget *ToolsMenu::openWindow(const char *className, const QString &title)
{
    const QMetaObject *mo = Object::metaObjectOfClass(QLatin1String(className));
    QObject *created = mo ? mo->newInstance() : nullptr;
    auto *window = qobject_cast<QWidget *>(created);
    if (!window) {
        // An object that is not a widget is dropped here; deleting null is harmless.
        delete created;
        qCritical() << objectName() << title << "nije dostupan u ovoj verziji programa";
        return nullptr;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void ToolsMenu::showCrcCalculator()
{
    if (QWidget *w = openWindow("CrcKalkulator", QStringLiteral("CRC Kalkulator")))
        w->show();
}

void ToolsMenu::showCalculator()
{
    const QString program = Launcher::calculatorProgram();
    // True ends the matter here: nothing follows the started program afterwards.
    if (Launcher::startDetached(program, Launcher::calculatorArguments()))
        return;
    // An outside program that does not start shows no window of its own:
    // without a word here the entry would seem to do nothing.
    const QString text = QStringLiteral("Kalkulator se ne može pokrenuti: program \"%1\" nije instaliran ili se ne "
                                        "može pokrenuti. Drugi program se podešava u data/settings.ini "
                                        "(tools/calculator).")
                             .arg(program);
    qWarning().noquote() << objectName() << text;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kalkulator"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("calculatorUnavailable"));
    box.exec();
}

void ToolsMenu::showObjectExplorer()
{
    if (!AdminRight::check(objectName(), QStringLiteral("Object Explorer")))
        return;
    if (QWidget *w = openWindow("ObjectExplorer", QStringLiteral("Object Explorer")))
        w->show();
}

void ToolsMenu::showDesigner()
{
    // The designer belongs to a report library that this build does not
    // carry: the user is told so instead of getting nothing.
    const QString text = QStringLiteral("Dizajner izvještaja nije dostupan u ovoj verziji programa: "
                                        "potrebna biblioteka izvještaja (LimeReport) nije ugrađena.");
    qWarning() << objectName() << text;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Report designer"), text,
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("designerUnavailable"));
    box.exec();
}

// Lists the ports that exist at the time of the call, in the order of their keys; a further call
// adds another submenu.
void ToolsMenu::generatePortMonitorMenu()
{
    auto *menu = new QMenu(QStringLiteral("Port Monitor"), this);
    const QMap<QString, QObject *> objects = Object::objects();
    for (QObject *component : objects) {
        QString text;
        if (Object::answers(component, QStringLiteral("morvanek.PortInterface"))) {
            text = component->objectName();
        } else if (Object::answers(component, QStringLiteral("Port"))) {
            text = component->objectName();
            if (text.isEmpty()) {
                const QString owner = component->parent() ? component->parent()->objectName() : QString();
                // An unnamed Port of class SerialPort under an owner named plc shows as
                // plc::SerialPort.
                text = owner + QStringLiteral("::") + QLatin1String(component->metaObject()->className());
            }
        } else {
            continue;
        }
        // The action dies with its port; parent and child share a thread.
        auto *action = new QAction(text);
        // moveToThread refuses an object that has a parent, and setParent needs both in one
        // thread, so the action starts without a parent and is moved first.
        action->moveToThread(component->thread());
        action->setParent(component);
        menu->addAction(action);
        connect(action, SIGNAL(triggered()), this, SLOT(showPortMonitor()));
    }
    addMenu(menu);
}

// Works only when called through an action's signal; called directly, sender() is null and no port
// is found.
void ToolsMenu::showPortMonitor()
{
    QObject *action = sender();
    QObject *port = action ? action->parent() : nullptr;
    if (!port) {
        qCritical() << objectName() << "Ne moze se ukluciti port monitor, nepoznat parent za akciju "
                    << (action ? action->objectName() : QString());
        return;
    }
    qDebug() << objectName() << "Ukljucen monitor za port " << port->objectName();
    QWidget *monitor = openWindow("IODeviceMonitorForm", QStringLiteral("Port Monitor"));
    if (!monitor)
        return;
    // Called by name, as only QWidget is known of the monitor here; false means the call could not
    // be made. The window is shown even then.
    if (!QMetaObject::invokeMethod(monitor, "attachDevice", Qt::DirectConnection, Q_ARG(QObject *, port)))
        qCritical() << objectName() << "Port monitor se ne moze prikljuciti na" << port->objectName();
    monitor->show();
}
