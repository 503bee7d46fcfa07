/*
 * Gives a replayed device a Qt face: bytes enter through the write() slot, and `received` is the
 * signal for bytes coming back. The front of m_lines is the record on show, so nextLine() and
 * pendingRecords() both follow whatever that list holds. The writable properties pair a stored
 * value with a change signal, so a form can track them.
 */
#pragma once

#include "Object.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

// Only a pointer to the timer is held here, so code that calls it must include the timer's header
// itself.
class QTimer;

// Stands in for the device behind a port: replays a recorded traffic log,
// answering each write that equals the next recorded request with the
// responses that followed it.
class DeviceImitator : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString logFile READ logFile WRITE setLogFile NOTIFY logFileChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString lastLine READ lastLine WRITE setLastLine NOTIFY lastLineChanged)
    Q_PROPERTY(QString nextLine READ nextLine NOTIFY nextLineChanged)
    Q_PROPERTY(bool delayResponse READ delayResponse WRITE setDelayResponse NOTIFY delayResponseChanged)

public:
    Q_INVOKABLE explicit DeviceImitator(QObject *parent = nullptr);
    ~DeviceImitator() override;

    QString logFile() const { return m_logFile; }
    QString port() const { return m_port; }
    QString lastLine() const { return m_lastLine; }
    // first() must not be called on an empty list, so an empty log reads as a null string.
    QString nextLine() const { return m_lines.isEmpty() ? QString() : m_lines.first(); }
    bool delayResponse() const { return m_delayResponse; }
    // Counts the line nextLine() shows as well: with three lines left it returns 3.
    int pendingRecords() const { return m_lines.size(); }

signals:
    void received(QByteArray data);
    void logFileChanged(QString logFile);
    void portChanged(QString port);
    void lastLineChanged(QString lastLine);
    void nextLineChanged(QString nextLine);
    void delayResponseChanged(bool delayResponse);

public slots:
    void write(QByteArray data);
    void setLogFile(QString logFile);
    void setPort(QString port);
    void processQueue();
    void setLastLine(QString lastLine);
    void setDelayResponse(bool delayResponse);
    void repeatLastResponse();

private:
    struct Response {
        QDateTime due;
        QByteArray bytes;
    };
    void takeFirst();

    QString m_logFile;
    QString m_port;
    QStringList m_lines;
    QList<QDateTime> m_times;
    QList<QByteArray> m_bytes;
    QList<bool> m_requests;
    QByteArray m_lastResponse;
    QList<Response> m_queue;
    QTimer *m_timer = nullptr;
    QString m_lastLine;
    bool m_delayResponse = false;
};
