#pragma once

#include "CoreMessageHandler.h"

#include <QList>

class LogSink;

// The message handler that also writes every line to a per-run log file
// under "log/" of the working directory, through a writer in its own thread.
class MessageHandler : public CoreMessageHandler
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit MessageHandler(QObject *parent = nullptr);
    // Its log files are written out and closed.
    ~MessageHandler() override;

public slots:
    void enableLog();

private:
    QList<LogSink *> m_sinks;
};
