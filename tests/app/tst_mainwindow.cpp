// The main window: the start-up login and shift, and the composition of
// the GUI from registered components, on an SQLite file.
#include "AdminRight.h"
#include "DeferredExit.h"
#include "ElidedLabel.h"
#include "JobCenter.h"
#include "LogCapture.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "MainWindow.h"
#include "Object.h"
#include "ScreenFit.h"
#include "ScreenNotices.h"
#include "Shift.h"
#include "Splitter.h"
#include "StackedWidget.h"
#include "TabWidget.h"
#include "TableAdministrationMenu.h"
#include "TempWorkDir.h"
#include "User.h"
#include "UserMessagesForm.h"
#include "UsersFixture.h"
#include "VBoxLayout.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Runs the event loop the program would run after start-up; the exit a
// cancelled login asked for must end it at once, with code 0.
int runPostedExit()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(10000);
    return DeferredExit::exec();
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (QAction *action : actions)
        result << action->text();
    return result;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<UsersFixture> m_fx;
    QList<QPointer<QObject>> m_made;
    int m_ana = 0;

    template<typename T>
    T *make(const QString &path, const QString &name = QString())
    {
        auto *object = new T;
        object->setObjectName(name.isEmpty() ? path.section('/', -1) : name);
        Object::registerObject(path, object);
        m_made << object;
        return object;
    }

    MainWindow *window(const QString &name = "POS") { return make<MainWindow>("/gui", name); }

