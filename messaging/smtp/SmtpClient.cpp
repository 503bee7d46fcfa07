/*
 * Runs a blocking SMTP exchange in lockstep: a line goes out through writeBytes, then
 * waitForResponse collects the reply into m_responseCode and m_responseText, and the caller
 * compares the code with the one it expects. connectToHost has to succeed first, login follows
 * where the server wants it, then comes sendMail, and quit ends the exchange. All of these share
 * one socket and the latest reply. Failures go through fail, which stores the text and emits the
 * signal; an unexpected reply code in sendMail stores the text alone.
 */
#include "SmtpClient.h"

#include "EmailAddress.h"
#include "MimeMessage.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>

SmtpClient::SmtpClient(const QString &host, int port, ConnectionType connectionType)
    : m_host(host)
    , m_port(port)
    , m_connectionType(connectionType)
{
    // Creates the socket, so it has to run before the connects below.
    setConnectionType(connectionType);
    connect(m_socket, &QAbstractSocket::stateChanged, this, &SmtpClient::socketStateChanged);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &SmtpClient::socketError);
    connect(m_socket, &QIODevice::readyRead, this, &SmtpClient::socketReadyRead);
}

SmtpClient::~SmtpClient()
{
    // Deleted here, while this object's members still exist, rather than later by the QObject
    // parent; a deleted child leaves its parent's list, so it is not deleted twice.
    delete m_socket;
}

void SmtpClient::setConnectionType(ConnectionType type)
{
    m_connectionType = type;
    // On the constructor's call the member is still null and the delete does nothing. A type
    // outside the enum leaves it null, which connecting, writing and reading each check for.
    delete m_socket;
    m_socket = nullptr;
    switch (type) {
    case TcpConnection: m_socket = new QTcpSocket(this); break;
    case SslConnection:
    // STARTTLS begins in plain text, but needs a QSslSocket from the start because the same
    // connection is later switched to TLS.
    case StartTlsConnection: m_socket = new QSslSocket(this); break;
    }
}

void SmtpClient::fail(SmtpError error, const QString &text)
{
    m_lastError = text;
    emit smtpError(error);
}

bool SmtpClient::isEncrypted() const
{
    // The cast gives null for a plain QTcpSocket and for no socket, so both count as unencrypted,
    // as does a STARTTLS connection before its handshake.
    auto *ssl = qobject_cast<QSslSocket *>(m_socket);
    return ssl && ssl->isEncrypted();
}

bool SmtpClient::connectToHost()
{
    if (!m_socket) {
        fail(ConnectionError, QStringLiteral("No socket for this connection type"));
        return false;
    }
    m_lastError.clear();
    auto *ssl = qobject_cast<QSslSocket *>(m_socket);
    if (m_connectionType == SslConnection && ssl)
        ssl->connectToHostEncrypted(m_host, static_cast<quint16>(m_port));
    else
        m_socket->connectToHost(m_host, static_cast<quint16>(m_port));

    if (!m_socket->waitForConnected(m_connectionTimeout)) {
        fail(ConnectionError, m_socket->errorString());
        return false;
    }
    if (m_connectionType == SslConnection && ssl && !ssl->waitForEncrypted(m_connectionTimeout)) {
        qDebug() << "SMTP TLS:" << ssl->errorString();
        fail(ConnectionError, ssl->errorString());
        return false;
    }

    // The server speaks first. Its greeting has to be consumed here, or it would be taken for the
    // answer to EHLO.
    if (!waitForResponse())
        return false;
    if (m_responseCode != 220) {
        fail(TransientReplyError, m_responseText.trimmed());
        return false;
    }
    if (!command(QStringLiteral("EHLO ") + m_name, 250))
        return false;
    if (m_connectionType != StartTlsConnection)
        return true;

    if (!command(QStringLiteral("STARTTLS"), 220))
        return false;
    // `ssl` is not null here: setConnectionType creates a QSslSocket for this connection type. The
    // handshake may start only after the server's 220, as until then it still expects plain SMTP.
    ssl->startClientEncryption();
    if (!ssl->waitForEncrypted(m_connectionTimeout)) {
        qDebug() << "SMTP TLS:" << ssl->errorString();
        fail(ConnectionError, ssl->errorString());
        return false;
    }
    // After the TLS handshake SMTP starts afresh and the server forgets the first EHLO, so it is
    // sent again.
    return command(QStringLiteral("EHLO ") + m_name, 250);
}

