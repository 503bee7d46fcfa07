#pragma once

#include <QNetworkReply>

// A reply for a request that could not even be sent (a local file that
// cannot be read): it finishes with the given error from the event loop,
// so callers learn of the failure the way they learn of any other.
class FailedReply : public QNetworkReply
{
    Q_OBJECT

public:
    FailedReply(QNetworkAccessManager::Operation operation, const QUrl &url,
                QNetworkReply::NetworkError error, const QString &text, QObject *parent = nullptr);

    void abort() override {}

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};
