#include "MessageHandler.h"

#include "LogFileWriter.h"
#include "TimeSource.h"

#include <QDir>
#include <QThread>

MessageHandler::MessageHandler(QObject *parent)
    : CoreMessageHandler(parent)
{
    enableLog();
}

void MessageHandler::enableLog()
{
    // Lines reach the writer as queued calls, so the thread that logs never
    // waits for the file.
    auto *thread = new QThread;
    auto *writer = new LogFileWriter;
    const QString name = TimeSource::now().toString(QStringLiteral("yyyy.MM.dd.HH-mm-ss")) + QStringLiteral(".log");
    writer->setLogFile(QDir::currentPath() + QStringLiteral("/log/") + name);
    writer->moveToThread(thread);
    connect(CoreMessageHandler::instance(), &CoreMessageHandler::onMessage, writer, &LogFileWriter::write);
    thread->start(QThread::InheritPriority);
}
