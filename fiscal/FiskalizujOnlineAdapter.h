#pragma once

#include "HttpSocket.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class OnlineFiscalization;

// Lets a program written for an online fiscalization service fiscalize its
// sales here: registered with an HttpServer for a path, it takes that
// service's JSON-RPC requests (its two login methods and its invoice and
// cash deposit extensions) and has the current fiscalizer carry them out.
//
// Callers are admitted from the loopback host or the peers listed in
// `allowedPeers`; a call must come from a listed peer or carry the session
// of a login made with the shared `secret`. Without either configured,
// nothing but the identification step is served.
class FiskalizujOnlineAdapter : public HttpSocket
{
    Q_OBJECT
    Q_PROPERTY(QString secret READ secret WRITE setSecret NOTIFY secretChanged)
    Q_PROPERTY(QStringList allowedPeers READ allowedPeers WRITE setAllowedPeers NOTIFY allowedPeersChanged)
    // Longest time a caller waits for its answer, in milliseconds.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_CLASSINFO("secretProperties", "secret")

public:
    Q_INVOKABLE FiskalizujOnlineAdapter();
    Q_INVOKABLE explicit FiskalizujOnlineAdapter(QObject *parent);
    ~FiskalizujOnlineAdapter() override;

    QString secret() const { return m_secret; }
    void setSecret(const QString &secret);
    QStringList allowedPeers() const { return m_allowedPeers; }
    void setAllowedPeers(const QStringList &peers);
    int timeout() const { return m_timeout; }
    void setTimeout(int msecs);

    void processRequest(QByteArray data, QStringList header) override;

    // Who carries out invoices and deposits; owned. By default this
    // system's documents and the current fiscalizer; null answers every
    // invoice and deposit with a failure.
    void setFiscalization(OnlineFiscalization *fiscalization);

    static const char *const sessionCookieName;
    static const char *const identification;

signals:
    void secretChanged();
    void allowedPeersChanged();
    void timeoutChanged();

public slots:
    void readRequest(QByteArray data, QStringList header);
    void writeResponse(QJsonObject response, QMap<QString, QString> headers);
    QJsonObject fiscalizeInvoice(QJsonObject invoice);
    QJsonObject fiscalizeDeposit(QJsonObject deposit);
    QString qrCodeToByte64(QString text, int qrBits, QString format = QStringLiteral("PNG"));

private:
    // One request being answered: its connection, taken when it arrived.
    struct Exchange {
        QPointer<QTcpSocket> socket;
        bool answered = false;
    };

    void handle(QPointer<QTcpSocket> socket, const QByteArray &data, const QStringList &header);
    bool isListedPeer(const QHostAddress &peer) const;
    bool isPeerAllowed(const QHostAddress &peer) const;
    QString sessionOf(const QStringList &header) const;
    QString newSession();
    bool matchesSecret(const QString &password) const;
    void answer(Exchange *exchange, const QJsonObject &response, const QMap<QString, QString> &headers);
    void refuse(Exchange *exchange, const QString &id, int code, const QString &message);
    QJsonObject execute(const QJsonObject &params, const QString &method);
    QJsonObject invoiceExtension(const QJsonObject &args, QElapsedTimer &elapsed);
    static QJsonObject errorObject(int code, const QString &message);
    QJsonObject unavailable(const QString &reason);

    std::unique_ptr<OnlineFiscalization> m_fiscalization;
    QString m_secret;
    QStringList m_allowedPeers;
    int m_timeout = 60000;
    // Sessions of logins made with the secret, newest last.
    QStringList m_sessions;
};