// Sends one command and reads its reply; an unexpected code while
// connecting counts as a transient failure.
bool SmtpClient::command(const QString &text, int expectedCode)
{
    if (!sendMessage(text) || !waitForResponse())
        return false;
    if (m_responseCode != expectedCode) {
        fail(TransientReplyError, m_responseText.trimmed());
        return false;
    }
    return true;
}

bool SmtpClient::login()
{
    return login(m_user, m_password, m_authMethod);
}

bool SmtpClient::login(const QString &user, const QString &password, AuthMethod method)
{
    // This check and the next run before anything is written, so a refused login sends no
    // credentials.
    if (method != AuthPlain && method != AuthLogin) {
        fail(AuthenticationError, QStringLiteral("Unknown authentication method %1").arg(int(method)));
        return false;
    }
    if (!isEncrypted() && !m_allowPlainAuth) {
        fail(AuthenticationError, QStringLiteral("Authentication over an unencrypted connection refused"));
        return false;
    }
    auto step = [this](const QString &line, int expected) {
        if (!sendMessage(line) || !waitForResponse()) {
            // fail was already called for the time-out itself. This second call keeps that text
            // and adds a signal that places the failure in the login.
            fail(AuthenticationError, m_lastError);
            return false;
        }
        if (m_responseCode != expected) {
            fail(AuthenticationError, m_responseText.trimmed());
            return false;
        }
        return true;
    };
    if (method == AuthPlain) {
        // The token is an empty authorization identity, the user and the password, separated by
        // zero bytes. User "u" with password "p" gives the bytes 00 75 00 70, in Base64
        // "AHUAcA==". The zeros are built as one-byte arrays because a "\0" literal would read as
        // an empty string.
        const QByteArray token = QByteArray(1, '\0') + user.toUtf8() + QByteArray(1, '\0') + password.toUtf8();
        return step(QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(token.toBase64()), 235);
    }
    // The server asks for user and password in turn with 334 and confirms with 235. The && chain
    // stops at the first failure, so the password is not sent once the user name is refused.
    return step(QStringLiteral("AUTH LOGIN"), 334)
           && step(QString::fromLatin1(user.toUtf8().toBase64()), 334)
           && step(QString::fromLatin1(password.toUtf8().toBase64()), 235);
}

