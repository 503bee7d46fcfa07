/*
 * Sends requests through one access manager and leads each finished reply into processReply, which
 * stores cookies, follows redirects and announces the reply that ends the chain. get, post and
 * upload reset the redirect count and prepare the shared request; setUrl has to run before
 * loadCookie, because the cookie is picked by the request's host. The synchronous calls start the
 * same asynchronous requests and then spin a nested event loop. Other slots can run during that
 * wait, and another request finishing on the same reader ends it too.
 */
#include "WebReader.h"

#include "FailedReply.h"
#include "LogMask.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>

namespace {

// RFC 7578: a quote or line break in a file name would end the header.
QByteArray dispositionValue(const QString &text)
{
    QByteArray out = text.toUtf8();
    // A file called `a"b.pdf` is announced as `a%22b.pdf`.
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

} // namespace

WebReader::WebReader(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    // The reader keeps its own cookie text and follows redirects itself.
    m_request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    m_request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Intermediate redirect replies arrive here too, so users of the reader listen to
    // replyFinished and not to the manager.
    connect(m_manager, &QNetworkAccessManager::finished, this, &WebReader::processReply);
    connect(m_manager, &QNetworkAccessManager::sslErrors, this, &WebReader::checkSslErrors);
}

void WebReader::setTimeout(int timeout)
{
    if (m_timeout == timeout)
        return;
    // Takes effect with the next setUrl, which copies it into the request; a transfer already
    // running keeps its old limit.
    m_timeout = timeout;
    emit timeoutChanged(m_timeout);
}

void WebReader::setInsecureHosts(const QString &hosts)
{
    QStringList list;
    // Names are stored trimmed and in lower case, the form checkSslErrors compares: "A.local, b"
    // becomes "a.local" and "b". The property reads back in that form, so a change of case or
    // spacing alone sends no signal.
    for (const QString &host : hosts.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list.append(host.trimmed().toLower());
    if (list == m_insecureHosts)
        return;
    m_insecureHosts = list;
    emit insecureHostsChanged(insecureHosts());
}

void WebReader::checkSslErrors(QNetworkReply *reply, QList<QSslError> errors)
{
    if (!m_insecureHosts.contains(reply->url().host().toLower())) {
        qCritical() << objectName() << "SSL Errors, veza odbijena: " << errors;
        // Returning without ignoreSslErrors lets Qt fail the handshake; the reply then finishes
        // with an error and reaches processReply like the others.
        return;
    }
    qWarning() << objectName() << "Ignoring SSL Errors: " << errors;
    reply->ignoreSslErrors(errors);
}

void WebReader::processReply(QNetworkReply *reply)
{
    // The file would otherwise stay open until the receiver deletes the reply, which owns it
    // through the multipart. Closing it here frees it as soon as the upload is answered.
    if (reply == m_uploadReply && m_uploadFile) {
        m_uploadFile->close();
        m_uploadFile->deleteLater();
        m_uploadFile = nullptr;
    }
    // Set for intermediate replies as well, but the last one of a chain overwrites it before
    // replyFinished wakes a waiting call. The pointer is guarded and turns null once the reply is
    // deleted, hence the null checks in the synchronous calls.
    m_lastReply = reply;

    QString headers;
    QString location;
    const QString host = reply->url().host().toLower();
    const QList<QNetworkReply::RawHeaderPair> pairs = reply->rawHeaderPairs();
    for (const QNetworkReply::RawHeaderPair &pair : pairs) {
        headers += LogMask::headerLine(QString::fromUtf8(pair.first) + QStringLiteral(": ") + QString::fromUtf8(pair.second))
                   + QStringLiteral("; ");
        if (pair.first == "Set-Cookie") {
            // Several cookies come joined by line breaks, which must not
            // reach a request header.
            // The cookie belongs to the host that set it and goes back to it alone.
            QByteArray cookie = pair.second;
            // Two cookies received as "a=1\nb=2" are stored as "a=1; b=2".
            cookie.replace("\r", "").replace("\n", "; ");
            m_cookies.insert(host, cookie);
            if (!cookie.isEmpty())
                qDebug().noquote() << "<< Cookie" << LogMask::cookie(QString::fromUtf8(cookie));
        } else if (pair.first == "Location") {
            location = QString::fromLatin1(pair.second);
        }
    }

    // Without an HTTP response the attribute is missing and toInt gives 0, so a failed connection
    // does not count as a redirect.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only a redirection status leads elsewhere; a Location beside a 201 is
    // the address of what was created, and the reply is the answer.
    const bool redirect = !location.isEmpty() && status.toInt() >= 300 && status.toInt() < 400;
    qDebug().noquote() << objectName() << "Reply finished: " << (reply->isFinished() ? "true" : "false")
                       << ", NetworkError: "
                       << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error())
                       << ", Redirect: " << reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toInt()
                       << ", StatusCode: " << status.toInt() << ", Headers:" << headers;

    if (redirect) {
        // The count starts at 0, so ten redirects are followed; an eleventh is handed to the
        // receiver as it is, which also releases a waiting synchronous call.
        if (m_redirects >= maxRedirects) {
            qWarning() << objectName() << "Previse preusmjeravanja, prekinuto na" << location;
            emit replyFinished(reply);
            return;
        }
        ++m_redirects;
        const QUrl target = reply->url().resolved(QUrl(location, QUrl::TolerantMode));
        qDebug().noquote() << "<< Redirect Url:" << LogMask::url(target.toString());
        // Calls send and not get, because get would reset the count and a redirect loop would go
        // on without end.
        send(target.toString());
        // This reply is not announced, so no receiver will free it. Deletion is deferred because
        // its own finished signal is still being handled.
        reply->deleteLater();
        return;
    }
    emit replyFinished(reply);
}

void WebReader::setUrl(const QString &url)
{
    m_request.setUrl(QUrl(url, QUrl::TolerantMode));
    m_request.setTransferTimeout(m_timeout);
}

void WebReader::send(const QString &url)
{
    qDebug().noquote() << objectName() << "GET  " + LogMask::url(url);
    setUrl(url);
    loadCookie();
    m_manager->get(m_request);
}

void WebReader::get(QString url)
{
    m_redirects = 0;
    send(url);
}

void WebReader::post(QString url, QByteArray data)
{
    m_redirects = 0;
    qDebug().noquote() << objectName() << "POST " + LogMask::url(url) + "\r\n" + QString::fromUtf8(LogMask::body(data, maxLoggedBody));
    setUrl(url);
    loadCookie();
    // The header stays on the shared request after this call, which is why upload clears it on its
    // copy.
    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    m_manager->post(m_request, data);
}

void WebReader::loadCookie()
{
    // A null value removes the header: no cookie for this host, no "Cookie" line.
    const QByteArray cookie = m_cookies.value(m_request.url().host().toLower());
    // An empty text may still be non-null and would then send a blank header, so it is turned into
    // a null one.
    m_request.setRawHeader("Cookie", cookie.isEmpty() ? QByteArray() : cookie);
    if (!cookie.isEmpty())
        qDebug().noquote() << ">> Cookie " + LogMask::cookie(QString::fromUtf8(cookie));
}

// Blocks the caller but not the event loop. There is no time limit here: the wait relies on the
// transfer timeout to finish a stalled request with an error, so with a timeout of 0 it can last
// as long as the server stays silent.
void WebReader::waitForReply()
{
    QEventLoop loop;
    connect(this, &WebReader::replyFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

QNetworkReply *WebReader::postSync(QString url, QByteArray data)
{
    post(url, data);
    waitForReply();
    qDebug() << objectName() << "post sync reply received" << (m_lastReply && m_lastReply->isFinished() ? "true" : "false");
    // The caller takes ownership and has to check for null and for error().
    return m_lastReply;
}

QNetworkReply *WebReader::getSync(QString url)
{
    get(url);
    waitForReply();
    return m_lastReply;
}

QByteArray WebReader::getSyncData(QString url)
{
    QNetworkReply *reply = getSync(url);
    // Empty data can mean an empty body or a failed request; a caller that has to tell them apart
    // uses getSync and looks at error().
    if (!reply)
        return QByteArray();
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    return data;
}

bool WebReader::download(QString url, QString filename)
{
    // Written beside the target and renamed over it only when complete, so a
    // failed download leaves the earlier file as it was.
    QSaveFile file(filename);
    // Opened before the request, so a target that cannot be written costs no network traffic.
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << objectName() << QStringLiteral("Could not open %1 for writing: %2").arg(filename, file.errorString());
        return false;
    }
    QNetworkReply *reply = getSync(url);
    if (!reply || reply->error() != QNetworkReply::NoError) {
        if (reply)
            reply->deleteLater();
        file.cancelWriting();
        return false;
    }
    file.write(reply->readAll());
    reply->deleteLater();
    // QSaveFile remembers a failed write and refuses to commit, so this check covers the write
    // above as well.
    if (!file.commit()) {
        qCritical().noquote() << objectName() << QStringLiteral("Could not write %1: %2").arg(filename, file.errorString());
        return false;
    }
    return true;
}

void WebReader::upload(QString adr, QString filename)
{
    qDebug().noquote() << objectName() << "uploading " + filename + " @ " + LogMask::url(adr);
    m_redirects = 0;
    setUrl(adr);
    loadCookie();

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Ownership forms a chain: the file belongs to the multipart, and the multipart to the reply
    // once there is one, so deleting the reply frees all three.
    auto *file = new QFile(filename, multiPart);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString text = QStringLiteral("Could not open %1 for reading: %2").arg(filename, file->errorString());
        qCritical().noquote() << objectName() << text;
        // A file that exists but does not open is reported as access denied, a missing one as not
        // found. Both this and the text are worked out before the delete below, which takes the
        // file along.
        const auto error = file->exists() ? QNetworkReply::ContentAccessDenied : QNetworkReply::ContentNotFoundError;
        delete multiPart;
        // Nothing is sent, but the caller still gets its one reply.
        auto *failed = new FailedReply(QNetworkAccessManager::PostOperation, m_request.url(), error, text, this);
        // This reply does not come from the manager, so its finished signal is tied to
        // processReply by hand; logging and replyFinished then work as for a real one.
        connect(failed, &QNetworkReply::finished, this, [this, failed] { processReply(failed); });
        return;
    }
    const QFileInfo info(filename);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);

    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=\"file\"; filename=\"" + dispositionValue(info.fileName()) + "\"");
    part.setHeader(QNetworkRequest::ContentTypeHeader, mime.name());
    part.setBodyDevice(file);
    multiPart->append(part);

    // The form type an earlier post left on the request would hide the
    // multipart type and its boundary.
    QNetworkRequest request = m_request;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    QNetworkReply *reply = m_manager->post(request, multiPart);
    // The manager reads from the multipart while sending, so it has to live as long as the reply.
    multiPart->setParent(reply);
    // An upload started before the previous one is answered replaces both pointers; the earlier
    // file then closes when its reply is deleted.
    m_uploadFile = file;
    m_uploadReply = reply;
}

void WebReader::testUpload()
{
    upload(QStringLiteral("http://127.0.0.1:8080/upload"), QStringLiteral("./data/upload-test.pdf"));
}
