/*
 * Keeps the mail settings as address objects and plain values, and turns them into one SMTP
 * session per send. The setters return early when nothing changes and otherwise store the value
 * before they emit. Both sendMail() overloads end in the one with a subject, which reads the
 * settings as they are at that moment, builds a client and a message, and connects, logs in, sends
 * and quits in that order. The addresses belong to the sender and are shared with the message
 * being sent, so the destructor stops the thread before it deletes them.
 */
#include "SmtpSender.h"

#include "EmailAddress.h"
#include "MimeMessage.h"
#include "MimeText.h"

#include <QDebug>
#include <QThread>

SmtpSender::SmtpSender()
    : SmtpSender(nullptr)
{
}

SmtpSender::SmtpSender(QObject *parent)
    : Object(parent)
{
    // The default constructor delegates to this one, so the thread is created and started once
    // whichever is used.
    start();
}

void SmtpSender::start()
{
    // The thread object stays in the creating thread (it is not a child):
    // only the sender moves.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("SMTP"));
    // Qt refuses to move an object that has a parent, so a parented sender runs its queued slots
    // in the parent's thread. The new thread is started all the same, which lets the destructor
    // treat both cases alike.
    if (!parent())
        moveToThread(m_thread);
    else
        qWarning() << objectName() << "SmtpSender with a parent stays in its parent's thread";
    m_thread->start();
}

SmtpSender::~SmtpSender()
{
    // The mail under way ends first; nothing queued after it is sent.
    m_thread->quit();
    if (QThread::currentThread() != m_thread)
        m_thread->wait();
    delete m_thread;
    // Deleted after the thread has been stopped, because a sendMail() still running there reads
    // these objects.
    delete m_from;
    qDeleteAll(m_to);
    qDeleteAll(m_cc);
    qDeleteAll(m_bcc);
}

QString SmtpSender::from() const
{
    return m_from ? m_from->getAddress() : QString();
}

// Joins with a bare comma, the same character replaceList() splits on, so its result can be
// compared with a text given to a setter. An empty list gives an empty text.
QString SmtpSender::joined(const QList<EmailAddress *> &list)
{
    QStringList addresses;
    for (const EmailAddress *address : list)
        addresses << address->getAddress();
    return addresses.join(QLatin1Char(','));
}

bool SmtpSender::replaceList(QList<EmailAddress *> &list, const QString &text)
{
    if (joined(list) == text)
        return false;
    // The old addresses are handed to the event loop for deletion and leave the list at once, so
    // later sends see just the new ones. For example "a,b" then becomes two address objects
    // without display names.
    for (EmailAddress *address : qAsConst(list))
        address->deleteLater();
    list.clear();
    for (const QString &piece : text.split(QLatin1Char(',')))
        list.append(new EmailAddress(piece, QString()));
    return true;
}

// The address object is created on the first call and changed in place afterwards; until then
// m_from is null and from() reads as empty.
void SmtpSender::setFrom(QString from)
{
    if (m_from && m_from->getAddress() == from)
        return;
    if (m_from)
        m_from->setAddress(from);
    else
        m_from = new EmailAddress(from, QString());
    emit fromChanged(from);
}

void SmtpSender::setTo(QString to)
{
    if (replaceList(m_to, to))
        emit toChanged(this->to());
}

void SmtpSender::setCc(QString cc)
{
    if (replaceList(m_cc, cc))
        emit ccChanged(this->cc());
}

void SmtpSender::setBcc(QString bcc)
{
    if (replaceList(m_bcc, bcc))
        emit bccChanged(this->bcc());
}

void SmtpSender::setSubject(QString subject)
{
    if (m_subject == subject)
        return;
    m_subject = subject;
    emit subjectChanged(subject);
}

void SmtpSender::setHost(QString host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit hostChanged(host);
}

void SmtpSender::setPort(int port)
{
    if (m_port == port)
        return;
    m_port = port;
    emit portChanged(port);
}

void SmtpSender::setPassword(QString password)
{
    if (m_password == password)
        return;
    m_password = password;
    // Emits what password() reads back, so listeners get the masked text and not the password.
    emit passwordChanged(this->password());
}

void SmtpSender::setUsername(QString username)
{
    if (m_username == username)
        return;
    m_username = username;
    emit usernameChanged(username);
}

void SmtpSender::setAllowPlainAuth(bool allow)
{
    if (m_allowPlainAuth == allow)
        return;
    m_allowPlainAuth = allow;
    emit allowPlainAuthChanged(allow);
}

// The text is compared in upper case, so "ssl" and "SSL" are the same setting. An unknown text is
// logged and turned into "TCP".
void SmtpSender::setConnectionType(QString connectionType)
{
    QString text = connectionType.toUpper();
    if (text == m_connectionTypeText)
        return;
    if (text == QLatin1String("SSL")) {
        m_connectionType = SmtpClient::SslConnection;
    } else if (text == QLatin1String("TSL")) {
        m_connectionType = SmtpClient::StartTlsConnection;
    } else if (text == QLatin1String("TCP")) {
        m_connectionType = SmtpClient::TcpConnection;
    } else {
        qCritical() << objectName() << "Invalid connection type, using default TCP, available TCP SSL TSL";
        m_connectionType = SmtpClient::TcpConnection;
        text = QStringLiteral("TCP");
    }
    // Needed after the fallback: with "TCP" set, "udp" passes the first comparison, becomes "TCP"
    // and stops here without a signal.
    if (text == m_connectionTypeText)
        return;
    m_connectionTypeText = text;
    emit connectionTypeChanged(text);
}

void SmtpSender::sendMail(QString text)
{
    sendMail(subject(), text);
}

void SmtpSender::sendMail(QString subject, QString text)
{
    // An empty subject falls back to the property, which itself falls back to the object name.
    if (subject.isEmpty())
        subject = this->subject();
    qDebug() << objectName() << "Sending mail from " << from() << " to " << to() << subject << text;
    // Also covers a null m_from, which would otherwise be handed to the message as its sender.
    if (from().isEmpty()) {
        qCritical() << "Failed to send mail!\n" << "(no sender address)";
        return;
    }

    auto *client = new SmtpClient(m_host, m_port, m_connectionType);
    client->setParent(this);
    client->setUser(username());
    client->setPassword(m_password);
    client->setAllowPlainAuth(m_allowPlainAuth);

    MimeMessage message(true);
    message.setSender(m_from);
    for (EmailAddress *address : qAsConst(m_to))
        message.addRecipient(address, MimeMessage::RecipientTo);
    for (EmailAddress *address : qAsConst(m_cc))
        message.addCc(address);
    for (EmailAddress *address : qAsConst(m_bcc))
        message.addBcc(address);
    message.setSubject(subject);
    MimeText part(text);
    message.addPart(&part);

    // Each step runs only if the one before it succeeded, and the first failure is logged and ends
    // the chain. quit() is left out when the connection failed, as there is no session to close.
    if (!client->connectToHost()) {
        qCritical() << "Failed to connect to host!\n" << client->getLastError();
    } else if (!m_password.isEmpty() && !client->login()) {
        // A relay that takes mail without authentication has no password set.
        qCritical() << "Failed to login!\n" << client->getLastError();
        client->quit();
    } else if (!client->sendMail(message)) {
        qCritical() << "Failed to send mail!\n" << client->getLastError();
        client->quit();
    } else {
        client->quit();
        qDebug() << objectName() << "Mail sent";
    }
    delete client;
}
