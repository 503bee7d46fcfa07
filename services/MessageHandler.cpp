#include "MessageHandler.h"

#include "LogSink.h"
#include "TimeSource.h"

#include <QDir>

MessageHandler::MessageHandler(QObject *parent)
    : CoreMessageHandler(parent)
{
    enableLog();
}

MessageHandler::~MessageHandler()
{
    for (LogSink *sink : qAsConst(m_sinks)) {
        if (LogSink::remove(sink))
            delete sink;
    }
}

void MessageHandler::enableLog()
{
    // Each call starts a file of its own; every line goes to every file.
    const QString name = TimeSource::now().toString(QStringLiteral("yyyy.MM.dd.HH-mm-ss")) + QStringLiteral(".log");
    auto *sink = new LogSink(QDir::currentPath() + QStringLiteral("/log/") + name);
    m_sinks.append(sink);
    LogSink::add(sink);
}
