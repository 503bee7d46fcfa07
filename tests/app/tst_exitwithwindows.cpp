// Ending the program with a window open: the user menu's "Izlaz" or a
// SIGTERM, with a table administration form, a table view or the user
// administration open, ends with exit code 0. The process's own teardown
// (the statics, after the run's end) is part of what is tested, so each
// case runs in a child process of this test: the child starts an installed
// till the way the program does, opens the window, ends the run through
// the program's own shutdown and returns from main.
#include "InstalledTill.h"
#include "JobCenter.h"
#include "Korisnici.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "QuitOnSignal.h"
#include "DeferredExit.h"
#include "TempWorkDir.h"
#include "TimeSource.h"
#include "Baza.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

QAction *findAction(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *action = window->findChild<QAction *>(name))
            return action;
    }
    return nullptr;
}

QWidget *findWindow(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name || window->inherits(name.toLatin1().constData()))
            return window;
    }
    return nullptr;
}

// Opens the window of that kind; false when it did not open.
bool openWindow(const QString &kind)
{
    if (kind == QLatin1String("none"))
        return true;
    if (kind == QLatin1String("table")) {
        QAction *tax = findAction(QStringLiteral("tableAdministrationMenu_tax"));
        if (!tax)
            return false;
        tax->trigger();
        return findWindow(QStringLiteral("tableAdministrationForm_tax"));
    }
    if (kind == QLatin1String("view")) {
        QObject *core = Object::findObject(QStringLiteral("/pos-sync"));
        return core && QMetaObject::invokeMethod(core, "taxView") && findWindow(QStringLiteral("QTableView"));
    }
    if (kind == QLatin1String("users"))
        return Korisnici::showAdministration() != nullptr;
    return false;
}

// The child: the program's start, one window, the asked-for end.
int runChild(int argc, char **argv)
{
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    auto app = std::make_unique<QApplication>(argc, argv);
    const QString window = QString::fromLocal8Bit(argv[3]);
    const QString way = QString::fromLocal8Bit(argv[4]);
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = QString::fromLocal8Bit(argv[2]);
    // Midday: the till's morning pull would ask first.
    TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
    JobCenter::instance();
    QuitOnSignal quitOnSignal;
    auto *mainApp = new MainApp;
    LoginAnswer::login(QStringLiteral("admin"), QStringLiteral("vretz"));
    mainApp->init();
    if (mainApp->property("error").isValid())
        return 3;
    int failure = 0;
    QTimer::singleShot(0, [&] {
        if (!openWindow(window)) {
            failure = 4;
            DeferredExit::request(0);
            return;
        }
        QTimer::singleShot(100, [&] {
            if (way == QLatin1String("sigterm")) {
                std::raise(SIGTERM);
            } else if (QAction *exit = findAction(QStringLiteral("actionExit"))) {
                exit->trigger();
            } else {
                failure = 5;
                DeferredExit::request(0);
            }
        });
    });
    const int result = quitOnSignal.requested() ? 0 : DeferredExit::exec();
    delete mainApp;
    ProgramShutdown::run();
    return failure ? failure : result;
}

} // namespace

class TestExitWithWindows : public QObject
{
    Q_OBJECT

private slots:
    void exitsCleanly_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("way");
        QTest::newRow("no window, Izlaz") << "none" << "menu";
        QTest::newRow("table administration, Izlaz") << "table" << "menu";
        QTest::newRow("table administration, SIGTERM") << "table" << "sigterm";
        QTest::newRow("table view, Izlaz") << "view" << "menu";
        QTest::newRow("user administration, SIGTERM") << "users" << "sigterm";
    }

    void exitsCleanly()
    {
        QFETCH(QString, window);
        QFETCH(QString, way);
        TempWorkDir dir;
        const QString db = dir.filePath("pos.sqlite");
        QVERIFY(InstalledTill::install(db, "pos", InstalledTill::offline()));

        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--exit-child", db, window, way});
        QVERIFY(child.waitForStarted());
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("the program did not end");
        }
        const QString out = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(out.right(3000)));
        QVERIFY2(child.exitCode() == 0, qPrintable(QString::number(child.exitCode()) + "\n" + out.right(3000)));
        QVERIFY2(!out.contains("corruption") && !out.contains("free()"), qPrintable(out.right(3000)));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--exit-child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestExitWithWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitwithwindows.moc"
