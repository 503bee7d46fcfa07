#include "CoreMessageHandler.h"

#include "LogSink.h"
#include "TimeSource.h"

#include <QAtomicPointer>
#include <QDateTime>
#include <QMetaMethod>
#include <QThread>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QAtomicPointer<CoreMessageHandler> currentHandler;

// Standard output takes Latin-1; a character outside it becomes "?". The
// bytes go through one buffer per thread, so a line costs no allocation.
void printLine(const QString &line)
{
    thread_local std::string bytes;
    const int n = line.size();
    bytes.resize(size_t(n) + 1);
    const QChar *text = line.constData();
    for (int i = 0; i < n; ++i) {
        const ushort c = text[i].unicode();
        bytes[size_t(i)] = c < 0x100 ? char(c) : '?';
    }
    bytes[size_t(n)] = '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// Every line is formatted on the thread that logs, so its parts are made
// cheap: the date and time of day change once a second and are kept per
// thread as text, and so is the thread's id.
struct LineCache {
    qint64 second = LLONG_MIN;
    QString secondText; // "yyyy-MM-dd HH:mm:ss."
    QString threadId;
};
thread_local LineCache lineCache;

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
        cache.second = second;
        cache.secondText = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
    }
    line += cache.secondText;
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
    if (CoreMessageHandler *handler = currentHandler.loadAcquire()) {
        handler->handleMessage(type, context, message);
        return;
    }
    // The handler is gone: keep the line, drop the signals.
    printLine(CoreMessageHandler::formatLine(type, message));
    if (type == QtFatalMsg)
        std::abort();
}

CoreMessageHandler::CoreMessageHandler(QObject *parent)
    : Object(parent)
{
    currentHandler.storeRelease(this);
    qRegisterMetaType<QtMsgType>("QtMsgType");
    qInstallMessageHandler(coreMessageOutput);
}

CoreMessageHandler::~CoreMessageHandler()
{
    // The installed function must never reach a destroyed handler.
    currentHandler.testAndSetOrdered(this, nullptr);
}

CoreMessageHandler *CoreMessageHandler::instance()
{
    if (CoreMessageHandler *handler = currentHandler.loadAcquire())
        return handler;
    return new CoreMessageHandler;
}

CoreMessageHandler *CoreMessageHandler::current()
{
    return currentHandler.loadAcquire();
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
    if (cache.threadId.isEmpty())
        cache.threadId = QString::number(quintptr(QThread::currentThreadId()), 16);
    line += cache.threadId;
    line += QLatin1Char('\t');
    line += text;
    return line;
}

void CoreMessageHandler::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context)
    const QString line = formatLine(type, message);
    printLine(line);
    // Handed to the log files without waiting for them.
    LogSink::postToAll(line);
    // The line with its feed is built only for someone who listens.
    if (isSignalConnected(onMessageSignal()))
        emit onMessage(line + QLatin1Char('\n'));
    switch (type) {
    case QtDebugMsg: emit onDebug(message); break;
    case QtWarningMsg: emit onWarning(message); break;
    case QtCriticalMsg: emit onCritical(message); break;
    case QtInfoMsg: emit onInfo(message); break;
    case QtFatalMsg: std::abort();
    default: break;
    }
    emit messageReceived(type, message);
}
