// Cancelling the login of an installed till ends the program: the start-up
// stops, no window stays behind and the main loop does not start, so no
// process is left running that refuses the next start.
#include "DeferredExit.h"
#include "InstalledTill.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "MainWindow.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QtTest>

class TestLoginCancel : public QObject
{
    Q_OBJECT

private slots:
    void cancelEndsTheProgram()
    {
        TempWorkDir dir;
        QVERIFY(InstalledTill::install(dir.filePath("pelkari.sqlite"), "pos", InstalledTill::offline()));
        LoginAnswer::cancel();
        auto *app = new MainApp;
        app->init();
        QVERIFY2(!app->property("error").isValid(), qPrintable(app->property("error").toString()));
        QVERIFY(LoginAnswer::lastSeen().shown);

        auto *window = qobject_cast<MainWindow *>(Object::findObject("/gui"));
        QVERIFY(window);
        QVERIFY(window->exiting());
        QCoreApplication::processEvents();
        for (QWidget *shown : QApplication::topLevelWidgets())
            QVERIFY2(!shown->isVisible(), qPrintable(shown->objectName()));

        // The exit code of a refused login; a hang ends with 3.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(10000);
        QCOMPARE(DeferredExit::exec(), 0);
        delete app;
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

QTEST_MAIN(TestLoginCancel)
#include "tst_logincancel.moc"
