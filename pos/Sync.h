#pragma once

#include "Port.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <functional>

// The HTTP JSON transport to the central server: one request object posted
// with an authorisation header (SyncExchange), the reply waited for in a
// local event loop (so the calling thread's events go on) or taken from its
// answer, as one JSON object.
// Failures are left in lastError. As a Port, bytes written to it are posted
// and the reply comes back as received bytes.
//
// One process-wide instance, shared by the GUI thread and the pool jobs of
// the synchronisation; its settings are guarded so either may change them.
class Sync : public Port
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString remoteId READ remoteId WRITE setRemoteId NOTIFY remoteIdChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(qint64 maxReplySize READ maxReplySize WRITE setMaxReplySize NOTIFY maxReplySizeChanged)

public:
    ~Sync() override;

    static Sync *instance();
    // The program is ending: an exchange under way in a pool thread is given
    // up at once, so the pool can be waited for while the application still
    // runs the threads' timers (once it is destroyed they no longer fire).
    static void abandonExchanges();
    // Whether the program is ending: work that goes on over many exchanges
    // (a push in batches) stops before it starts the next one.
    static bool isAbandoned();

    QString url() const;
    QString remoteId() const;
    QString token() const;
    // Milliseconds an exchange may take before it is given up; a till never
    // waits on the server for longer.
    int timeout() const;
    // Bytes a reply may have: a larger one is dropped as it arrives, not
    // held in memory and parsed. A full download of a big catalogue with
    // its pictures stays well below the default.
    qint64 maxReplySize() const;

    QJsonObject jsonObjectInit();
    // The exchange awaited in a local loop of the calling thread.
    QJsonObject request(const QJsonObject &request);
    QByteArray post(const QByteArray &body);
    // The same without waiting: `done` runs with what the awaited ones
    // return, on the calling thread, once the server answered or the
    // exchange was given up (context gone: the exchange is given up, and
    // `done` does not run). For a sale's fiscalization, which goes on from
    // the server's answer whatever box is open meanwhile.
    void request(const QJsonObject &request, QObject *context, const std::function<void(QJsonObject)> &done);
    void post(const QByteArray &body, QObject *context, const std::function<void(QByteArray)> &done);

    // The value of the Authorization header for the next request.
    QByteArray authorization();

    static constexpr int defaultTimeout = 30000;
    static constexpr qint64 defaultMaxReplySize = 64LL * 1024 * 1024;

signals:
    void urlChanged(QString url);
    void remoteIdChanged(QString id);
    void tokenChanged(QString token);
    void timeoutChanged(int timeout);
    void maxReplySizeChanged(qint64 maxReplySize);

public slots:
    void setUrl(QString url);
    void setRemoteId(QString id);
    void setToken(QString token);
    void setTimeout(int timeout);
    void setMaxReplySize(qint64 maxReplySize);
    void login(QString user, QString pass);
    void selectDevice();
    qint64 write(const QByteArray &data) override;
    void read(const QByteArray &data) override;
    void open() override;
    void close() override;

protected:
    explicit Sync(QObject *parent = nullptr);

private:
    // A reply as one JSON object (empty when it is none, the reason in
    // lastError); a refusal's text in lastError.
    QJsonObject replyObject(const QByteArray &reply);

    mutable QMutex m_mutex;
    QString m_url;
    QString m_remoteId;
    QString m_token;
    int m_timeout = defaultTimeout;
    qint64 m_maxReplySize = defaultMaxReplySize;
};
