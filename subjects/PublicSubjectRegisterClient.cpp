/*
 * Runs the part of a register lookup that does not depend on the register: it admits one search at
 * a time, prepares the request, checks the reply and announces the result. search marks the client
 * active and hands over to the subclass's getSubjectInfo. Later the subclass passes its reply
 * through readReply, then complete or parseError, and last releaseReply. All endings lead to
 * notifyCompleted, which clears the active client; a path that skipped it would leave every client
 * refusing to search.
 */
#include "PublicSubjectRegisterClient.h"

#include "OutsideXml.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>

namespace {

// Touched only in the GUI thread.
QList<PublicSubjectRegisterClient *> s_clients;
PublicSubjectRegisterClient *s_activeClient = nullptr;

} // namespace

PublicSubjectRegisterClient::PublicSubjectRegisterClient(const QString &serviceUrl, QObject *parent)
    : Object(parent)
    , m_serviceUrl(serviceUrl)
{
    s_clients.append(this);
}

PublicSubjectRegisterClient::~PublicSubjectRegisterClient()
{
    // The list is the dialog's view of the living clients.
    s_clients.removeAll(this);
    // A client destroyed in mid-search no longer reports its end, so its claim is dropped here;
    // otherwise the remaining clients would go on refusing searches.
    if (s_activeClient == this)
        s_activeClient = nullptr;
}

QList<PublicSubjectRegisterClient *> PublicSubjectRegisterClient::clients()
{
    // The caller gets a copy that does not shrink when a client is destroyed, so a pointer kept
    // from it needs a guard such as QPointer.
    return s_clients;
}

PublicSubjectRegisterClient *PublicSubjectRegisterClient::activeClient()
{
    return s_activeClient;
}

void PublicSubjectRegisterClient::setUsername(QString username)
{
    // The setters return without a signal when the value is unchanged, so properties bound to each
    // other come to rest. A new value counts from the next search, since a request takes its
    // values when it is built.
    if (m_username == username)
        return;
    m_username = username;
    emit usernameChanged(m_username);
}

void PublicSubjectRegisterClient::setPassword(QString password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged(m_password);
}

void PublicSubjectRegisterClient::setLicenceID(QString licenceID)
{
    if (m_licenceID == licenceID)
        return;
    m_licenceID = licenceID;
    emit licenceIDChanged(m_licenceID);
}

void PublicSubjectRegisterClient::setTimeout(int timeout)
{
    if (m_timeout == timeout)
        return;
    m_timeout = timeout;
    emit timeoutChanged(m_timeout);
}

void PublicSubjectRegisterClient::setServiceUrl(const QString &serviceUrl)
{
    if (m_serviceUrl == serviceUrl)
        return;
    m_serviceUrl = serviceUrl;
    emit serviceUrlChanged();
}

void PublicSubjectRegisterClient::search(QString pib)
{
    // A refused call emits neither searchStarted nor searchCompleted, so a caller must not wait
    // for an answer to it.
    if (pib.isEmpty()) {
        qCritical().noquote() << objectName() << "Niste unijeli pib/jmbg za online pretragu";
        return;
    }
    if (s_activeClient) {
        qCritical().noquote() << objectName() << " Postoji aktivna pretraga, sacekajte rezultat " << s_activeClient->objectName();
        return;
    }
    qDebug().noquote() << objectName() << "Zapoceta pretraga " << pib;
    emit searchStarted();
    s_activeClient = this;
    getSubjectInfo(pib);
}

void PublicSubjectRegisterClient::notifyCompleted(QVariantMap result)
{
    // Cleared before the signal, so a slot connected to searchCompleted can start the next search
    // at once.
    s_activeClient = nullptr;
    QStringList pairs;
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        pairs << it.key() + QStringLiteral(": ") + it.value().toString();
    qDebug().noquote() << objectName() << "Pretraga zavrsena " << pairs.join(QStringLiteral(", "));
    emit searchCompleted(result);
}

void PublicSubjectRegisterClient::logSearchStarted() const
{
    qDebug().noquote() << objectName() << "Search started, SSL: " << (QSslSocket::supportsSsl() ? "true" : "false")
             << QSslSocket::sslLibraryBuildVersionString() << QSslSocket::sslLibraryVersionString();
}

QNetworkRequest PublicSubjectRegisterClient::soapRequest(const QString &url) const
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml;charset=UTF-8"));
    // A transfer that makes no progress for this long is aborted and ends
    // the search with a network error.
    request.setTransferTimeout(m_timeout);
    return request;
}

bool PublicSubjectRegisterClient::readReply(QNetworkReply *reply, QDomDocument *document)
{
    // Qt also reports HTTP statuses of 400 and above as errors, so a SOAP fault sent with status
    // 500 ends here and its body is not parsed.
    if (reply->error() != QNetworkReply::NoError) {
        qCritical().noquote() << objectName()
                              << QStringLiteral("Network error: ")
                                     + QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
        notifyCompleted(QVariantMap());
        return false;
    }
    QString error;
    if (!OutsideXml::setContent(document, reply->readAll(), &error)) {
        parseError(QStringLiteral("Greška parsiranja odgovora: ") + error);
        return false;
    }
    return true;
}

void PublicSubjectRegisterClient::parseError(const QString &message)
{
    qCritical().noquote() << objectName() << message;
    notifyCompleted(QVariantMap());
}

void PublicSubjectRegisterClient::complete(const std::function<QString(const QString &)> &elementText,
                                           const QList<Field> &fields)
{
    QVariantMap result;
    for (const Field &field : fields)
        result.insert(QLatin1String(field.second), elementText(QLatin1String(field.first)));
    // The name alone decides: an answer with an address but no name gives an empty map, not a
    // half-filled one. Each subclass's field list must therefore map an element to the key "name".
    if (result.value(QStringLiteral("name")).toString().isEmpty()) {
        qCritical().noquote() << objectName() << QStringLiteral("Nije pronađen subjekat");
        result.clear();
    }
    notifyCompleted(result);
}

void PublicSubjectRegisterClient::releaseReply(QNetworkReply *reply)
{
    // Both are deleted later because this runs inside a slot called by the manager's own finished
    // signal; deleting the sender there would destroy it in the middle of the emission.
    if (QObject *manager = reply->manager())
        manager->deleteLater();
    reply->deleteLater();
}

QString PublicSubjectRegisterClient::firstText(const QDomNodeList &elements)
{
    return elements.isEmpty() ? QString() : elements.at(0).toElement().text();
}

QString PublicSubjectRegisterClient::xmlText(const QString &value)
{
    QString out;
    out.reserve(value.size());
    // The loop reads the input and not the output, so the ampersand that starts a written entity
    // is not escaped again.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        // The test is on UTF-16 units, and both halves of a surrogate pair (0xD800 to 0xDFFF) pass
        // it, so characters above 0xFFFF stay whole.
        default:
            // XML 1.0 has no way to write other control characters.
            if ((c.unicode() >= 0x20 && c.unicode() < 0xFFFE) || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}
