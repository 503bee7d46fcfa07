#pragma once

#include "SMSGateway.h"

#include <QByteArray>
#include <QString>

class QNetworkReply;
class WebReader;

// Sends each SMS through a mobile operator's customer web portal as a
// customer would in a browser: log in with the account's number and
// password, open the SMS page the login leads to, submit its send form.
// Each send is a fresh login in a reader of its own; nothing of the portal
// session outlives the call.
//
// Nothing about the account is built in: the portal address, the access
// token of the login page, the login and the default number are settings,
// empty until configured. The password is never readable: `login` reads
// back as the number, ":" and "***".
class TMobileSMS : public SMSGateway
{
    Q_OBJECT
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY loginChanged)
    // Scheme, server and port of the portal, with no path and no closing "/".
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    // The access token in the login page's address ("/my/<token>").
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    // Milliseconds without progress after which a portal request is given up.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)

public:
    Q_INVOKABLE explicit TMobileSMS(QObject *parent = nullptr);

    QString login() const;
    QString host() const { return m_host; }
    QString token() const { return m_token.isEmpty() ? QString() : QStringLiteral("***"); }
    int timeout() const { return m_timeout; }

    // The number as the portal wants it: the country prefix of this network
    // removed, and the leading 0 of its own 067 numbers too.
    static QString normalizedNumber(const QString &number);

    static constexpr int defaultTimeout = 30000;

signals:
    void loginChanged(QString login);
    void hostChanged(QString host);
    void tokenChanged(QString token);
    void timeoutChanged(int timeout);

public slots:
    bool sendMessage(QString number, QString sms) override;
    void setLogin(QString login);
    void setHost(QString host);
    void setToken(QString token);
    void setTimeout(int timeout);

private:
    bool fail(const QString &text, const QByteArray &body);
    static QByteArray readAndRelease(QNetworkReply *reply);

    QString m_login;
    QString m_user;
    QString m_password;
    QString m_host;
    QString m_token;
    int m_timeout = defaultTimeout;
};
