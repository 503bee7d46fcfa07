/*
 * Plays through the portal's pages with three posts in a row, where each reply decides whether the
 * next is made. The login reply yields the path of the SMS page, that page must show the message
 * form, and the form is then posted to the same path with "/send" added. readAndRelease() turns a
 * failed request into an empty body, so network errors and unexpected pages end in the same text
 * searches. Failures leave through fail(), which sets the last error, while a successful send
 * clears it.
 */
#include "TMobileSMS.h"

#include "WebReader.h"

#include <QDebug>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace {

// For example "a&b" becomes "a%26b"; letters outside ASCII are escaped as their UTF-8 bytes.
QByteArray formValue(const QString &value)
{
    // Reserved characters ("&", "+", "%", "=") inside a value would change
    // the form; everything but the unreserved set is escaped.
    return QUrl::toPercentEncoding(value);
}

} // namespace

TMobileSMS::TMobileSMS(QObject *parent)
    : SMSGateway(parent)
{
    // sendMessage() cuts longer texts to this size.
    setMessageSize(120);
}

QString TMobileSMS::login() const
{
    if (m_login.isEmpty())
        return QString();
    return m_user + QStringLiteral(":***");
}

void TMobileSMS::setLogin(QString login)
{
    if (login == m_login)
        return;
    // Exactly one ":" is accepted: "a:b:c" gives three pieces and is refused. A refused text
    // leaves the earlier login in place.
    const QStringList pieces = login.split(QLatin1Char(':'));
    if (pieces.size() != 2) {
        qCritical() << objectName() << "login mora biti u formatu broj:lozinka";
        return;
    }
    m_user = pieces.at(0);
    m_password = pieces.at(1);
    m_login = login;
    // Emits the masked form from login(), so the password does not travel with the signal.
    emit loginChanged(this->login());
}

void TMobileSMS::setHost(QString host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit hostChanged(host);
}

void TMobileSMS::setToken(QString token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged(this->token());
}

void TMobileSMS::setTimeout(int timeout)
{
    if (m_timeout == timeout)
        return;
    m_timeout = timeout;
    emit timeoutChanged(timeout);
}

// The checks run one after another on the same result, so a removed prefix can expose the next
// one. "+38267111222", "0038267111222" and "067111222" all become "67111222", while "069111222"
// keeps its 0.
QString TMobileSMS::normalizedNumber(const QString &number)
{
    QString result = number;
    if (result.startsWith(QLatin1String("+382")))
        result.remove(0, 4);
    if (result.startsWith(QLatin1String("00382")))
        result.remove(0, 5);
    if (result.startsWith(QLatin1String("067")))
        result.remove(0, 1);
    return result;
}

// A null reply also gives an empty body, so callers need no check of their own. If no HTTP status
// arrived, the attribute reads as 0 and the error code decides.
QByteArray TMobileSMS::readAndRelease(QNetworkReply *reply)
{
    if (!reply)
        return QByteArray();
    // A reply that ended in a transport error or an HTTP error status
    // carries no page, whatever its body says.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->error() == QNetworkReply::NoError && status < 400 ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// The page goes to the log, while the last error keeps just the short text. The result of
// report(false) is returned so that callers can leave in one statement.
bool TMobileSMS::fail(const QString &text, const QByteArray &body)
{
    qCritical().noquote() << objectName() << text << QString::fromUtf8(body);
    setLastError(objectName() + text);
    return report(false);
}

bool TMobileSMS::sendMessage(QString number, QString sms)
{
    const QString phone = normalizedNumber(number);
    // The limit counts characters before escaping: with a size of 120, a text of 130 loses its
    // last 10.
    if (sms.size() > messageSize()) {
        sms = sms.left(messageSize());
        qWarning().noquote() << "Moze se poslati samo " + QString::number(messageSize())
                                    + " znakova, poruka ce biti skracena na: " + sms;
    }
    // An empty token is not refused here; the login is then posted to "/my/".
    if (m_host.isEmpty() || m_login.isEmpty())
        return fail(QStringLiteral(" Portal nije podesen (host, login)"), QByteArray());

    // The reader goes with the call, on every path out of it.
    auto *reader = new WebReader(this);
    reader->setObjectName(objectName() + QStringLiteral("/web"));
    reader->setTimeout(m_timeout);
    struct Release {
        WebReader *reader;
        ~Release() { delete reader; }
    } release{reader};

    const QByteArray loginBody = "flag=1&username=" + formValue(m_user) + "&password=" + formValue(m_password);
    const QByteArray loginReply = readAndRelease(reader->postSync(m_host + QStringLiteral("/my/") + m_token, loginBody));
    // The link needs a path in front of this marker, so position 0 is as much a failed login as
    // -1.
    const int marker = loginReply.indexOf("/services_sms");
    if (marker <= 0)
        return fail(QStringLiteral(" Neuspjesna prijava"), loginReply);
    // Takes up to 36 bytes before the marker plus the 13 of the marker itself. A marker at 500
    // gives start 464 and length 49; one at 10 gives start 0 and length 23. The check below then
    // demands that this window begins exactly on a "/".
    const int start = qMax(0, marker - 36);
    QByteArray pathBytes = loginReply.mid(start, marker + 13 - start);
    if (pathBytes.indexOf('\0') >= 0)
        pathBytes.truncate(pathBytes.indexOf('\0'));
    const QString pagePath = QString::fromUtf8(pathBytes);
    // Only a path on the portal itself is followed.
    if (!pagePath.startsWith(QLatin1Char('/')) || pagePath.contains(QLatin1String("//")))
        return fail(QStringLiteral(" Neuspjesna prijava"), loginReply);

    const QByteArray page = readAndRelease(reader->postSync(m_host + pagePath, QByteArray()));
    // The send page holds the form with the message field.
    if (!page.contains("name=\"message\""))
        return fail(QStringLiteral(" Neuspjesna citanje stranice za slanje"), page);

    const QByteArray sendBody = "phone=" + formValue(phone) + "&message=" + formValue(sms);
    const QByteArray sent = readAndRelease(reader->postSync(m_host + pagePath + QStringLiteral("/send"), sendBody));
    if (sent.indexOf("Poruka je poslata") <= 0)
        return fail(QStringLiteral(" Neuspjesno slanje "), sent);

    qWarning().noquote() << objectName() << "Poruka je poslata" << sms << " na broj " << phone;
    // Clears the error of an earlier send, so that it is not taken for this one's.
    setLastError(QString());
    return report(true);
}
