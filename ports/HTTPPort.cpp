/*
 * Turns each write into a blocking HTTP POST and feeds the answer to the base class within the
 * same call. write() passes the request to Port::write(), lets post() wait for the reply, then
 * hands the result to Port::read(), which gets an empty array after a failure.
 */
#include "HTTPPort.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

HTTPPort::HTTPPort(QObject *parent)
    : Port(parent)
{
}

void HTTPPort::setToken(const QString &token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged();
}

qint64 HTTPPort::write(const QByteArray &data)
{
    Port::write(data);
    const QByteArray answer = post(data);
    Port::read(answer);
    // The result depends on the answer: a 20-byte request returns 20 if any bytes came back,
    // otherwise 0.
    return answer.isEmpty() ? 0 : data.size();
}

QByteArray HTTPPort::post(const QByteArray &data)
{
    setActive(3);
    QNetworkRequest request(QUrl(address(), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
    qDebug().noquote() << "Request: " << QString::fromUtf8(data);

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.post(request, data);
    bool tooLarge = false;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64) {
        if (received > maxAnswer && !tooLarge) {
            // Set before abort(), so a progress signal raised during the abort does not abort
            // again.
            tooLarge = true;
            reply->abort();
        }
    });
    qDebug() << objectName() << "waiting response...";
    // A finished reply does not emit finished() again, so entering the loop then would wait
    // forever. While the loop runs, other events of this thread are still handled.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    setActive(0);

    QByteArray answer;
    // tooLarge is tested first for the message, so the user reads the size limit and not the
    // abort's own error text.
    if (reply->error() != QNetworkReply::NoError || tooLarge) {
        setIsOpen(false);
        const QString reason = tooLarge ? QStringLiteral("Odgovor veci od %1 bajtova").arg(maxAnswer)
                                        : reply->errorString();
        setLastError(QStringLiteral("NetworkError: %1").arg(reason));
        if (reply->error() == QNetworkReply::AuthenticationRequiredError)
            qCritical() << "Unauthorized";
    } else {
        answer = reply->readAll();
        qDebug().noquote() << "Response: " << QString::fromUtf8(answer.left(1000));
    }
    reply->deleteLater();
    return answer;
}

void HTTPPort::read(const QByteArray &data)
{
    Port::read(data);
}

void HTTPPort::open()
{
    Port::open();
}

void HTTPPort::close()
{
    Port::close();
}
