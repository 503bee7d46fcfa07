/*
 * Checks the tools menu, the help menu and the tool bar fillers, whose entries reach other objects
 * by registered path, class name or method name. Small stub classes take the place of the targets
 * and record what was called on them. initTestCase() registers the shared FakeBaza as /db and
 * grants the administrator right before the other tests run. Later tests rely on both, so a test
 * that changes the right or the database name sets it back. Dialog answers are queued before the
 * action that opens the dialog.
 */
#include "AdminRight.h"
#include "DialogAnswerer.h"
#include "HelpMenu.h"
#include "Launcher.h"
#include "LogCapture.h"
#include "Object.h"
#include "TabWidget.h"
#include "TempWorkDir.h"
#include "ToolBar.h"
#include "ToolsMenu.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMessageBox>
#include <QShortcut>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

// Stand-ins for the program's own classes that the menus reach by name.
class PortInterface
{
public:
    // The virtual destructor lets a port be deleted through a pointer to this interface.
    virtual ~PortInterface() = default;
};
// qobject_cast to the interface goes by this string. The declaration has to come before the class
// that lists the interface in Q_INTERFACES.
Q_DECLARE_INTERFACE(PortInterface, "morvanek.PortInterface")

class Port : public QObject
{
    Q_OBJECT
};

// Both a Port and a PortInterface, so a search by either would find it. moc needs the QObject side
// as the first base.
class LayerPort : public Port, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)
};

// Q_OBJECT gives the class its own name in the meta-object; without it className() would still say
// QMainWindow.
class MainWindow : public QMainWindow
{
    Q_OBJECT
};

class IODeviceMonitorForm : public QWidget
{
    Q_OBJECT
public:
    // An invokable constructor lets the meta-object create the form through newInstance(). The
    // test registers staticMetaObject and never constructs a form itself.
    Q_INVOKABLE explicit IODeviceMonitorForm(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName("monitor");
    }
    // Invokable, so that it can be called by name. The pointer is just stored, and the device
    // stays owned by the test.
    Q_INVOKABLE void attachDevice(QObject *device) { attached = device; }
    QObject *attached = nullptr;
};

// Stands for the database object. The name is readable as a property, while the tests also write
// the member directly; a menu built afterwards then shows the new name.
class FakeBaza : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString databaseName MEMBER databaseName)
public:
    QString databaseName = "pos_main_db";
    int drops = 0;
public slots:
    // Counts the calls and destroys nothing. As a slot it can be called by name, and it reports
    // success.
    bool dbDrop()
    {
        ++drops;
        return true;
    }
};

class FakeGui : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void responsive() { ++calls; }
};

