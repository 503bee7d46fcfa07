// 100 000 debug lines through the message handler with the log file on:
// how long the logging thread spends per line, the slowest single call,
// and how long until the whole burst is in the file.
#include "CoreMessageHandler.h"
#include "MessageHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    // Standard output carries every line too; keep it off the terminal.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);

    // "core" as second argument: the same burst without the log file, for
    // comparing what the file writer costs the logging thread.
    const bool withFile = !(argc > 2 && QByteArray(argv[2]) == "core");
    if (withFile)
        new MessageHandler;
    else
        new CoreMessageHandler;
    qDebug("start");

    QElapsedTimer burst;
    qint64 slowest = 0;
    int overMillisecond = 0;
    burst.start();
    for (int i = 0; i < lines; ++i) {
        const qint64 before = burst.nsecsElapsed();
        qDebug("benchmark line %d of the burst", i);
        const qint64 took = burst.nsecsElapsed() - before;
        slowest = qMax(slowest, took);
        if (took > 1000000)
            ++overMillisecond;
    }
    const qint64 callerNs = burst.nsecsElapsed();

    // Wait for the writer thread: count line feeds as they reach the file.
    const QStringList files = QDir("log").entryList(QDir::Files);
    QFile file(files.isEmpty() ? QString() : "log/" + files.first());
    qint64 seen = 0;
    qint64 offset = 0;
    const qint64 expected = lines + 1;
    while (withFile && seen < expected && burst.elapsed() < 600000) {
        if (file.open(QIODevice::ReadOnly)) {
            file.seek(offset);
            const QByteArray chunk = file.readAll();
            offset += chunk.size();
            seen += chunk.count('\n');
            file.close();
        }
        if (seen < expected)
            QThread::yieldCurrentThread();
    }
    const qint64 totalNs = burst.nsecsElapsed();

    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(devNull);

    std::printf("lines: %d\n", lines);
    std::printf("logging thread: %.1f ms, %.0f lines/s, %.2f us/line, slowest call %.2f ms\n",
                callerNs / 1e6, lines / (callerNs / 1e9), callerNs / 1e3 / lines, slowest / 1e6);
    std::printf("calls over 1 ms: %d\n", overMillisecond);
    if (!withFile) {
        std::printf("no log file in this run\n");
        std::fflush(stdout);
        return 0;
    }
    std::printf("in the file: %lld of %lld lines after %.1f ms, %.0f lines/s\n",
                seen, expected, totalNs / 1e6, seen / (totalNs / 1e9));
    std::fflush(stdout);
    return seen == expected ? 0 : 1;
}
