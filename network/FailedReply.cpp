/*
 * Builds a reply that is already finished and in error when the constructor returns, with only its
 * signals still to come.
 */
#include "FailedReply.h"

#include <QMetaObject>

FailedReply::FailedReply(QNetworkAccessManager::Operation operation, const QUrl &url,
                         QNetworkReply::NetworkError error, const QString &text, QObject *parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setUrl(url);
    setError(error, text);
    open(QIODevice::ReadOnly);
    setFinished(true);
    // Queued, because nobody can connect to this object until its constructor has returned.
    QMetaObject::invokeMethod(this, [this, error] {
        emit errorOccurred(error);
        emit finished();
    }, Qt::QueuedConnection);
}

qint64 FailedReply::readData(char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}