// QDesktopServices calls the handler's slot by name with a QUrl, so open() has to stay a slot with
// this signature.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class TestToolsMenu : public QObject
{
    Q_OBJECT

private:
    // Returns the first action whose text matches exactly, or nullptr. The text is compared raw,
    // including any doubled characters.
    static QAction *actionByText(QMenu *menu, const QString &text)
    {
        const auto actions = menu->actions();
        for (QAction *a : actions) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    // Returns all submenus with the title in menu order, so a test can count repeated ones;
    // value(0) on an empty list gives nullptr.
    static QList<QMenu *> subMenus(QMenu *menu, const QString &title)
    {
        QList<QMenu *> found;
        const auto actions = menu->actions();
        for (QAction *a : actions) {
            if (a->menu() && a->menu()->title() == title)
                found.append(a->menu());
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        Object::registerObject("/db", &m_db);
        AdminRight::setGranted(true);
    }

    void administrationEntriesNeedTheRight()
    {
        AdminRight::setGranted(false);
        ToolsMenu menu;
        QAction *explorer = actionByText(&menu, "Object Explorer");
        // The submenu's own action is what shows or hides it in the parent menu.
        QAction *baza = subMenus(&menu, "Baza").value(0)->menuAction();
        QVERIFY(!explorer->isVisible() && !baza->isVisible());
        QVERIFY(actionByText(&menu, "Kalkulator")->isVisible());
        // The slots refuse on their own, whatever reaches them.
        LogCapture log;
        menu.showObjectExplorer();
        // invokeMethod() finds the slot by name whatever its C++ access, and so goes past the
        // hidden entry.
        QMetaObject::invokeMethod(&menu, "confirmDbDrop");
        // One refusal comes from each of the two calls above, and the drop counter must stay at 0.
        QCOMPARE(log.count(QtCriticalMsg, "potrebna su administratorska prava"), 2);
        QCOMPARE(m_db.drops, 0);
        AdminRight::setGranted(true);
        // These are the same actions as before: granting the right shows them without building the
        // menu again.
        QVERIFY(explorer->isVisible() && baza->isVisible());
    }

    void entriesAndShortcutNeedAMainWindow()
    {
        {
            LogCapture log;
            // The capture is already in place because the message is logged while the menu is
            // being built, at a time when no main window is registered.
            ToolsMenu menu;
            QVERIFY(log.contains(QtDebugMsg, "Nije pronadjen main window za kreiranje prečica"));
            for (const char *text : {"CRC Kalkulator", "Kalkulator", "Object Explorer", "Report designer"})
                QVERIFY2(actionByText(&menu, text), text);
            QVERIFY(!menu.icon().isNull());
        }
        MainWindow window;
        Object::registerObject("/gui", &window);
        ToolsMenu menu;
        const auto shortcuts = window.findChildren<QShortcut *>();
        // findChildren() searches the whole tree below the window, so 1 means that building the
        // menu added exactly one shortcut.
        QCOMPARE(shortcuts.size(), 1);
        QCOMPARE(shortcuts.first()->key(), QKeySequence("Ctrl+Alt+O"));
        // An application shortcut works from whichever window of the program is active, not just
        // from its parent window.
        QCOMPARE(shortcuts.first()->context(), Qt::ApplicationShortcut);
        delete shortcuts.first();
    }

    void dropAsksBeforeDestroying()
    {
        ToolsMenu menu;
        QMenu *baza = subMenus(&menu, "Baza").value(0);
        QVERIFY(baza);
        QAction *drop = baza->actions().value(0);
        // Underscores are doubled in the entry text: pos_main_db has two, which gives
        // pos__main__db.
        QCOMPARE(drop->text(), QString("Drop pos__main__db"));

        // Answering No first proves that the question guards the drop: the counter stays at 0,
        // then Yes takes it to 1.
        DialogAnswerer::instance()->answer("dbDropConfirm", "No");
        drop->trigger();
        QCOMPARE(m_db.drops, 0);
        DialogAnswerer::instance()->answer("dbDropConfirm", "Yes");
        drop->trigger();
        QCOMPARE(m_db.drops, 1);
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
    }

    void dropNamesTheConnectionsDatabase()
    {
        // With no name in the database object, the entry has to take it from the open connection
        // instead.
        m_db.databaseName.clear();
        {
            // The inner block ends the handle's life before removeDatabase(), which warns when a
            // connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "thread_1");
            db.setDatabaseName("data/pos_test.sqlite");
        }
        ToolsMenu menu;
        QCOMPARE(subMenus(&menu, "Baza").value(0)->actions().value(0)->text(), QString("Drop data/pos__test.sqlite"));
        QSqlDatabase::removeDatabase("thread_1");
        // m_db is shared by the tests, so the name goes back for those that follow.
        m_db.databaseName = "pos_main_db";
    }

    void portMonitorMenus()
    {
        QObject owner;
        owner.setObjectName("display");
        // Created on the heap because the test deletes it halfway through; its parent would
        // otherwise delete it at the end.
        auto *inner = new Port;
        inner->setParent(&owner);
        LayerPort layer;
        layer.setObjectName("tilde");
        QObject other;
        Object::registerObject("/tst/display/port", inner);
        Object::registerObject("/tst/layer", &layer);
        Object::registerObject("/tst/other", &other);

        ToolsMenu menu;
        menu.generatePortMonitorMenu();
        // The second call adds another submenu and leaves the first in place, hence the two found
        // below.
        menu.generatePortMonitorMenu();
        const QList<QMenu *> monitors = subMenus(&menu, "Port Monitor");
        QCOMPARE(monitors.size(), 2);
        QStringList texts;
        for (QAction *a : monitors.first()->actions())
            texts << a->text();
        // This port has no name of its own, so the entry joins the parent's object name and the
        // class name: "display" and "Port".
        QVERIFY(texts.contains("display::Port"));
        // The layer is a port by class and by interface, but must be listed once. With the plain
        // QObject left out, two entries remain.
        QCOMPARE(texts.count("tilde"), 1);
        QCOMPARE(texts.size(), 2);

        // Registered after the menu was filled: the class has to be known by the time the entry is
        // triggered.
        Object::registerClass(&IODeviceMonitorForm::staticMetaObject);
        LogCapture log;
        QAction *tilde = actionByText(monitors.first(), "tilde");
        // The port is the action's parent, so destroying the port destroys the action and takes it
        // out of the menu.
        QCOMPARE(tilde->parent(), &layer);
        tilde->trigger();
        QVERIFY(log.contains(QtDebugMsg, "Ukljucen monitor za port"));
        IODeviceMonitorForm *monitor = nullptr;
        // The trigger hands back no pointer to the new window, so it is searched for among the
        // top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<IODeviceMonitorForm *>(w))
                monitor = m;
        }
        QVERIFY(monitor);
        QCOMPARE(monitor->attached, &layer);
        QVERIFY(monitor->isVisible());
        delete monitor;

        // An action whose port is gone leaves the menu with it.
        delete inner;
        QCOMPARE(monitors.first()->actions().size(), 1);

        QAction orphan;
        // This action has no port as its parent, so the slot must log an error instead of opening
        // a monitor. SLOT() looks the slot up by name at run time.
        connect(&orphan, SIGNAL(triggered()), &menu, SLOT(showPortMonitor()));
        orphan.trigger();
        QVERIFY(log.contains(QtCriticalMsg, "Ne moze se ukluciti port monitor"));
    }

    void missingToolWindowsAreReported()
    {
        ToolsMenu menu;
        LogCapture log;
        // No tool window for this entry is registered, so the trigger can do no more than report
        // it.
        actionByText(&menu, "CRC Kalkulator")->trigger();
        QVERIFY(log.contains(QtCriticalMsg, "nije dostupan"));
        DialogAnswerer::instance()->answer("designerUnavailable", "Ok");
        actionByText(&menu, "Report designer")->trigger();
        QVERIFY(DialogAnswerer::instance()->answered().contains("designerUnavailable"));
        QVERIFY(log.contains(QtWarningMsg, "Dizajner izvještaja nije dostupan"));
        QVERIFY(log.contains(QtWarningMsg, "biblioteka izvještaja (LimeReport) nije ugrađena"));
    }

    void calculatorStartsTheConfiguredProgram()
    {
        TempWorkDir dir;
        Launcher::setCalculator("/bin/sh", {"-c", "echo started > calc.txt"});
        ToolsMenu menu;
        actionByText(&menu, "Kalkulator")->trigger();
        // The program runs detached and finishes in its own time, so the file is polled for. The
        // shell writes to a relative path, which lands in the temporary working directory.
        QTRY_VERIFY(QFile::exists(dir.filePath("calc.txt")));
        // A bare name is looked up on the path before the start.
        QVERIFY(Launcher::startDetached("sh", {"-c", "echo path > path.txt"}));
        QTRY_VERIFY(QFile::exists(dir.filePath("path.txt")));
        LogCapture log;
        // A program that is not found gives both a false result and a warning.
        QVERIFY(!Launcher::startDetached("pelkari-nema-kalkulatora", {}));
        QVERIFY(log.contains(QtWarningMsg, "Program nije pronadjen"));

        // A calculator that cannot be started is named on the screen.
        Launcher::setCalculator("pelkari-nema-kalkulatora");
        QString told;
        DialogAnswerer::instance()->answer("calculatorUnavailable", "Ok");
        // trigger() does not return while the message box is open. The zero timer fires from the
        // box's own event loop and reads the text while it is still on screen.
        QTimer::singleShot(0, &menu, [&told] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                told = box->text();
        });
        actionByText(&menu, "Kalkulator")->trigger();
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QVERIFY2(told.startsWith("Kalkulator se ne može pokrenuti: program \"pelkari-nema-kalkulatora\""), qPrintable(told));
        Launcher::setCalculator(QString());

        // Without a setting the installed calculator is found: the install
        // commands bring one.
        const QString program = Launcher::calculatorProgram();
        // This depends on the machine: it fails where the chosen calculator is not on the path.
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), qPrintable(program));
    }

    void helpMenuEntries()
    {
        HelpMenu help;
        help.setObjectName("Pomoc");
        help.addAbout();
        help.addFile("Uputstvo", "/tmp/uputstvo.pdf");
        // Nothing is registered at /tst/gui yet; the object is added further down, before the
        // entry is triggered.
        help.addMethod("Kompaktno", "/tst/gui", "responsive");
        help.addHtml("Html", "<b>x</b>");
        QCOMPARE(help.actions().size(), 4);

        LogCapture log;
        actionByText(&help, "O Programu")->trigger();
        QCOMPARE(log.count(QtCriticalMsg, QString("Qt verzija: ") + QT_VERSION_STR), 1);

        UrlSink sink;
        // The handler takes over file URLs, so the test opens no viewer and can compare the exact
        // URL.
        QDesktopServices::setUrlHandler("file", &sink, "open");
        actionByText(&help, "Uputstvo")->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(sink.urls, QList<QUrl>({QUrl::fromLocalFile("/tmp/uputstvo.pdf")}));
        QVERIFY(log.contains(QtDebugMsg, "Otvaram fajl"));

        FakeGui gui;
        Object::registerObject("/tst/gui", &gui);
        QAction *method = actionByText(&help, "Kompaktno");
        // The name was given without parentheses and is stored as a full signature.
        QCOMPARE(method->property("method").toString(), QString("responsive()"));
        method->trigger();
        QCOMPARE(gui.calls, 1);
        actionByText(&help, "Html")->trigger(); // shows nothing, must not fail
    }

    void toolBarFillers()
    {
        QMenu source;
        QAction *withIcon = source.addAction(QIcon(":/RES/Settings.png"), "a");
        source.addAction("b");
        ToolBar bar;
        bar.setObjectName("alati");
        bar.loadFromMenu(&source);
        // Only "a" has an icon, so "b" is skipped. The bar holds the menu's own QAction, not a
        // copy.
        QCOMPARE(bar.actions(), QList<QAction *>({withIcon}));
        QCOMPARE(bar.windowTitle(), QString("alati"));

        TabWidget tabs;
        auto *child = new QWidget(&tabs);
        QWidget loose;
        Object::registerObject("/tst/tabs/child", child);
        Object::registerObject("/tst/loose", &loose);
        bar.addTabItem("/tst/tabs/child", ":/RES/Search.png");
        bar.addTabItem("/tst/loose", ":/RES/Search.png");
        // One action came from the menu and one from the child of the tab widget; the loose widget
        // is in no tab widget and adds none.
        QCOMPARE(bar.actions().size(), 2);
        // Being parented to the tab's page, the action goes away together with it.
        QCOMPARE(bar.actions().last()->parent(), child);
    }

private:
    // Registered by address as /db, so it has to live as long as the tests do. Its drop count
    // carries over from one test to the next.
    FakeBaza m_db;
};

QTEST_MAIN(TestToolsMenu)
#include "tst_toolsmenu.moc"
