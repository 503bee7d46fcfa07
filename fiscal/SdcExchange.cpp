#include "SdcExchange.h"

#include "Object.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

SdcExchange::SdcExchange(Object *owner)
    : m_owner(owner)
    , m_manager(new QNetworkAccessManager)
{
}

SdcExchange::~SdcExchange()
{
    delete m_manager;
}

SdcExchange::Reply SdcExchange::get(const QString &baseUrl, const QString &path)
{
    return send(false, baseUrl + path, QByteArray(), QString());
}

SdcExchange::Reply SdcExchange::post(const QString &baseUrl, const QString &path,
                                     const QByteArray &body, const QString &language)
{
    return send(true, baseUrl + path, body, language);
}

SdcExchange::Reply SdcExchange::send(bool post, const QString &url, const QByteArray &body,
                                     const QString &language)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (post)
        request.setRawHeader("Accept-Language", language.toUtf8());
    // A controller that never answers must not hold the sale for ever.
    request.setTransferTimeout(m_timeout);
    if (!post)
        qDebug() << m_owner->objectName() << "get " << request.url().toString();

    QPointer<QNetworkReply> reply = post ? m_manager->post(request, body) : m_manager->get(request);
    bool tooLarge = false;
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(),
                     [&tooLarge, reply](qint64 received, qint64) {
        if (received > maxReplySize && reply) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (reply->error() != QNetworkReply::NoError || reply->isFinished()) {
        qCritical() << m_owner->objectName() << "Reply finished before event loop";
    } else {
        qDebug() << m_owner->objectName() << "waiting response...";
        QEventLoop loop;
        QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }

    Reply result;
    if (!reply)
        return result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.answered = result.status != 0;
    result.ok = reply->error() == QNetworkReply::NoError;
    result.errorText = reply->errorString();
    if (tooLarge) {
        result.ok = false;
        result.answered = false;
        result.errorText = QStringLiteral("Odgovor kontrolera je veći od %1 bajtova").arg(maxReplySize);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        result.errorText = QStringLiteral("Kontroler nije odgovorio u roku od %1 ms").arg(m_timeout);
    } else {
        result.body = reply->readAll();
    }
    reply->deleteLater();
    return result;
}
