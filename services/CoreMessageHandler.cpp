#include "CoreMessageHandler.h"

#include "TimeSource.h"

#include <QAtomicPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

QAtomicPointer<CoreMessageHandler> currentHandler;

void printLine(const QString &line)
{
    const QByteArray bytes = line.toLatin1();
    std::fprintf(stdout, "%s\n", bytes.constData());
    std::fflush(stdout);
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
    line += TimeSource::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    line += QLatin1Char('\t');
    const QString threadName = QThread::currentThread()->objectName();
    if (!threadName.isEmpty()) {
        line += threadName;
        line += QLatin1Char('\t');
    }
    line += QString::number(quintptr(QThread::currentThreadId()), 16);
    line += QLatin1Char('\t');
    line += text;
    return line;
}

void CoreMessageHandler::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context)
    const QString line = formatLine(type, message);
    printLine(line);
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
