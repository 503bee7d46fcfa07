#pragma once

#include "LogFileWriter.h"

#include <QDateTime>

class QThread;

// Records the traffic of one port into "log/<time>(<port name>).log": each
// burst of one direction is one line with date, time and arrow. Works in a
// thread of its own once attached.
class PortLogger : public LogFileWriter
{
    Q_OBJECT
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(int format READ format WRITE setFormat NOTIFY formatChanged)

public:
    Q_INVOKABLE explicit PortLogger(QObject *parent = nullptr);

    QString port() const { return m_port; }
    int timeout() const { return m_timeout; }
    int format() const { return m_format; }

signals:
    void portChanged(QString port);
    void timeoutChanged(int timeout);
    void formatChanged(int format);

public slots:
    void setPort(QString port);
    void setTimeout(int timeout);
    void setFormat(int format);
    void received(QByteArray pkt);
    void sent(QByteArray pkt);

private:
    void logChunk(const QByteArray &pkt, bool received);

    QDateTime m_receivedTime;
    QDateTime m_sentTime;
    QDateTime m_previousReceived;
    QDateTime m_previousSent;
    bool m_lastWasSent = false;
    QString m_port;
    int m_format = 1;
    int m_timeout = 50;
    QThread *m_thread = nullptr;
};
