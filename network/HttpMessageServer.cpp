/*
 * Keeps a short log of messages in memory and serves it to a browser as an HTML table. addMessage
 * drops the oldest entries before it appends a new one; socketReadyRead builds the page afresh
 * from what is held, or sends the icon that setFavicon read earlier, and closes the connection.
 * Texts and times sit in two lists matched by index, so a change to one must be made to the other.
 */
#include "HttpMessageServer.h"

#include <QDebug>
#include <QFile>
#include <QMimeDatabase>
#include <QTcpSocket>

HttpMessageServer::HttpMessageServer(QObject *parent)
    : TcpServer(parent)
{
    setLoopbackUnlessAcceptList(true);
}

void HttpMessageServer::addMessage(QString message)
{
    // A size below 1 keeps nothing (the page then says there is nothing).
    const int keep = qMax(m_bufferSize, 0);
    // Room is made before the append: with a size of 50 and 50 held, one goes and the new one
    // makes 50 again. If the size was lowered to 10 meanwhile, the next message drops 41 of the
    // 50.
    while (!m_messages.isEmpty() && m_messages.size() >= keep) {
        m_messages.removeFirst();
        m_times.removeFirst();
    }
    if (keep == 0)
        return;
    m_messages.append(message);
    m_times.append(QDateTime::currentDateTime());
}

void HttpMessageServer::setBufferSize(int arg)
{
    if (m_bufferSize == arg)
        return;
    m_bufferSize = arg;
    emit bufferSizeChanged(arg);
}

void HttpMessageServer::setFavicon(QString favicon)
{
    if (m_favicon == favicon)
        return;
    m_favicon = favicon;
    emit faviconChanged(favicon);
    // Cleared first, so an icon that can't be read leaves no data and replyFavicon answers 404
    // instead of sending the former icon.
    m_faviconData.clear();
    QFile file(favicon);
    if (file.open(QIODevice::ReadOnly))
        m_faviconData = file.readAll();
    else
        qWarning().noquote() << objectName() << QStringLiteral("Ikona %1 nije procitana: %2").arg(favicon, file.errorString());
    // The type is found from the bytes, not from the file name.
    m_faviconType = QMimeDatabase().mimeTypeForData(m_faviconData).name();
}

QByteArray HttpMessageServer::replyFavicon()
{
    if (m_faviconData.isEmpty())
        return QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: text/html\r\n\r\n");
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_faviconData.size()) + "\r\nContent-Type: "
           + m_faviconType.toUtf8() + "\r\nConnection: close\r\n\r\n" + m_faviconData;
}

QByteArray HttpMessageServer::replyMessages()
{
    const QString gap(16, QLatin1Char(' '));
    QByteArray page = "<html><head><style>" + gap.toLatin1() + "table {border-collapse: collapse;}" + gap.toLatin1()
                      + "table, th, td { border: 1px solid gray;}" + gap.toLatin1() + ".time{text-align: center}"
                      + gap.toLatin1() + "</style></head><body><table>";
    if (m_messages.isEmpty())
        page += "Nema poruka";
    for (int i = m_messages.size() - 1; i >= 0; --i) {
        // Log lines carry what peers and users sent: shown as text, never as markup.
        page += "<tr><td class=\"time\">" + m_times.at(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                + "</td><td>" + m_messages.at(i).toHtmlEscaped().toUtf8() + "</td></tr>";
    }
    // The page must be finished here, because the Content-Length below is its size in bytes.
    page += "</table></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size())
           + "\r\nKeep-Alive: timeout=5, max=100\r\nContent-Type: text/html\r\n\r\n" + page;
}

void HttpMessageServer::socketReadyRead()
{
    auto *s = qobject_cast<QTcpSocket *>(sender());
    if (!s) {
        qWarning() << "ERROR Y";
        return;
    }
    const QByteArray request = s->readAll();
    // The request line only: a browser's headers may carry its cookies.
    qDebug() << objectName() << request.left(request.indexOf('\n')).trimmed();
    s->write(request.startsWith("GET /favicon") ? replyFavicon() : replyMessages());
    s->flush();
    s->close();
}
