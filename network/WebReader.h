#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// The program's HTTP(S) client. One access manager, one request object
// reused by every call and one cookie text that each reply's "Set-Cookie"
// replaces and every later request sends back as "Cookie". Redirects
// ("Location") are followed here with a GET. Asynchronous calls answer
// through `replyFinished`; the synchronous ones wait in a nested event loop
// for the next `replyFinished` of this reader.
class WebReader : public QObject
{
    Q_OBJECT
    // Milliseconds without any progress after which a request is given up
    // (it then finishes with an error); 0 waits for ever.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    // Off: a server whose certificate does not verify fails the request.
    Q_PROPERTY(bool ignoreSslErrors READ ignoreSslErrors WRITE setIgnoreSslErrors NOTIFY ignoreSslErrorsChanged)

public:
    Q_INVOKABLE explicit WebReader(QObject *parent = nullptr);

    int timeout() const { return m_timeout; }
    void setTimeout(int timeout);
    bool ignoreSslErrors() const { return m_ignoreSslErrors; }
    void setIgnoreSslErrors(bool ignore);

    static constexpr int defaultTimeout = 60000;
    // A reply that would lead further is delivered as it is.
    static constexpr int maxRedirects = 10;

signals:
    // A final (not redirecting) reply; the receiver owns it.
    void replyFinished(QNetworkReply *reply);
    // Page data and its address; emitted by readers that parse pages.
    void received(QByteArray data, QString url);
    void timeoutChanged(int timeout);
    void ignoreSslErrorsChanged(bool ignoreSslErrors);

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
    QByteArray m_cookie;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_lastReply;
    QNetworkRequest m_request;
    int m_timeout = defaultTimeout;
    bool m_ignoreSslErrors = false;
    int m_redirects = 0;
};
