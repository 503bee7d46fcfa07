#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class Object;
class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// One HTTP exchange with the sales data controller: the request path is
// appended to the controller's base address as text, the answer is waited
// for in a local event loop (other events go on meanwhile), or taken from
// the controller's answer by a function, for at most the time-out, and an
// answer larger than any the controller gives is dropped.
class SdcExchange
{
public:
    struct Reply {
        // False when no HTTP answer arrived, or Qt marked the reply failed
        // (which includes an HTTP error status).
        bool ok = false;
        bool answered = false;  // an HTTP answer arrived at all
        int status = 0;
        QString errorText;
        QByteArray body;
    };

    static constexpr int defaultTimeout = 30000;
    static constexpr qint64 maxReplySize = 4 * 1024 * 1024;

    // `owner` names the log lines: the component that talks to the controller.
    explicit SdcExchange(Object *owner);
    ~SdcExchange();

    int timeout() const { return m_timeout; }
    void setTimeout(int msecs) { m_timeout = msecs; }

    Reply get(const QString &baseUrl, const QString &path);
    // `language` goes as "Accept-Language".
    Reply post(const QString &baseUrl, const QString &path, const QByteArray &body,
               const QString &language);
    // The same without waiting: `done` takes the reply on the caller's
    // thread (context gone: the request is given up and `done` not run).
    void get(const QString &baseUrl, const QString &path, QObject *context, const std::function<void(Reply)> &done);
    void post(const QString &baseUrl, const QString &path, const QByteArray &body, const QString &language,
              QObject *context, const std::function<void(Reply)> &done);

private:
    Reply send(bool post, const QString &url, const QByteArray &body, const QString &language);
    void send(bool post, const QString &url, const QByteArray &body, const QString &language, QObject *context,
              const std::function<void(Reply)> &done);
    Reply replyOf(QNetworkReply *reply, bool tooLarge) const;

    Object *m_owner;
    QNetworkAccessManager *m_manager;
    int m_timeout = defaultTimeout;
};
