#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class MimeMessage;
class QTcpSocket;

// Delivers one message to a mail server over SMTP: plain TCP, TLS from the
// first byte, or TCP upgraded with STARTTLS. Every operation blocks the
// calling thread until its exchange is over, has failed or has timed out;
// failures give false, `smtpError` and a text in `getLastError`. A client
// serves one connection and is used from the thread that made it.
//
// Safe forms kept here: the server's certificate is verified by the TLS
// layer; credentials go over an unencrypted link only when that is allowed
// explicitly; the message text is dot-stuffed and its line ends made CR LF,
// so no line of it can end the data early; line breaks and angle brackets
// in addresses, display names and the subject are refused before anything
// is sent.
class SmtpClient : public QObject
{
    Q_OBJECT

public:
    enum ConnectionType {
        TcpConnection = 0,
        SslConnection = 1,
        StartTlsConnection = 2
    };

    enum AuthMethod {
        AuthPlain = 0,
        AuthLogin = 1
    };

    enum SmtpError {
        ConnectionError = 0,
        ResponseTimeoutError = 1,
        SendTimeoutError = 2,
        AuthenticationError = 3,
        TransientReplyError = 4,
        PermanentReplyError = 5,
        // The message itself was refused before sending (a header injection).
        InvalidMessageError = 6
    };
    Q_ENUM(SmtpError)

    SmtpClient(const QString &host = QStringLiteral("localhost"), int port = 25, ConnectionType connectionType = TcpConnection);
    ~SmtpClient() override;

    // Settings
    void setHost(const QString &host) { m_host = host; }
    const QString &getHost() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int getPort() const { return m_port; }
    // Replaces the socket; only while no connection is open.
    void setConnectionType(ConnectionType type);
    ConnectionType getConnectionType() const { return m_connectionType; }
    void setName(const QString &name) { m_name = name; }
    const QString &getName() const { return m_name; }
    void setUser(const QString &user) { m_user = user; }
    const QString &getUser() const { return m_user; }
    void setPassword(const QString &password) { m_password = password; }
    const QString &getPassword() const { return m_password; }
    void setAuthMethod(AuthMethod method) { m_authMethod = method; }
    AuthMethod getAuthMethod() const { return m_authMethod; }
    // Credentials over a link that is not encrypted are refused unless
    // this is set (a relay on the same machine).
    void setAllowPlainAuth(bool allow) { m_allowPlainAuth = allow; }
    bool getAllowPlainAuth() const { return m_allowPlainAuth; }
    void setConnectionTimeout(int msec) { m_connectionTimeout = msec; }
    int getConnectionTimeout() const { return m_connectionTimeout; }
    void setResponseTimeout(int msec) { m_responseTimeout = msec; }
    int getResponseTimeout() const { return m_responseTimeout; }
    void setSendMessageTimeout(int msec) { m_sendMessageTimeout = msec; }
    int getSendMessageTimeout() const { return m_sendMessageTimeout; }

    // The latest reply line (with its line end) and its code (0 before any).
    const QString &getResponseText() const { return m_responseText; }
    int getResponseCode() const { return m_responseCode; }
    // Why the latest operation failed.
    const QString &getLastError() const { return m_lastError; }
    QTcpSocket *getSocket() { return m_socket; }

    // The exchange
    bool connectToHost();
    bool login();
    bool login(const QString &user, const QString &password, AuthMethod method = AuthPlain);
    bool sendMail(MimeMessage &message);
    // Says QUIT and returns without waiting for the answer.
    void quit();

    // One complete reply (continuation lines included); false on time-out.
    bool waitForResponse();
    // One command line; false when it could not be written in time.
    bool sendMessage(const QString &text);

    // Upper bound of one reply line: a server that sends more is cut off.
    static constexpr int maxReplyLine = 4096;

signals:
    void smtpError(SmtpClient::SmtpError e);

protected slots:
    void socketStateChanged(QAbstractSocket::SocketState state);
    void socketError(QAbstractSocket::SocketError error);
    void socketReadyRead();

private:
    bool writeBytes(const QByteArray &bytes);
    bool command(const QString &text, int expectedCode);
    void fail(SmtpError error, const QString &text);
    bool isEncrypted() const;
    QString checkMessage(MimeMessage &message) const;
    static QByteArray dataPhase(const QString &text);

    QTcpSocket *m_socket = nullptr;
    QString m_host;
    int m_port;
    ConnectionType m_connectionType;
    QString m_name = QStringLiteral("localhost");
    QString m_user;
    QString m_password;
    AuthMethod m_authMethod = AuthPlain;
    bool m_allowPlainAuth = false;
    int m_connectionTimeout = 5000;
    int m_responseTimeout = 5000;
    int m_sendMessageTimeout = 60000;
    QString m_responseText;
    int m_responseCode = 0;
    QString m_lastError;
};
