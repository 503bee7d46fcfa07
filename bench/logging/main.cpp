// What a log call costs the thread that raises it while the file writer
// works: 100 000 debug lines through the message handler with the log file
// on. Printed beside the floor from the same run, formatting one line into
// a buffer (the text and the log line, no output), and checked against the
// file: every line must be in it.
//
//   bench_logging [lines] [core]   "core": the same burst without a log file
#include "CoreMessageHandler.h"
#include "LogSink.h"
#include "MessageHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

struct Figures {
    double median = 0;
    double p99 = 0;
    double slowest = 0;
};

// Per-call times in microseconds.
Figures figuresOf(std::vector<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    Figures f;
    f.median = nanos[nanos.size() / 2] / 1e3;
    f.p99 = nanos[nanos.size() * 99 / 100] / 1e3;
    f.slowest = nanos.back() / 1e3;
    return f;
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

} // namespace

int main(int argc, char *argv[])
{
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const bool withFile = !(argc > 2 && QByteArray(argv[2]) == "core");
    const QByteArray loadBefore = loadAverage();

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    // Standard output carries every line too; keep it off the terminal.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);

    // The floor: the same text and log line built into a buffer, nothing
    // handed on.
    std::vector<qint64> floorNanos(size_t(lines > 0 ? lines : 1));
    QElapsedTimer clock;
    clock.start();
    qint64 sink = 0;
    for (int i = 0; i < lines; ++i) {
        const qint64 before = clock.nsecsElapsed();
        const QString line = CoreMessageHandler::formatLine(
            QtDebugMsg, QString::asprintf("benchmark line %d of the burst", i));
        floorNanos[size_t(i)] = clock.nsecsElapsed() - before;
        sink += line.size();
    }

    CoreMessageHandler *handler = withFile ? new MessageHandler : new CoreMessageHandler;
    qDebug("start");

    std::vector<qint64> callNanos(size_t(lines > 0 ? lines : 1));
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < lines; ++i) {
        const qint64 before = burst.nsecsElapsed();
        qDebug("benchmark line %d of the burst", i);
        callNanos[size_t(i)] = burst.nsecsElapsed() - before;
    }
    const qint64 callerNs = burst.nsecsElapsed();

    // Wait for the writer thread; then count the lines that reached the file.
    LogSink::flushAll(600000);
    const qint64 totalNs = burst.nsecsElapsed();
    qint64 seen = 0;
    qint64 burstLines = 0;
    const QStringList files = QDir(QStringLiteral("log")).entryList(QDir::Files);
    QFile file(files.isEmpty() ? QString() : QStringLiteral("log/") + files.first());
    if (withFile && file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            ++seen;
            if (line.contains("\tbenchmark line "))
                ++burstLines;
        }
    }
    const qint64 expected = lines + 1;

    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(devNull);

    const Figures call = figuresOf(callNanos);
    const Figures floor = figuresOf(floorNanos);
    std::printf("lines: %d (formatted floor: %lld characters)\n", lines, sink);
    std::printf("load average before: %s, after: %s\n", loadBefore.constData(), loadAverage().constData());
    std::printf("per call on the caller, us:  median %.2f  p99 %.2f  slowest %.1f  (target: median <= 3, slowest <= 1000)\n",
                call.median, call.p99, call.slowest);
    std::printf("floor, one line formatted, us: median %.2f  p99 %.2f  slowest %.1f\n",
                floor.median, floor.p99, floor.slowest);
    // On a busy machine the system puts any thread aside now and then; the
    // floor's count says how often that alone makes a call slow.
    auto overMillisecond = [](const std::vector<qint64> &nanos) {
        return qint64(std::count_if(nanos.begin(), nanos.end(), [](qint64 n) { return n > 1000000; }));
    };
    std::printf("calls over 1 ms: %lld (floor: %lld)\n", overMillisecond(callNanos), overMillisecond(floorNanos));
    std::printf("caller total: %.1f ms, %.0f lines/s\n", callerNs / 1e6, lines / (callerNs / 1e9));
    LogSink::stopAll();
    delete handler;
    if (!withFile) {
        std::printf("no log file in this run\n");
        return 0;
    }
    std::printf("in the file: %lld of %lld lines (%lld of the burst) after %.1f ms, %.0f lines/s\n", seen, expected,
                burstLines, totalNs / 1e6, seen / (totalNs / 1e9));
    return seen == expected && burstLines == lines ? 0 : 1;
}
