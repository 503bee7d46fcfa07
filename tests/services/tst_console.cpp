/*
 * Feeds Console through a real pipe and compares all that it prints. The executable plays two
 * roles: runChild starts it again with an environment variable set, and main() then runs childMain
 * instead of the tests. The variable's value is the number of quit signals after which the child
 * ends, so a row's count must fit its input: too high and the child is killed after 30 seconds.
 */
#include "Console.h"
#include "LogCapture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

const char childRoleVariable[] = "PELKARI_TEST_CONSOLE_CHILD";

// The child: a console on the real standard input. Every quit() is marked;
// after the expected number of them the loop keeps turning for a while, so
// a console that kept reading a closed input would say goodbye again.
int childMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int expectedQuits = qEnvironmentVariableIntValue(childRoleVariable);
    Console console;
    int quits = 0;
    QObject::connect(&console, &Console::quit, &app, [&] {
        std::fputs("[quit]\n", stdout);
        std::fflush(stdout);
        if (++quits == expectedQuits) {
            // Leaves the signal handler first, so the console can finish its own work before the
            // extra rounds start.
            QTimer::singleShot(0, &app, [&app] {
                for (int i = 0; i < 200; ++i)
                    QCoreApplication::processEvents();
                app.exit(0);
            });
        }
    });
    return app.exec();
}

// Trouble is returned as text in place of the output, so the caller's comparison shows it. The
// exit code is then left untouched; a crash gives -1.
QByteArray runChild(const QByteArray &input, int expectedQuits, int *exitCode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childRoleVariable, QString::number(expectedQuits));
    env.insert("QT_LOGGING_RULES", "*.debug=false");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForStarted(30000))
        return "not started";
    child.write(input);
    // Closes the pipe once the input is written, which the child sees as end of input.
    child.closeWriteChannel();
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        return "timed out: " + child.readAllStandardOutput();
    }
    *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return child.readAllStandardOutput();
}

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void echoesAndEndsThroughAPipe_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("quits");
        QTest::addColumn<QByteArray>("expected");

        // Only the exact line "quit" ends a session: "Quit" and " quit" are echoed. Reading goes
        // on afterwards, and the end of input says goodbye again, so two quits are expected.
        QTest::newRow("lines, quit, more lines, end")
            << QByteArray("zdravo\n\nQuit\n quit\nquit\nposlije\n") << 2
            << QByteArray("Echo: zdravo\n> Echo: \n> Echo: Quit\n> Echo:  quit\n> Good bye!\n[quit]\n"
                          "Echo: poslije\n> Good bye!\n[quit]\n");
        QTest::newRow("unfinished last line is not echoed")
            << QByteArray("prvi\nbez kraja") << 1
            << QByteArray("Echo: prvi\n> Good bye!\n[quit]\n");
        QTest::newRow("empty input")
            << QByteArray() << 1 << QByteArray("Good bye!\n[quit]\n");
    }

    void echoesAndEndsThroughAPipe()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, quits);
        QFETCH(QByteArray, expected);
        int exitCode = -2;
        const QByteArray out = runChild(input, quits, &exitCode);
        QCOMPARE(out, expected);
        QCOMPARE(exitCode, 0);
    }

    void oversizedLineIsDropped()
    {
        // The long line is 204800 characters. It leaves neither an echo nor a prompt, and the next
        // line is handled normally.
        QByteArray input = "a\n" + QByteArray(200 * 1024, 'x') + "\nb\n";
        int exitCode = -2;
        const QByteArray out = runChild(input, 1, &exitCode);
        QCOMPARE(out, QByteArray("Echo: a\n> Echo: b\n> Good bye!\n[quit]\n"));
    }

    void startsWithDebugLine()
    {
        LogCapture capture;
        capture.setQuiet(true);
        Console console;
        QVERIFY(capture.contains(QtDebugMsg, "Console started:"));
    }
};

int main(int argc, char *argv[])
{
    // Decided before any application object exists, since childMain creates its own and a process
    // may have only one.
    if (!qEnvironmentVariableIsEmpty(childRoleVariable))
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestConsole test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_console.moc"
