#include "CoreMessageHandler.h"
#include "DebugMute.h"
#include "FixedClock.h"
#include "LogOnly.h"
#include "LogSink.h"
#include "MessageHandler.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char childRoleVariable[] = "PELKARI_TEST_LOG_CHILD";

QString threadIdText()
{
    return QString::number(quintptr(QThread::currentThreadId()), 16);
}

// A message raised among the destructors of the statics, after main has
// returned (as a window's model going away at exit raises one).
struct LogsAtExit {
    ~LogsAtExit() { qWarning("poruka pri gasenju"); }
};

// The child's end: threads log while their handler is destroyed, then the
// program returns with a message still to come from the statics.
int teardownChild()
{
    static LogsAtExit atExit;
    auto *first = new CoreMessageHandler;
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 4; ++i)
        loggers.emplace_back([&stop] {
            while (!stop.load())
                qDebug("iz niti");
        });
    QThread::msleep(50);
    delete first;
    QThread::msleep(20);
    stop = true;
    for (std::thread &t : loggers)
        t.join();
    new CoreMessageHandler;
    qWarning("prije izlaza");
    return 0;
}

// The child: a program start as the entry does it, a MessageHandler, a
// few messages from named and unnamed threads.
int childMain(int argc, char *argv[])
{
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    QCoreApplication app(argc, argv);
    const QByteArray role = qgetenv(childRoleVariable);
    if (role == "teardown")
        return teardownChild();
    qDebug() << "prije handlera";
    auto *handler = new MessageHandler;
    Q_UNUSED(handler)
    if (role == "fatal") {
        qFatal("kraj svijeta");
        return 0;
    }
    qWarning("Nema roditelja");
    qDebug("Čačak đšž");
    qCritical("Greska povezivanja\r\nprvi red\rdrugi red");
    qInfo("informacija");
    qCritical("greska");
    QThread *unnamed = QThread::create([] { qWarning("iz neimenovane niti"); });
    unnamed->start();
    unnamed->wait();
    delete unnamed;
    QThread *named = QThread::create([] { qWarning("iz imenovane niti"); });
    named->setObjectName(QStringLiteral("Radnik"));
    named->start();
    named->wait();
    delete named;
    qDebug("zadnja linija");

    // Wait until the writer thread has the last line on disk.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QStringList files = QDir("log").entryList(QDir::Files);
        if (files.size() == 1) {
            QFile f("log/" + files.first());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("zadnja linija"))
                return 0;
        }
        QThread::yieldCurrentThread();
    }
    return 3;
}

} // namespace

class TestMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    // Developer notes keep their level, their line and their per-level
    // signal (the log page lists them): only their text is marked, so that
    // what shows texts on the screen leaves them out. The mark is on the very
    // text, also when a queued call brings it to another thread; the same
    // words raised as an ordinary failure are not marked.
    void logOnlyLinesStayInTheLog()
    {
        auto *handler = new CoreMessageHandler;
        QSignalSpy lines(handler, &CoreMessageHandler::onMessage);
        QSignalSpy warnings(handler, &CoreMessageHandler::onWarning);
        QSignalSpy criticals(handler, &CoreMessageHandler::onCritical);
        QSignalSpy received(handler, &CoreMessageHandler::messageReceived);
        QStringList markedHere;
        connect(handler, &CoreMessageHandler::onCritical, this, [&markedHere](const QString &text) {
            if (isMarkedLogOnly(text))
                markedHere << text;
        });

        qCCritical(logOnly) << "HITNO NAPRAVITI nesto";
        qCWarning(logOnly) << "TODO provjeriti";
        QCOMPARE(lines.count(), 2);
        QVERIFY(lines.at(0).at(0).toString().startsWith("ERROR\t"));
        QVERIFY(lines.at(0).at(0).toString().endsWith("\tHITNO NAPRAVITI nesto\n"));
        QVERIFY(lines.at(1).at(0).toString().startsWith("WARN \t"));
        QCOMPARE(received.count(), 2);
        QCOMPARE(received.at(0).at(0).value<QtMsgType>(), QtCriticalMsg);
        QCOMPARE(criticals.count(), 1);
        QCOMPARE(criticals.at(0).at(0).toString(), QString("HITNO NAPRAVITI nesto"));
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toString(), QString("TODO provjeriti"));
        QVERIFY(isMarkedLogOnly(warnings.at(0).at(0).toString()));
        QCOMPARE(markedHere, QStringList{"HITNO NAPRAVITI nesto"});

        // A failure of the same level, and the same words, are not marked.
        qCritical() << "Stampac ne odgovara";
        qCritical() << "HITNO NAPRAVITI nesto";
        QCOMPARE(criticals.count(), 3);
        QCOMPARE(criticals.at(1).at(0).toString(), QString("Stampac ne odgovara"));
        QVERIFY(!isMarkedLogOnly(criticals.at(1).at(0).toString()));
        QVERIFY(!isMarkedLogOnly(criticals.at(2).at(0).toString()));
        QCOMPARE(markedHere.size(), 1);

        // Raised in a worker thread: the receiver here gets it queued,
        // whole and marked; an ordinary line beside it is not marked.
        QThread *worker = QThread::create([] {
            qCCritical(logOnly) << "iz niti, samo za log";
            qCritical() << "iz niti, za ekran";
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(criticals.count(), 5);
        QTRY_COMPARE(markedHere, (QStringList{"HITNO NAPRAVITI nesto", "iz niti, samo za log"}));
        QCOMPARE(criticals.at(4).at(0).toString(), QString("iz niti, za ekran"));
        delete handler;
    }

    // Work that loads rows in bulk mutes its thread's debug lines: they
    // stay out of the log while its warnings, and the debug lines of other
    // threads, go on; once it ends they are written again.
    void mutedThreadLeavesItsDebugLinesOut()
    {
        auto *handler = new CoreMessageHandler;
        QSignalSpy received(handler, &CoreMessageHandler::messageReceived);
        {
            DebugMute mute;
            qDebug("ucitan red");
            qWarning("red nije ucitan");
            QThread *other = QThread::create([] { qDebug("druga nit"); });
            other->start();
            QVERIFY(other->wait(10000));
            delete other;
        }
        qDebug("paket ucitan");
        QStringList texts;
        for (const QList<QVariant> &signal : qAsConst(received))
            texts << signal.at(1).toString();
        QCOMPARE(texts, (QStringList{"red nije ucitan", "druga nit", "paket ucitan"}));
        delete handler;
    }

    void lineAndSignals()
    {
        QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
        FixedClock clock(QDateTime(QDate(2022, 10, 25), QTime(14, 3, 7, 45)));
        TempWorkDir dir;
        auto *handler = new CoreMessageHandler;
        QCOMPARE(CoreMessageHandler::instance(), handler);
        QSignalSpy lines(handler, &CoreMessageHandler::onMessage);
        QSignalSpy warnings(handler, &CoreMessageHandler::onWarning);
        QSignalSpy debugs(handler, &CoreMessageHandler::onDebug);
        QSignalSpy criticals(handler, &CoreMessageHandler::onCritical);
        QSignalSpy infos(handler, &CoreMessageHandler::onInfo);
        QSignalSpy received(handler, &CoreMessageHandler::messageReceived);

        qWarning("Nema roditelja");
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.at(0).at(0).toString(),
                 "WARN \t2022-10-25 14:03:07.045\tMainThread\t" + threadIdText() + "\tNema roditelja\n");
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toString(), QString("Nema roditelja"));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).value<QtMsgType>(), QtWarningMsg);
        QCOMPARE(received.at(0).at(1).toString(), QString("Nema roditelja"));

        // Nothing is dropped: debug reaches its signal too.
        qDebug("programer");
        qInfo("info");
        qCritical("pukao");
        QCOMPARE(debugs.count(), 1);
        QCOMPARE(infos.count(), 1);
        QCOMPARE(criticals.count(), 1);
        QVERIFY(lines.at(1).at(0).toString().startsWith("DEBUG\t"));
        QVERIFY(lines.at(2).at(0).toString().startsWith("INFO \t"));
        QVERIFY(lines.at(3).at(0).toString().startsWith("ERROR\t"));

        // An unknown type: no tag, no per-level signal, still received.
        handler->handleMessage(QtMsgType(7), QMessageLogContext(), "nepoznato");
        QCOMPARE(lines.last().at(0).toString(),
                 "2022-10-25 14:03:07.045\tMainThread\t" + threadIdText() + "\tnepoznato\n");
        QCOMPARE(warnings.count() + debugs.count() + infos.count() + criticals.count(), 4);
        QCOMPARE(received.last().at(0).value<QtMsgType>(), QtMsgType(7));

        // A thread without a name has no name field; its signals are queued.
        QString workerId;
        QThread *worker = QThread::create([&workerId] {
            workerId = threadIdText();
            qWarning("iz niti");
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(lines.last().at(0).toString(),
                 "WARN \t2022-10-25 14:03:07.045\t" + workerId + "\tiz niti\n");

        // A handler alone writes no file.
        QVERIFY(!QDir(dir.filePath("log")).exists());
        delete handler;
        QVERIFY(!CoreMessageHandler::current());
        qDebug("poslije brisanja handlera"); // must not reach the destroyed handler

        // A receiver that deletes the handler on a line ends its signals;
        // a handler already replaced by a newer one is deleted safely.
        auto *older = new CoreMessageHandler;
        auto *deleting = new CoreMessageHandler;
        QSignalSpy gone(deleting, &QObject::destroyed);
        connect(deleting, &CoreMessageHandler::onMessage, deleting, [deleting] { delete deleting; });
        qWarning("brise svoj handler");
        QCOMPARE(gone.count(), 1);
        QVERIFY(!CoreMessageHandler::current());
        delete older;
        qDebug("bez handlera");
    }

    void unwritableLogIsReportedOnce()
    {
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
        TempWorkDir dir;
        {
            QFile blocker(dir.filePath("log")); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        auto *handler = new MessageHandler;
        std::atomic<int> reports{0};
        std::atomic<QThread *> writerThread{nullptr};
        connect(handler, &CoreMessageHandler::onCritical, handler, [&](const QString &text) {
            if (text.contains("Unable to open log file")) {
                writerThread = QThread::currentThread();
                ++reports;
            }
        }, Qt::DirectConnection);
        for (int i = 0; i < 50; ++i)
            qWarning("linija %d", i);
        QTRY_VERIFY(writerThread.load());
        QVERIFY(writerThread.load() != QThread::currentThread());

        // Once the writer has had every line, still one report.
        QVERIFY(LogSink::flushAll());
        QCOMPARE(reports.load(), 1);

        // Once the folder can be made, the next line gets through.
        QVERIFY(QFile::remove(dir.filePath("log")));
        QVERIFY(QDir(dir.path()).mkdir("log"));
        qWarning("opet radi");
        const QString path = dir.filePath("log/2026.03.01.08-00-00.log");
        auto content = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_VERIFY(content().contains("\topet radi\n"));
        delete handler;
    }

    // The log file is a pipe nobody reads yet, so the writer is stuck
    // opening it: logging goes on regardless, and once someone reads,
    // every line arrives in order.
    void callerNeverWaitsForTheWriter()
    {
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
        TempWorkDir dir;
        QVERIFY(QDir(dir.path()).mkdir("log"));
        const QByteArray fifo = QFile::encodeName(dir.filePath("log/2026.03.02.09-00-00.log"));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        auto *handler = new MessageHandler;

        const int count = 3000;
        QElapsedTimer clockOfCaller;
        clockOfCaller.start();
        for (int i = 0; i < count; ++i)
            qDebug("linija %d", i);
        QVERIFY(clockOfCaller.elapsed() < 60000); // it came back at all
        QVERIFY(!LogSink::flushAll(200)); // the writer is still stuck

        std::atomic<bool> stop{false};
        QByteArray received;
        std::thread reader([&] {
            const int fd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
            char buffer[65536];
            for (;;) {
                // Read once more after the stop: the pipe may still hold lines.
                const bool last = stop;
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    received.append(buffer, int(n));
                else if (last)
                    break;
                else
                    QThread::msleep(5);
            }
            ::close(fd);
        });
        QVERIFY(LogSink::flushAll());
        delete handler; // its file is written out and closed
        stop = true;
        reader.join();

        int next = 0;
        for (const QByteArray &line : received.split('\n')) {
            if (line.endsWith("\tlinija " + QByteArray::number(next)))
                ++next;
        }
        QCOMPARE(next, count);
    }

    void childProcessWritesStdoutAndLogFile()
    {
        TempWorkDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childRoleVariable, "lines");
        env.insert("LC_ALL", "C.UTF-8");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(dir.path());
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> out = child.readAllStandardOutput().split('\n');

        const QRegularExpression format(
            "^(DEBUG|WARN |ERROR|FATAL|INFO )\\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\t(?:([^\\t]+)\\t)?([0-9a-f]+)\\t(.*)$");
        QMap<QString, QRegularExpressionMatch> byText;
        for (const QByteArray &raw : out) {
            const QRegularExpressionMatch m = format.match(QString::fromUtf8(raw));
            if (m.hasMatch())
                byText.insert(m.captured(4), m);
        }
        // Before the handler existed Qt's default output was in place.
        QVERIFY(!byText.contains("prije handlera"));
        QVERIFY(byText.contains("Nema roditelja"));
        QCOMPARE(byText["Nema roditelja"].captured(1), QString("WARN "));
        QCOMPARE(byText["Nema roditelja"].captured(2), QString("MainThread"));
        QCOMPARE(byText["informacija"].captured(1), QString("INFO "));
        QCOMPARE(byText["greska"].captured(1), QString("ERROR"));
        QVERIFY(byText["iz neimenovane niti"].captured(2).isEmpty());
        QCOMPARE(byText["iz imenovane niti"].captured(2), QString("Radnik"));
        // Standard output takes the locale's encoding, here UTF-8.
        QVERIFY(byText.contains(QString::fromUtf8("Čačak đšž")));

        const QStringList files = QDir(dir.filePath("log")).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d\\.\\d\\d-\\d\\d-\\d\\d\\.log$").match(files.first()).hasMatch());
        QFile log(dir.filePath("log/" + files.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        const QStringList fileLines = text.split('\n', Qt::SkipEmptyParts);
        // The file keeps the text as raised, in the same format.
        int matched = 0;
        for (const QString &line : fileLines) {
            if (format.match(line).hasMatch())
                ++matched;
        }
        QCOMPARE(matched, fileLines.size() - 2); // "prvi red" and "drugi red" continue a text
        QVERIFY(text.contains("\tMainThread\t"));
        QVERIFY(text.contains(QString::fromUtf8("\tČačak đšž\n")));
        QVERIFY(text.contains("\tzadnja linija\n"));
        // One line end in the file, also for texts written with "\r\n".
        QVERIFY(!text.contains('\r'));
        QVERIFY(text.contains("\tGreska povezivanja\nprvi red\ndrugi red\n"));
        QVERIFY(!text.contains("prije handlera"));
    }

    // Threads that log while their handler is destroyed, and a message
    // raised after main returned, end the process normally with every line
    // on standard output.
    void safeWhileTornDown()
    {
        TempWorkDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childRoleVariable, "teardown");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(dir.path());
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(30000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, err.right(2000).constData());
        QVERIFY(out.contains("\tprije izlaza\n"));
        QVERIFY2(out.contains("\tporuka pri gasenju\n"), out.right(500).constData());
    }

    void fatalEndsAfterStdout()
    {
        TempWorkDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childRoleVariable, "fatal");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(dir.path());
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY(QRegularExpression("(^|\\n)FATAL\\t[^\\n]*\\tMainThread\\t[0-9a-f]+\\tkraj svijeta\\n").match(QString::fromLatin1(out)).hasMatch());
    }
};

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty(childRoleVariable))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMessageHandler test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagehandler.moc"
