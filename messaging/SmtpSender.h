#pragma once

#include "Object.h"
#include "SmtpClient.h"

#include <QList>
#include <QString>

class EmailAddress;
class QThread;

// Sends plain-text e-mail through an SMTP server configured once as
// properties. It lives in a thread of its own ("SMTP"): requests invoked
// from other threads queue there and are sent one at a time, each over a
// connection of its own, so a slow mail server holds up nobody. Outcomes go
// to the log only.
//
// The password is never readable: the property shows "***" once one is set.
class SmtpSender : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(QString cc READ cc WRITE setCc NOTIFY ccChanged)
    Q_PROPERTY(QString bcc READ bcc WRITE setBcc NOTIFY bccChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString connectionType READ connectionType WRITE setConnectionType NOTIFY connectionTypeChanged)
    // Lets credentials go over plain TCP (a relay on the same machine).
    Q_PROPERTY(bool allowPlainAuth READ allowPlainAuth WRITE setAllowPlainAuth NOTIFY allowPlainAuthChanged)

public:
    Q_INVOKABLE SmtpSender();
    Q_INVOKABLE explicit SmtpSender(QObject *parent);
    ~SmtpSender() override;

    QString from() const;
    QString to() const { return joined(m_to); }
    QString cc() const { return joined(m_cc); }
    QString bcc() const { return joined(m_bcc); }
    QString subject() const { return m_subject.isEmpty() ? objectName() : m_subject; }
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString password() const { return m_password.isEmpty() ? QString() : QStringLiteral("***"); }
    QString username() const { return m_username.isEmpty() ? from() : m_username; }
    QString connectionType() const { return m_connectionTypeText; }
    bool allowPlainAuth() const { return m_allowPlainAuth; }
    SmtpClient::ConnectionType connectionTypeInUse() const { return m_connectionType; }

signals:
    void fromChanged(QString from);
    void toChanged(QString to);
    void ccChanged(QString cc);
    void bccChanged(QString bcc);
    void subjectChanged(QString subject);
    void hostChanged(QString host);
    void portChanged(int port);
    void passwordChanged(QString password);
    void usernameChanged(QString username);
    void connectionTypeChanged(QString connectionType);
    void allowPlainAuthChanged(bool allowPlainAuth);

public slots:
    void sendMail(QString subject, QString text);
    void sendMail(QString text);
    void setFrom(QString from);
    void setTo(QString to);
    void setCc(QString cc);
    void setBcc(QString bcc);
    void setSubject(QString subject);
    void setHost(QString host);
    void setPort(int port);
    void setPassword(QString password);
    void setUsername(QString username);
    void setConnectionType(QString connectionType);
    void setAllowPlainAuth(bool allow);

private:
    void start();
    static QString joined(const QList<EmailAddress *> &list);
    // Replaces a list from a comma-separated text; true when it changed.
    static bool replaceList(QList<EmailAddress *> &list, const QString &text);

    EmailAddress *m_from = nullptr;
    QList<EmailAddress *> m_to;
    QList<EmailAddress *> m_cc;
    QList<EmailAddress *> m_bcc;
    QString m_subject;
    QString m_host;
    int m_port = 25;
    QString m_password;
    QString m_username;
    QString m_connectionTypeText;
    SmtpClient::ConnectionType m_connectionType = SmtpClient::TcpConnection;
    bool m_allowPlainAuth = false;
    QThread *m_thread = nullptr;
};
