#include "CoreMessageHandler.h"

#include "DebugMute.h"
#include "LogOnly.h"
#include "LogSink.h"
#include "TimeSource.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Messages may come from any thread and until the very end of the process
// (a window's model destroyed among the statics after main returned): the
// state below is therefore atomics and plain bytes only, never an object
// with a destructor that could already have run.
std::atomic<CoreMessageHandler *> currentHandler{nullptr};
// Calls of the installed function under way in all threads, and in this
// one: a handler being destroyed waits for the other threads' calls.
std::atomic<int> callsUnderWay{0};
thread_local int callsInThisThread = 0;

// Standard output takes the locale's encoding (UTF-8 on a usual terminal),
// so "č", "š" and "ž" read as they do in the log file. Each line leaves in
// one write, so lines of two threads do not mix.
void printLine(const QString &line)
{
    QByteArray bytes = line.toLocal8Bit();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Every line is formatted on the thread that logs, so its parts are made
// cheap: the date and time of day change once a second and are kept per
// thread as text, and so is the thread's id. Plain bytes, see above.
struct LineCache {
    qint64 second;
    char secondText[32]; // "yyyy-MM-dd HH:mm:ss."
    int secondLength;
    char threadId[24];
    int threadIdLength;
};
thread_local LineCache lineCache = {LLONG_MIN, {}, 0, {}, 0};

void appendTime(QString &line, LineCache &cache)
{
    const qint64 msecs = TimeSource::currentMSecsSinceEpoch();
    qint64 second = msecs / 1000;
    int milli = int(msecs % 1000);
    if (milli < 0) {
        milli += 1000;
        --second;
    }
    if (second != cache.second) {
        const QByteArray text =
            QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")).toLatin1();
        const int length = qMin(text.size(), int(sizeof cache.secondText));
        std::memcpy(cache.secondText, text.constData(), size_t(length));
        cache.secondLength = length;
        cache.second = second;
    }
    line += QLatin1String(cache.secondText, cache.secondLength);
    const QChar digits[3] = {QLatin1Char(char('0' + milli / 100)), QLatin1Char(char('0' + milli / 10 % 10)),
                             QLatin1Char(char('0' + milli % 10))};
    line.append(digits, 3);
}

const QMetaMethod &onMessageSignal()
{
    static const QMetaMethod method = QMetaMethod::fromSignal(&CoreMessageHandler::onMessage);
    return method;
}

} // namespace

void coreMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && DebugMute::isActive())
        return;
    // Counted before the handler is read: a destructor that cleared it
    // after this point waits for this call to end.
    callsUnderWay.fetch_add(1);
    ++callsInThisThread;
    CoreMessageHandler *handler = currentHandler.load();
    if (handler)
        handler->handleMessage(type, context, message);
    --callsInThisThread;
    callsUnderWay.fetch_sub(1);
    if (handler)
        return;
    // The handler is gone: keep the line, drop the signals.
    printLine(CoreMessageHandler::formatLine(type, message));
    if (type == QtFatalMsg)
        std::abort();
}

CoreMessageHandler::CoreMessageHandler(QObject *parent)
    : Object(parent)
{
    currentHandler.store(this);
    qRegisterMetaType<QtMsgType>("QtMsgType");
    qInstallMessageHandler(coreMessageOutput);
}

CoreMessageHandler::~CoreMessageHandler()
{
    // The installed function must never reach a destroyed handler: once it
    // is no longer current, the calls other threads began end before the
    // object goes, also those that began before a newer handler replaced
    // it. This thread's own call, when a receiver of its signal deletes
    // it, emits nothing more (see handleMessage).
    CoreMessageHandler *self = this;
    currentHandler.compare_exchange_strong(self, nullptr);
    while (callsUnderWay.load() > callsInThisThread)
        QThread::yieldCurrentThread();
}

CoreMessageHandler *CoreMessageHandler::instance()
{
    if (CoreMessageHandler *handler = currentHandler.load())
        return handler;
    return new CoreMessageHandler;
}

CoreMessageHandler *CoreMessageHandler::current()
{
    return currentHandler.load();
}

QString CoreMessageHandler::formatLine(QtMsgType type, const QString &text)
{
    LineCache &cache = lineCache;
    QString line;
    line.reserve(text.size() + 64);
    switch (type) {
    case QtDebugMsg: line += QLatin1String("DEBUG\t"); break;
    case QtWarningMsg: line += QLatin1String("WARN \t"); break;
    case QtCriticalMsg: line += QLatin1String("ERROR\t"); break;
    case QtFatalMsg: line += QLatin1String("FATAL\t"); break;
    case QtInfoMsg: line += QLatin1String("INFO \t"); break;
    default: break;
    }
    appendTime(line, cache);
    line += QLatin1Char('\t');
    const QString threadName = QThread::currentThread()->objectName();
    if (!threadName.isEmpty()) {
        line += threadName;
        line += QLatin1Char('\t');
    }
    if (cache.threadIdLength == 0) {
        const QByteArray id = QByteArray::number(quintptr(QThread::currentThreadId()), 16);
        cache.threadIdLength = qMin(id.size(), int(sizeof cache.threadId));
        std::memcpy(cache.threadId, id.constData(), size_t(cache.threadIdLength));
    }
    line += QLatin1String(cache.threadId, cache.threadIdLength);
    line += QLatin1Char('\t');
    const int textStart = line.size();
    line += text;
    // Texts written for Windows carry "\r\n": the log keeps one line end.
    if (text.contains(QLatin1Char('\r'))) {
        QString tail = line.mid(textStart);
        tail.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        line.truncate(textStart);
        line += tail;
    }
    return line;
}

void CoreMessageHandler::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString line = formatLine(type, message);
    printLine(line);
    // Handed to the log files without waiting for them.
    LogSink::postToAll(line);
    // A receiver may delete the handler: nothing is emitted after that.
    const QPointer<CoreMessageHandler> alive(this);
    // The line with its feed is built only for someone who listens.
    if (isSignalConnected(onMessageSignal()))
        emit onMessage(line + QLatin1Char('\n'));
    if (!alive)
        return;
    if (type == QtFatalMsg)
        std::abort();
    // Every line reaches its level's signal: the log page lists what its
    // installation wired to it. The same signals feed the tray, the status
    // bar and the pop-up, which leave out a line meant for the log alone:
    // it is marked before any receiver can see it.
    if (isLogOnly(context.category))
        markLogOnly(message);
    switch (type) {
    case QtDebugMsg: emit onDebug(message); break;
    case QtWarningMsg: emit onWarning(message); break;
    case QtCriticalMsg: emit onCritical(message); break;
    case QtInfoMsg: emit onInfo(message); break;
    default: break;
    }
    if (alive)
        emit messageReceived(type, message);
}
