#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QStringList>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// The program's HTTP(S) client. One access manager, one request object
// reused by every call, and a cookie text per host: a reply's "Set-Cookie"
// replaces its host's text, which every later request to that host sends
// back as "Cookie". Redirects (3xx with "Location") are followed here with
// a GET. Asynchronous calls answer
// through `replyFinished`; the synchronous ones wait in a nested event loop
// for the next `replyFinished` of this reader.
class WebReader : public QObject
{
    Q_OBJECT
    // Milliseconds without any progress after which a request is given up
    // (it then finishes with an error); 0 waits for ever.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    // Comma-separated host names whose certificate errors are ignored (a
    // device with a self-made certificate); any other host that does not
    // verify fails the request.
    Q_PROPERTY(QString insecureHosts READ insecureHosts WRITE setInsecureHosts NOTIFY insecureHostsChanged)

public:
    Q_INVOKABLE explicit WebReader(QObject *parent = nullptr);

    int timeout() const { return m_timeout; }
    void setTimeout(int timeout);
    QString insecureHosts() const { return m_insecureHosts.join(QLatin1Char(',')); }
    void setInsecureHosts(const QString &hosts);
    // The cookie text the reader holds for a host (empty when none).
    QByteArray cookie(const QString &host) const { return m_cookies.value(host.toLower()); }

    static constexpr int defaultTimeout = 60000;
    // A reply that would lead further is delivered as it is.
    static constexpr int maxRedirects = 10;
    // How much of a request body the log shows.
    static constexpr int maxLoggedBody = 4096;

signals:
    // A final (not redirecting) reply; the receiver owns it.
    void replyFinished(QNetworkReply *reply);
    // Page data and its address; emitted by readers that parse pages.
    void received(QByteArray data, QString url);
    void timeoutChanged(int timeout);
    void insecureHostsChanged(QString insecureHosts);

public slots:
    void checkSslErrors(QNetworkReply *reply, QList<QSslError> errors);
    void processReply(QNetworkReply *reply);
    void get(QString url);
    void post(QString url, QByteArray data);
    void loadCookie();
    QNetworkReply *postSync(QString url, QByteArray data);
    QNetworkReply *getSync(QString url);
    QByteArray getSyncData(QString url);
    void upload(QString adr, QString filename);
    void testUpload();
    bool download(QString url, QString filename);

private:
    void send(const QString &url);
    void setUrl(const QString &url);
    void waitForReply();

    // The file the latest upload streams, closed once that upload's reply is in.
    QPointer<QFile> m_uploadFile;
    QPointer<QNetworkReply> m_uploadReply;
    QHash<QString, QByteArray> m_cookies;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_lastReply;
    QNetworkRequest m_request;
    int m_timeout = defaultTimeout;
    QStringList m_insecureHosts;
    int m_redirects = 0;
};
