/*
 * Turns the bytes of several client connections into HTTP requests and answers them.
 * socketReadyRead fills the Request kept for the sending socket, with readHeader taking the header
 * lines and the loop taking the body, and it may need several calls until a request is whole.
 * processData then passes it to the handler that wait registered for the path, or sends the fixed
 * page. Requests over the size limits end in refuse. A handler can answer on the socket it is
 * given, while writeResponse answers the client whose request reached processData last.
 */
#include "HttpServer.h"

#include "HttpSocket.h"
#include "LogMask.h"
#include "Object.h"

#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpSocket>

namespace {

// Formatting a log line costs more than a small request: the hot path asks first.
bool debugOn()
{
    return QLoggingCategory::defaultCategory()->isDebugEnabled();
}

bool warningOn()
{
    return QLoggingCategory::defaultCategory()->isWarningEnabled();
}

} // namespace

HttpServer::HttpServer(QObject *parent)
    : TcpServer(parent)
{
}

// Forgets a half-read request first: the hash is keyed by the socket's address, which a later
// socket could get again once this one is deleted.
void HttpServer::removeSocket(QTcpSocket *s)
{
    m_requests.remove(s);
    TcpServer::removeSocket(s);
}

void HttpServer::setResponseFile(QString responseFile)
{
    if (m_responseFile == responseFile)
        return;
    m_responseFile = responseFile;
    emit responseFileChanged(m_responseFile);
}

void HttpServer::wait(QString url, QString object)
{
    auto *handler = qobject_cast<HttpSocket *>(Object::findObject(object, QStringLiteral("HttpSocket")));
    if (!handler) {
        qCritical().noquote() << tr("Nije pronadjen objekat %1, klase HttpSocket").arg(object);
        return;
    }
    m_handlers.insert(url, handler);
}

void HttpServer::socketReadyRead()
{
    auto *s = qobject_cast<QTcpSocket *>(sender());
    if (!s) {
        qWarning() << "ERROR X";
        return;
    }
    // A handler may run code that deletes the socket, and s must not be touched after that.
    const QPointer<QTcpSocket> guard(s);
    for (;;) {
        Request &r = m_requests[s];
        if (!r.headerComplete && !readHeader(s, r))
            return;
        if (r.contentLength > maxBodySize
            || (!r.lengthSeen && s->bytesAvailable() > maxBodySize)) {
            refuse(s, QByteArrayLiteral("413 Payload Too Large"));
            return;
        }
        bool dispatch = true;
        if (!r.lengthSeen) {
            // Without a length the request ends with what has arrived.
            r.body += s->readAll();
        } else if (r.contentLength > 0) {
            // contentLength counts down to what is still missing: for a length of 10 with 4 bytes
            // here, the body gets 4 and the other 6 wait for the next readyRead, which skips the
            // header.
            while (r.contentLength > 0 && s->bytesAvailable() > 0) {
                const QByteArray chunk = s->read(r.contentLength);
                r.body += chunk;
                r.contentLength -= chunk.size();
            }
            if (r.contentLength > 0)
                return; // the rest comes with a later readyRead
        } else if (r.contentLength < 0) {
            // A negative length reads no body; the request is dropped and
            // whatever follows starts the next one.
            qWarning() << objectName() << "Neispravna duzina paketa, zahtjev odbacen";
            dispatch = false;
        }
        if (dispatch)
            processData(s);
        if (!guard)
            return;
        // Looked up with find, as operator[] would make a new entry for a socket that was removed
        // during processData.
        auto it = m_requests.find(s);
        if (it != m_requests.end())
            *it = Request();
        // Bytes already buffered bring no new readyRead, so a request sent along with this one is
        // read by another turn of the loop.
        if (s->state() != QAbstractSocket::ConnectedState || s->bytesAvailable() <= 0)
            return;
    }
}

