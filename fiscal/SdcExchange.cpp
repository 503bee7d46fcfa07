/*
 * Sends one HTTP request to the controller and turns whatever comes back into a Reply. The forms
 * without `done` run the ones that take it through awaitAnswer, so both share a single path: build
 * the request, start it, and tie it to the caller through a helper object created under the
 * caller's context. When the transfer ends, replyOf sorts the outcome into success, failure,
 * time-out or oversize, and `done` receives the result.
 */
#include "SdcExchange.h"

#include "AwaitAnswer.h"
#include "Object.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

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

void SdcExchange::get(const QString &baseUrl, const QString &path, QObject *context,
                      const std::function<void(Reply)> &done)
{
    send(false, baseUrl + path, QByteArray(), QString(), context, done);
}

void SdcExchange::post(const QString &baseUrl, const QString &path, const QByteArray &body, const QString &language,
                       QObject *context, const std::function<void(Reply)> &done)
{
    send(true, baseUrl + path, body, language, context, done);
}

SdcExchange::Reply SdcExchange::send(bool post, const QString &url, const QByteArray &body, const QString &language)
{
    return awaitAnswer<Reply>([&](QObject *context, const std::function<void(Reply)> &done) {
        send(post, url, body, language, context, done);
    });
}

void SdcExchange::send(bool post, const QString &url, const QByteArray &body, const QString &language,
                       QObject *context, const std::function<void(Reply)> &done)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (post)
        request.setRawHeader("Accept-Language", language.toUtf8());
    // A controller that never answers must not hold the sale for ever.
    request.setTransferTimeout(m_timeout);
    if (!post)
        qDebug() << m_owner->objectName() << "get " << request.url().toString();

    QNetworkReply *reply = post ? m_manager->post(request, body) : m_manager->get(request);
    // Takes the answer on the caller's thread; its caller gone, the request
    // is given up.
    auto *waiter = new QObject(context);
    // Runs whenever the waiter dies, be it with its context or through the deleteLater() in `end`.
    // After a normal end the reply is already finished, so only a request still under way is
    // aborted.
    QObject::connect(waiter, &QObject::destroyed, reply, [reply, waiter] {
        // The abort's own finished() is no answer for a caller gone.
        QObject::disconnect(reply, nullptr, waiter, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    });
    // Shared pointers, because the lambdas that use these flags outlive this function.
    const auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, waiter, [tooLarge, reply](qint64 received, qint64) {
        // An answer of exactly 4194304 bytes still passes; one byte more stops it. The flag is set
        // before abort(), since abort() itself emits finished() and `end` then reads the flag.
        if (received > maxReplySize && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    const auto over = std::make_shared<bool>(false);
    const auto end = [this, reply, waiter, tooLarge, over, done] {
        if (*over)
            return;
        *over = true;
        const Reply result = replyOf(reply, *tooLarge);
        // This can run inside a signal of the reply, so both objects are released with
        // deleteLater() and not deleted on the spot.
        reply->deleteLater();
        waiter->deleteLater();
        done(result);
    };
    // Here `done` runs before send() returns, so a caller must have its state ready before the
    // call.
    if (reply->error() != QNetworkReply::NoError || reply->isFinished()) {
        qCritical() << m_owner->objectName() << "Reply finished before event loop";
        end();
        return;
    }
    qDebug() << m_owner->objectName() << "waiting response...";
    QObject::connect(reply, &QNetworkReply::finished, waiter, end);
}

SdcExchange::Reply SdcExchange::replyOf(QNetworkReply *reply, bool tooLarge) const
{
    Reply result;
    // Without an HTTP answer the attribute is empty and toInt() gives 0. A 404 gives status 404,
    // answered true, ok false, and its body is still read.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.answered = result.status != 0;
    result.ok = reply->error() == QNetworkReply::NoError;
    result.errorText = reply->errorString();
    // Tested first, because the abort for size also ends in OperationCanceledError and would
    // otherwise be reported as a time-out.
    if (tooLarge) {
        result.ok = false;
        result.answered = false;
        result.errorText = QStringLiteral("Odgovor kontrolera je veći od %1 bajtova").arg(maxReplySize);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        result.errorText = QStringLiteral("Kontroler nije odgovorio u roku od %1 ms").arg(m_timeout);
    } else {
        result.body = reply->readAll();
    }
    return result;
}