// Returns the reason for a refusal, or an empty string for a message that may be sent. sendMail
// relies on it for more than the text: the null checks here let it use the sender and each
// recipient without testing them again.
QString SmtpClient::checkMessage(MimeMessage &message) const
{
    const EmailAddress *sender = message.getSender();
    if (!sender || sender->getAddress().isEmpty())
        return QStringLiteral("The message has no sender address");
    auto lineBreak = [](const QString &text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    // Addresses are placed between "<" and ">" in the command lines, so a bracket or line break in
    // one would change the command. For example, "a@b>" would close the path early.
    auto badAddress = [&](const EmailAddress *address) {
        const QString &text = address->getAddress();
        return lineBreak(text) || lineBreak(address->getName()) || text.contains(QLatin1Char('<'))
               || text.contains(QLatin1Char('>'));
    };
    if (lineBreak(message.getSubject()))
        return QStringLiteral("Line break in the subject");
    if (badAddress(sender))
        return QStringLiteral("Invalid sender address");
    for (auto type : {MimeMessage::RecipientTo, MimeMessage::RecipientCc, MimeMessage::RecipientBcc})
        for (const EmailAddress *address : message.getRecipients(type))
            if (!address || badAddress(address))
                return QStringLiteral("Invalid recipient address");
    return QString();
}

// The data phase (RFC 5321, 4.5.2): every line end becomes CR LF, so a bare
// CR or LF cannot pass for one, and a line that begins with "." gets a
// second one. The text ends with CR LF before the closing ".".
QByteArray SmtpClient::dataPhase(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    // Leaves room for some doubled dots and the final CR LF; a text that needs more just makes the
    // array grow.
    out.reserve(bytes.size() + bytes.size() / 64 + 4);
    bool lineStart = true;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, so its LF is skipped; otherwise it would add an empty
            // line.
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        // For example, "a\n.b" becomes "a\r\n..b\r\n": the LF is widened, the dot at the line
        // start is doubled and the missing last line end is added.
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    if (!lineStart)
        out += "\r\n";
    return out;
}

// Sends one message as MAIL, one RCPT per recipient, DATA, the text and the closing dot, and stops
// at the first step that goes wrong. Success means that the server answered 250 after the dot.
bool SmtpClient::sendMail(MimeMessage &message)
{
    const QString problem = checkMessage(message);
    if (!problem.isEmpty()) {
        qWarning() << "SMTP message refused:" << problem;
        fail(InvalidMessageError, problem);
        return false;
    }
    auto expect = [this](const QString &line, int code) {
        if (!sendMessage(line) || !waitForResponse())
            return false;
        if (m_responseCode != code) {
            // No fail here: waitForResponse has already signalled a 4xx or 5xx reply, so only the
            // text is recorded.
            m_lastError = m_responseText.trimmed();
            return false;
        }
        return true;
    };
    if (!expect(QStringLiteral("MAIL FROM: <") + message.getSender()->getAddress() + QLatin1Char('>'), 250))
        return false;
    // Bcc recipients get a RCPT like the others, since delivery follows these commands and not the
    // headers.
    for (auto type : {MimeMessage::RecipientTo, MimeMessage::RecipientCc, MimeMessage::RecipientBcc})
        for (const EmailAddress *address : message.getRecipients(type))
            if (!expect(QStringLiteral("RCPT TO: <") + address->getAddress() + QLatin1Char('>'), 250))
                return false;
    if (!expect(QStringLiteral("DATA"), 354))
        return false;
    if (!writeBytes(dataPhase(message.toString())))
        return false;
    // sendMessage adds CR LF, which together with the line end left by dataPhase forms the CR LF
    // "." CR LF that ends the data.
    return expect(QStringLiteral("."), 250);
}

void SmtpClient::quit()
{
    // No answer is awaited and a time-out here ends nothing but the goodbye.
    sendMessage(QStringLiteral("QUIT"));
}

bool SmtpClient::sendMessage(const QString &text)
{
    // The text has to be a single line without a line end of its own, as the server would read a
    // second line as another command.
    return writeBytes(text.toUtf8() + "\r\n");
}

bool SmtpClient::writeBytes(const QByteArray &bytes)
{
    if (!m_socket || m_socket->write(bytes) != bytes.size()) {
        fail(SendTimeoutError, m_socket ? m_socket->errorString() : QStringLiteral("No socket"));
        return false;
    }
    // One deadline covers the whole buffer, so a peer that accepts data slowly cannot extend the
    // time with each partial write.
    QDeadlineTimer deadline(m_sendMessageTimeout);
    while (m_socket->bytesToWrite() > 0) {
        // The remaining time can drop to 0 after the expiry check, hence the minimum of 1 ms.
        if (deadline.hasExpired() || !m_socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            fail(SendTimeoutError, QStringLiteral("Command not sent in time"));
            return false;
        }
    }
    return true;
}

bool SmtpClient::waitForResponse()
{
    if (!m_socket) {
        fail(ResponseTimeoutError, QStringLiteral("No socket"));
        return false;
    }
    // The time limit holds for the complete reply, not for each line or packet.
    QDeadlineTimer deadline(m_responseTimeout);
    for (;;) {
        // Lines already received are read first: a server may answer two
        // commands in one packet.
        while (m_socket->canReadLine()) {
            const QByteArray line = m_socket->readLine(maxReplyLine + 1);
            const int zero = line.indexOf('\0');
            // The text is cut at the first zero byte. Each line replaces the one before, so after
            // a multi-line reply the last line is what remains.
            m_responseText = QString::fromUtf8(zero < 0 ? line : line.left(zero));
            bool ok = false;
            m_responseCode = line.left(3).toInt(&ok);
            if (!ok)
                m_responseCode = 0;
            if (m_responseCode >= 400 && m_responseCode <= 499)
                emit smtpError(TransientReplyError);
            else if (m_responseCode >= 500 && m_responseCode <= 599)
                emit smtpError(PermanentReplyError);
            // A space after the code marks the last line and a hyphen a continuation: "250-SIZE"
            // reads on, "250 OK" returns.
            if (line.size() > 3 && line.at(3) == ' ')
                return true;
        }
        // Reached when no complete line is buffered. More than 4096 bytes without a line end drops
        // the connection, which keeps the buffer from growing without limit.
        if (m_socket->bytesAvailable() > maxReplyLine) {
            m_socket->abort();
            fail(ResponseTimeoutError, QStringLiteral("Reply line too long"));
            return false;
        }
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0 || !m_socket->waitForReadyRead(int(remaining))) {
            fail(ResponseTimeoutError, QStringLiteral("No reply from the server in time"));
            return false;
        }
    }
}

void SmtpClient::socketStateChanged(QAbstractSocket::SocketState)
{
}

void SmtpClient::socketError(QAbstractSocket::SocketError)
{
}

void SmtpClient::socketReadyRead()
{
}