bool HttpServer::readHeader(QTcpSocket *s, Request &r)
{
    while (!r.headerComplete) {
        if (!s->canReadLine()) {
            if (r.headerSize + s->bytesAvailable() > maxHeaderSize) {
                refuse(s, QByteArrayLiteral("431 Request Header Fields Too Large"));
                return false;
            }
            if (warningOn())
                qWarning() << objectName() << "header nije zavrsen u ovom paketu";
            return false;
        }
        QByteArray raw = s->readLine();
        r.headerSize += raw.size();
        if (r.headerSize > maxHeaderSize) {
            refuse(s, QByteArrayLiteral("431 Request Header Fields Too Large"));
            return false;
        }
        const int nul = raw.indexOf('\0');
        if (nul >= 0)
            raw.truncate(nul);
        r.headerLines.append(QString::fromUtf8(raw));
        if (raw == "\r\n") {
            if (r.lengthSeen) {
                if (debugOn())
                    qDebug() << objectName() << "Header zavrsen, ocekuje se " << r.contentLength
                             << "okteta, u ovom zahtjevu stiglo" << s->bytesAvailable();
            } else {
                r.contentLength = 0;
                if (warningOn())
                    qWarning() << objectName() << "Header zavrsen, bez podatka o duzina paketa";
            }
            r.headerComplete = true;
        } else if (raw.size() >= 15 && qstrnicmp(raw.constData(), "content-length:", 15) == 0) {
            // 15 is the length of the field name with its colon: "Content-Length: 42\r\n" leaves "
            // 42\r\n", which is trimmed to 42. A value that is no number counts as 0, so the
            // request has an empty body.
            bool ok = false;
            const qint64 length = raw.mid(15).trimmed().toLongLong(&ok);
            r.contentLength = ok ? length : 0;
            r.lengthSeen = true;
            if (debugOn())
                qDebug() << objectName() << "Ceka se " << r.contentLength << " Podataka";
        }
    }
    return true;
}

// Drops the request as well as answering, so a Request reference held by the caller is dead on
// return and the caller must leave at once.
void HttpServer::refuse(QTcpSocket *s, const QByteArray &status)
{
    qWarning().noquote() << objectName() << "Zahtjev odbijen:" << QString::fromLatin1(status) << s->peerAddress().toString();
    m_requests.remove(s);
    s->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Whatever the client still sends is not wanted.
    s->readAll();
    s->close();
}

void HttpServer::processData(QTcpSocket *socket)
{
    if (!socket)
        return;
    // A copy, since a handler that closes the socket can get the stored request erased while it
    // still reads the body and header.
    const Request r = m_requests.value(socket);
    // "GET /a HTTP/1.1" splits into three parts with "/a" at index 1; a lone "\r\n" gives one part
    // and gets the 400 below.
    const QStringList requestLine = r.headerLines.value(0).split(QLatin1Char(' '));

    // Masking the header costs more than the request itself: only when it is logged.
    if (debugOn()) {
        QString header;
        for (const QString &line : r.headerLines)
            header += LogMask::headerLine(line);
        qDebug().noquote() << objectName() << " Request: \r\n" + header + "\r\n" + QString::fromUtf8(LogMask::body(r.body, 4096));
    }

    m_lastSocket = socket;
    if (requestLine.size() < 2) {
        // Not even a method and a path: nothing could answer it.
        refuse(socket, QByteArrayLiteral("400 Bad Request"));
        return;
    }
    const QString path = requestLine.at(1);
    // The path is compared whole, query included: "/a?x=1" does not find a handler registered for
    // "/a". A handler that has been destroyed reads as null, and the fixed page is sent.
    const QPointer<HttpSocket> handler = m_handlers.value(path);
    if (handler) {
        handler->setSocket(socket);
        handler->processRequest(r.body, r.headerLines);
        return;
    }

    QByteArray content;
    QFile file(m_responseFile);
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(content.size())
                  + "\r\nContent-Type: text/html\r\n\r\n" + content);
    socket->close();
}

void HttpServer::writeResponse(QByteArray data, QMap<QString, QString> headers)
{
    QByteArray response = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(data.size());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        response += "\r\n" + it.key().toUtf8() + ": " + it.value().toUtf8();
    response += "\r\n\r\n" + data;
    if (!m_lastSocket || m_lastSocket->state() != QAbstractSocket::ConnectedState) {
        qWarning() << objectName() << "Nema otvorenog zahtjeva za odgovor";
        return;
    }
    m_lastSocket->write(response);
    m_lastSocket->close();
}
