#pragma once

#include "Object.h"

#include <QtGlobal>

// The one handler installed in Qt's logging: every message becomes one log
// line on standard output and in the signals. The last constructed handler
// is the current one.
class CoreMessageHandler : public Object
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CoreMessageHandler(QObject *parent = nullptr);
    ~CoreMessageHandler() override;

    // The current handler; creates one when there is none.
    static CoreMessageHandler *instance();
    // The current handler or null; never creates one.
    static CoreMessageHandler *current();

    void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // The log line (without line feed) for a message raised now in the
    // calling thread.
    static QString formatLine(QtMsgType type, const QString &text);

signals:
    void onMessage(QString message);
    // One per level, with the text alone; the text of a log-only line
    // (LogOnly.h) is marked as such.
    void onInfo(QString message);
    void onDebug(QString message);
    void onWarning(QString message);
    void onCritical(QString message);
    void messageReceived(QtMsgType type, QString message);
};

void coreMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);

Q_DECLARE_METATYPE(QtMsgType)
