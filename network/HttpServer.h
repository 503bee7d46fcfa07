#pragma once

#include "TcpServer.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QStringList>

class HttpSocket;

// A small HTTP/1.1 server: assembles each request from a client's bytes
// (header lines up to the blank line, then "Content-Length" bytes of body)
// and hands it to the HttpSocket registered for its path; every other path
// gets the one fixed page of `responseFile`.
class HttpServer : public TcpServer
{
    Q_OBJECT
    Q_PROPERTY(QString responseFile READ responseFile WRITE setResponseFile NOTIFY responseFileChanged)

public:
    Q_INVOKABLE explicit HttpServer(QObject *parent = nullptr);

    QString responseFile() const { return m_responseFile; }
    void removeSocket(QTcpSocket *s) override;

    // What one client may make the server hold before it is turned away.
    static constexpr qint64 maxHeaderSize = 64 * 1024;
    static constexpr qint64 maxBodySize = 32 * 1024 * 1024;

signals:
    void responseFileChanged(QString responseFile);

public slots:
    void socketReadyRead() override;
    void setResponseFile(QString responseFile);
    void writeResponse(QByteArray data, QMap<QString, QString> headers);
    void processData(QTcpSocket *socket);
    void wait(QString url, QString object);

private:
    // A request being assembled. Kept per connection, so clients whose
    // requests arrive interleaved do not mix them up.
    struct Request {
        bool headerComplete = false;
        bool lengthSeen = false;
        qint64 contentLength = 0;
        qint64 headerSize = 0;
        QStringList headerLines;
        QByteArray body;
    };

    bool readHeader(QTcpSocket *socket, Request &request);
    void refuse(QTcpSocket *socket, const QByteArray &status);

    QHash<QTcpSocket *, Request> m_requests;
    QMap<QString, QPointer<HttpSocket>> m_handlers;
    QString m_responseFile = QStringLiteral("../pelkari/RES/fiscal.html");
    QPointer<QTcpSocket> m_lastSocket;
};
