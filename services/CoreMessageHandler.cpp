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

// Standard output takes the locale's encoding (UTF-8 on a usual terminal),
// so "č", "š" and "ž" read as they do in the log file. The bytes go through
// one buffer per thread and leave in one write, so lines of two threads do
// not mix.
void printLine(const QString &line)
{
    thread_local std::string bytes;
    const QByteArray encoded = line.toLocal8Bit();
    bytes.assign(encoded.constData(), size_t(encoded.size()));
    bytes.push_back('\n');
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