private slots:
    void init()
    {
        m_fx.reset(new UsersFixture(DbFixture::Sqlite));
        QVERIFY(m_fx->isValid());
        m_ana = m_fx->addUser("ana", "a1");
        m_fx->addUser("sef", "s1", User::Administrator);
        UsersFixture::reloadUsers();
    }
    void cleanup()
    {
        // Windows first: they own what was placed in them.
        for (const QPointer<QObject> &object : qAsConst(m_made)) {
            if (qobject_cast<QMainWindow *>(object))
                delete object.data();
        }
        for (const QPointer<QObject> &object : qAsConst(m_made))
            delete object.data();
        m_made.clear();
        m_fx.reset();
    }

    void composesByPathOrder()
    {
        MainWindow *gui = window();
        auto *misplaced = make<QWidget>("/gui/Tab");
        auto *stack = make<StackedWidget>("/gui/tab", "central widget");
        auto *splitter = make<Splitter>("/gui/tab/1h");
        auto *retail = make<QWidget>("/gui/tab/1h/1retail");
        retail->setWindowIcon(colourIcon(Qt::red));
        auto *tabs = make<TabWidget>("/gui/tab/1h/2tab");
        make<QWidget>("/gui/tab/1h/2tab/Abc");
        make<QWidget>("/gui/tab/1h/2tab/2touch");
        make<QWidget>("/gui/tab/1h/2tab/1touch-b");
        make<QWidget>("/gui/tab/1h/2tab/1touch");
        auto *paneMenu = make<QMenu>("/gui/tab/1h/3menu", "Meni");
        auto *logForm = make<QWidget>("/gui/tab/2log");
        auto *inner = make<QWidget>("/gui/tab/2log/inner");
        auto *page = make<VBoxLayout>("/gui/tab/3page");
        page->setIcon(":/RES/Key.png");
        auto *tools = make<QMenu>("/tools", "Alati");
        tools->setIcon(colourIcon(Qt::blue));
        make<TableAdministrationMenu>("/table-menu", "Tabele");
        auto *kasa = make<QToolBar>("/kasa", "Kasa");
        auto *lost = make<QWidget>("/nowhere/x");
        auto *loose = make<VBoxLayout>("/lay");

        LoginAnswer::login("ana", "a1");
        LogCapture log;
        gui->init();
        QCOMPARE(gui->windowTitle(), QString("POS"));

        // The last child of the window is its central widget; the one it
        // replaced is a component and stays alive.
        QCOMPARE(gui->centralWidget(), stack);
        QVERIFY(m_made.at(1));
        QCOMPARE(misplaced->parent(), nullptr);

        QCOMPARE(stack->count(), 3);
        QCOMPARE(stack->widget(0), splitter);
        QCOMPARE(stack->widget(1), logForm);
        QCOMPARE(stack->widget(2)->layout(), page);
        QVERIFY(!stack->widget(2)->windowIcon().isNull());

        QCOMPARE(splitter->count(), 3);
        QCOMPARE(splitter->widget(0), retail);
        QCOMPARE(splitter->widget(1), tabs);
        QCOMPARE(splitter->widget(2), paneMenu);
        // The first pane's icon climbs to the splitter and on to the stack.
        QCOMPARE(splitter->windowIcon().cacheKey(), retail->windowIcon().cacheKey());
        QCOMPARE(stack->windowIcon().cacheKey(), retail->windowIcon().cacheKey());

        QStringList tabTitles;
        for (int i = 0; i < tabs->count(); ++i)
            tabTitles << tabs->tabText(i);
        QCOMPARE(tabTitles, QStringList({"1touch", "1touch-b", "2touch", "Abc"}));

        // Menus: the user menu first, then in path order; a menu under a
        // splitter is an entry and a pane.
        QToolButton *button = gui->mainButton();
        QCOMPARE(texts(button->actions()), QStringList({"Korisnici", "Meni", "Tabele", "Alati"}));
        QCOMPARE(button->actions().at(3)->icon().cacheKey(), tools->icon().cacheKey());
        QCOMPARE(tools->title(), QString("Alati"));
        QCOMPARE(button->objectName(), QString("Vostrana"));
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);

        // Tool bars: the user menu's, the configured one (also under
        // /qtb-Kasa), the stack's lent one, and the button bar last.
        QCOMPARE(Object::findObject("/qtb-Kasa"), kasa);
        QCOMPARE(kasa->parent(), gui);
        QCOMPARE(stack->toolBar()->parent(), gui);
        QList<QToolBar *> bars;
        for (QToolBar *bar : gui->findChildren<QToolBar *>()) {
            if (gui->toolBarArea(bar) == Qt::TopToolBarArea)
                bars << bar;
        }
        QCOMPARE(bars.size(), 4);
        QCOMPARE(bars.last()->objectName(), QString("Vostrana"));
        QCOMPARE(bars.last()->widgetForAction(bars.last()->actions().last()), button);

        // What has no registered parent, or one of no known kind, stays put.
        QCOMPARE(lost->parent(), nullptr);
        QVERIFY(log.contains(QtCriticalMsg, "POS: QWidget objekat /nowhere/x Nema roditelja"));
        QVERIFY(log.contains(QtCriticalMsg, "POS: QLayout /lay Nema roditelja"));
        QCOMPARE(loose->parent(), nullptr);
        QCOMPARE(inner->parent(), nullptr);

        // The status bar names the user; the administration menu is hidden
        // from a cashier and shown to an administrator.
        QCOMPARE(gui->findChild<QLabel *>("userLabel")->text(), QString("ana"));
        QVERIFY(!button->actions().at(2)->isVisible());
        User::current()->load(m_fx->clientValue("SELECT id FROM user WHERE username = 'sef'").toInt());
        QVERIFY(button->actions().at(2)->isVisible());
        QCOMPARE(gui->findChild<QLabel *>("userLabel")->text(), QString("sef"));
    }

    void loginOpensShift()
    {
        MainWindow *gui = window();
        LoginAnswer::login("ana", "a1");
        gui->init();
        Shift *shift = Shift::instance();
        QVERIFY(shift->isOpen());
        QCOMPARE(m_fx->db().clientRows("SELECT user_id, active_user_id FROM shift"),
                 QStringList(QString("%1\t%1").arg(m_ana)));
        QCOMPARE(User::current()->id(), m_ana);
    }

    void continuingShiftAsksPassword()
    {
        const int shiftId = m_fx->addShift(m_ana, "kasa-1");
        MainWindow *gui = window();
        // A wrong password is refused; the helper then cancels.
        LoginAnswer::password("pogresna");
        gui->init();
        QVERIFY(LoginAnswer::lastSeen().error.startsWith("Pogresno"));
        QVERIFY(gui->exiting());
        QCOMPARE(User::current()->id(), 0);
        QCOMPARE(runPostedExit(), 0);

        MainWindow second;
        LoginAnswer::password("a1");
        second.init();
        QCOMPARE(LoginAnswer::lastSeen().user, QString("ana"));
        QCOMPARE(User::current()->id(), m_ana);
        QCOMPARE(Shift::instance()->id(), shiftId);
        QCOMPARE(m_fx->clientValue("SELECT COUNT(*) FROM shift"), QString("1"));
    }

    void cancelledLoginEndsProgram()
    {
        MainWindow *gui = window();
        auto *stack = make<StackedWidget>("/gui/tab");
        LoginAnswer::cancel();
        gui->init();
        QVERIFY(gui->exiting());
        QCOMPARE(gui->centralWidget()->objectName(), QString("centralWidget"));
        QVERIFY(gui->mainButton()->actions().isEmpty());
        QCOMPARE(stack->parent(), nullptr);
        gui->show();
        QVERIFY(!gui->isVisible());

        // A later component of the start-up waits in a local loop (as the
        // update check waits for its server): the exit is not spent there.
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        QCOMPARE(wait.exec(), 0);
        QCOMPARE(runPostedExit(), 0);
    }

    // Failures of background work stand in the status bar until the same
    // work succeeds; they take no keyboard and open no window.
    void backgroundFailuresInStatusArea()
    {
        TempWorkDir dir;
        JobCenter::instance();
        MainWindow gui;
        auto *status = gui.findChild<QLabel *>("statusMessage");
        QVERIFY(status);
        QVERIFY(status->text().isEmpty());
        emit JobCenter::current()->backgroundJobFinished("Application update", "Server za nove verzije nije dostupan");
        emit JobCenter::current()->backgroundJobFinished("PosSync: Push sinhronizacija", "NetworkError: Host x not found");
        QVERIFY(status->text().contains("Application update: Server za nove verzije nije dostupan"));
        QVERIFY(status->text().contains("PosSync: Push sinhronizacija: NetworkError: Host x not found"));
        // The newest leads, so a long line cuts the older ones: a device
        // that is being waited for is read whole at a till's width.
        QVERIFY2(status->text().indexOf("PosSync") < status->text().indexOf("Application update"), qPrintable(status->text()));
        ScreenNotices::post("FP700 (naredba)", "X izvještaj: čeka se odgovor uređaja...");
        QVERIFY2(status->text().mid(6).startsWith("FP700 (naredba): X izvještaj: čeka se odgovor uređaja...  |  "),
                 qPrintable(status->text()));
        ScreenNotices::post("FP700 (naredba)", QString());
        emit JobCenter::current()->backgroundJobFinished("Application update", QString());
        QVERIFY(!status->text().contains("Application update"));
        QVERIFY(status->text().contains("PosSync"));
        // The failure of a background job also made a log line, which the
        // tray hands on as a bare warning: shown once, under the job's name,
        // whichever comes first. A warning of something else stays.
        ScreenNotices::post("Upozorenje", "\"Sync\" \"NetworkError: Host x not found\"");
        QCOMPARE(status->text().count("NetworkError: Host x not found"), 1);
        QVERIFY2(!status->text().contains("Upozorenje"), qPrintable(status->text()));
        emit JobCenter::current()->backgroundJobFinished("PosSync: Push sinhronizacija", QString());
        ScreenNotices::post("Upozorenje", "\"Sync\" \"NetworkError: Host y not found\"");
        emit JobCenter::current()->backgroundJobFinished("PosSync: Push sinhronizacija", "NetworkError: Host y not found");
        QCOMPARE(status->text().count("NetworkError: Host y not found"), 1);
        QVERIFY2(status->text().contains("PosSync: Push sinhronizacija: NetworkError: Host y not found"),
                 qPrintable(status->text()));
        ScreenNotices::post("Upozorenje", "\"Kasa\" \"Artikal nije pronadjen\"");
        QVERIFY(status->text().contains("Upozorenje: \"Kasa\" \"Artikal nije pronadjen\""));
        ScreenNotices::post("Upozorenje", QString());
        // A long text is cut in the bar; it never widens the window.
        emit JobCenter::current()->backgroundJobFinished("Sync request", QString(400, QChar('x')));
        QVERIFY(gui.minimumSizeHint().width() < 800);

        // Posted by the start-up before any window existed: the window
        // shows it once it is made.
        ScreenNotices::post("Ažuriranje baze", "korak 20230202000000 nije primijenjen");
        {
            MainWindow later;
            auto *line = later.findChild<QLabel *>("statusMessage");
            QVERIFY(line);
            QVERIFY2(line->text().contains("Ažuriranje baze: korak 20230202000000 nije primijenjen"), qPrintable(line->text()));
        }
        ScreenNotices::post("Ažuriranje baze", QString());
        QVERIFY(ScreenNotices::standing().isEmpty());
    }

    // What was done (a report the device made, sales the start-up settled)
    // is read apart from the failures and not in their red; a failure of
    // the same source takes its place again.
    void doneIsNotAFailure()
    {
        TempWorkDir dir;
        ScreenNotices::post("Prodaje razriješene pri pokretanju", "Dokument 5 je zaključen nakon provjere uređaja", true);
        MainWindow gui;
        gui.show();
        auto *failures = gui.findChild<QLabel *>("statusMessage");
        auto *done = gui.findChild<QLabel *>("statusDone");
        QVERIFY(failures && done);
        QVERIFY2(done->text().contains("Prodaje razriješene pri pokretanju: Dokument 5 je zaključen nakon provjere uređaja"),
                 qPrintable(done->text()));
        ScreenNotices::post("FP700 (naredba)", "Presjek stanja (X): čeka se odgovor uređaja...");
        QVERIFY(failures->text().contains("FP700 (naredba): Presjek stanja (X): čeka se odgovor uređaja..."));
        ScreenNotices::post("FP700 (naredba)", "Presjek stanja (X): izvršeno", true);
        QVERIFY2(!failures->text().contains("Presjek"), qPrintable(failures->text()));
        QVERIFY2(done->text().contains("FP700 (naredba): Presjek stanja (X): izvršeno"), qPrintable(done->text()));
        QVERIFY(done->isVisible());
        const QColor red = failures->palette().color(failures->foregroundRole());
        const QColor green = done->palette().color(done->foregroundRole());
        QVERIFY(red.red() > red.green());
        QVERIFY2(green.green() > green.red(), qPrintable(green.name()));
        ScreenNotices::post("FP700 (naredba)", "Presjek stanja (X) nije izvršen: Fiskalni stampac ne odgovara na komandu");
        QVERIFY(!done->text().contains("FP700"));
        QVERIFY(failures->text().contains("Presjek stanja (X) nije izvršen"));
        // A line longer than its room ends in "…"; the tooltip holds it all.
        QStringList sales;
        for (int id = 5; id < 12; ++id)
            sales << QString::fromUtf8("Dokument %1 je zaključen nakon provjere uređaja, fiskalni račun %2").arg(id).arg(1013 + id);
        ScreenNotices::post("Prodaje razriješene pri pokretanju", sales.join(" / "), true);
        auto *elided = qobject_cast<ElidedLabel *>(done);
        QVERIFY(elided);
        QTRY_VERIFY2(elided->shownText().endsWith(QChar(0x2026)), qPrintable(elided->shownText()));
        QVERIFY2(done->text().startsWith(elided->shownText().chopped(1)), qPrintable(elided->shownText()));
        QVERIFY(done->toolTip().contains(sales.join(" / ")));
        ScreenNotices::post("FP700 (naredba)", QString());
        ScreenNotices::post("Prodaje razriješene pri pokretanju", QString());
        QVERIFY(done->text().isEmpty());
        QVERIFY(!done->isVisible());
        QVERIFY(ScreenNotices::standing().isEmpty());
    }

    // Designed at 1200×900, the window opens inside the work area of a
    // smaller screen; a second start brings it forward as the cashier left
    // it, maximised or not, only a minimised one comes back to normal.
    void windowStaysOnScreen()
    {
        MainWindow *gui = window();
        const QRect area = ScreenFit::availableGeometry(gui);
        QVERIFY(area.width() < 1200 || area.height() < 900); // else this shows nothing
        gui->show();
        QVERIFY(gui->isVisible());
        QVERIFY2(area.contains(gui->frameGeometry()), qPrintable(QString("%1 %2").arg(gui->frameGeometry().height()).arg(area.height())));

        MainApp app;
        gui->showMaximized();
        app.serverCommand("pelkari");
        QVERIFY(gui->isMaximized());
        gui->showMinimized();
        app.serverCommand("pelkari");
        QVERIFY(!gui->isMinimized());
    }

    void statusAndSlots()
    {
        MainWindow gui;
        QCOMPARE(gui.objectName(), QString("MainWindow"));
        QCOMPARE(gui.size(), QSize(1200, 900));
        QCOMPARE(gui.findChild<QLabel *>("userLabel")->text(), QString("? korisnik ?"));
        gui.show();
        gui.resize(1024, 768);
        QTRY_COMPARE(gui.findChild<QLabel *>("sizeLabel")->text(), QString("1024x768"));

        QSignalSpy icon(&gui, &MainWindow::iconChanged);
        gui.setIcon(":/RES/Key.png");
        gui.setIcon(":/RES/Key.png");
        QCOMPARE(icon.count(), 1);
        QScopedPointer<QToolBar> lent(gui.createToolBar());
        QCOMPARE(lent->objectName(), QString("mainToolBar"));

        // User administration needs the right.
        LogCapture log;
        gui.onPodesavanja();
        QVERIFY(log.contains(QtCriticalMsg, "potrebna su administratorska prava"));
        AdminRight::setGranted(true);
        gui.onPodesavanja();
        QWidget *administration = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "Korisnici" && w->isVisible())
                administration = w;
        }
        QVERIFY(administration);
        delete administration;
    }

    // The user's error list: a window of its own, shown by its first
    // message, gone with the main window.
    void holdsTheUsersErrorList()
    {
        QPointer<UserMessagesForm> errors;
        {
            MainWindow gui;
            errors = gui.userMessages();
            QVERIFY(errors);
            QVERIFY(!errors->parent());
            QCOMPARE(errors->windowTitle(), QString::fromUtf8("Greške"));
            QVERIFY(!errors->isVisible());
            errors->newMessage("Nema papira");
            QVERIFY(errors->isVisible());
            QCOMPARE(errors->messages(), QStringList{"Nema papira"});
        }
        QVERIFY(!errors);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
