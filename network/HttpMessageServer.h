#pragma once

#include "TcpServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// Shows the program's latest warnings and critical messages as a web page:
// the last `bufferSize` messages, newest first, each with the time it came.
// Every request gets the page (or the icon, for "GET /favicon") and the
// connection is closed. It listens on loopback until an accept list names
// the peers that may read the log.
class HttpMessageServer : public TcpServer
{
    Q_OBJECT
    Q_PROPERTY(int bufferSize READ bufferSize WRITE setBufferSize NOTIFY bufferSizeChanged)
    Q_PROPERTY(QString favicon READ favicon WRITE setFavicon NOTIFY faviconChanged)

public:
    Q_INVOKABLE explicit HttpMessageServer(QObject *parent = nullptr);

    int bufferSize() const { return m_bufferSize; }
    QString favicon() const { return m_favicon; }
    QStringList messages() const { return m_messages; }

signals:
    void bufferSizeChanged(int arg);
    void faviconChanged(QString favicon);

public slots:
    void addMessage(QString message);
    void setBufferSize(int arg);
    void socketReadyRead() override;
    void setFavicon(QString favicon);
    QByteArray replyFavicon();
    QByteArray replyMessages();

private:
    int m_bufferSize = 50;
    QString m_favicon;
    QString m_faviconType;
    QByteArray m_faviconData;
    QStringList m_messages;
    QList<QDateTime> m_times;
};
