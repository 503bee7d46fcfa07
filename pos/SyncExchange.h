#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class Job;
class QNetworkAccessManager;
class QNetworkReply;
class Sync;

// One request posted to the central server and its reply, for Sync (its
// address, authorisation, time-out and reply limit): the reply is given up
// when it grows beyond the limit, when it takes longer than the time-out
// and when the program ends. finished() tells its end once, on the thread
// that started it; the reply's body is then result(), empty on a failure
// whose reason is the transport's lastError.
class SyncExchange : public QObject
{
    Q_OBJECT

public:
    SyncExchange(Sync *sync, const QByteArray &body, QObject *parent = nullptr);
    ~SyncExchange() override;

    void start();
    bool isFinished() const { return m_finished; }
    QByteArray result() const { return m_result; }

signals:
    void finished();

private:
    void end();

    Sync *m_sync;
    QByteArray m_body;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    Job *m_job = nullptr;
    QTimer m_deadline;
    // Looks whether the program is ending.
    QTimer m_closing;
    qint64 m_limit = 0;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_finished = false;
    QByteArray m_result;
};
