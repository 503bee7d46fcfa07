/*
 * Carries byte chunks over a QWebSocket, compressed on sending and unpacked under a size limit on
 * receipt. open() makes a socket of its own, while setSocket() can also adopt one made elsewhere.
 * m_ownSocket records which, and on a drop stateChanged() uses it to choose between starting the
 * reopen timer and releasing the socket. Incoming messages reach read() through textReceived() or
 * dataReceived(). A connected state starts the ping timer and other states stop it.
 */
#include "WebSocket.h"

#include <QDebug>
#include <QMetaEnum>
#include <QTimer>
#include <QtEndian>

#include <zlib.h>

WebSocket::WebSocket(QObject *parent)
    : Port(parent)
    , m_reopenTimer(new QTimer(this))
    , m_pingTimer(new QTimer(this))
{
    m_reopenTimer->setObjectName(QStringLiteral("reopenTimer"));
    m_reopenTimer->setSingleShot(true);
    m_reopenTimer->setInterval(5000);
    connect(m_reopenTimer, &QTimer::timeout, this, &WebSocket::open);
    m_pingTimer->setObjectName(QStringLiteral("pingTimer"));
    m_pingTimer->setInterval(30000);
}

WebSocket::WebSocket()
    : WebSocket(nullptr)
{
}

WebSocket::~WebSocket()
{
    delete m_reopenTimer;
    m_reopenTimer = nullptr;
    // A socket made by open() is a child, destroyed only in the QObject destructor. Without this,
    // its last signals could reach slots of an object whose WebSocket part is already gone.
    if (m_socket)
        disconnect(m_socket, nullptr, this, nullptr);
}

// qCompress() writes the 4-byte big-endian length in front of the zlib stream, and four zero bytes
// alone for empty data, which uncompress() accepts as a case of its own.
QByteArray WebSocket::compress(const QByteArray &data)
{
    return qCompress(data);
}

QByteArray WebSocket::uncompress(const QByteArray &message, qint64 limit, bool *ok, QString *error)
{
    *ok = false;
    if (message.size() < 4) {
        *error = QStringLiteral("poruka kraca od 4 bajta");
        return QByteArray();
    }
    const quint32 claimed = qFromBigEndian<quint32>(message.constData());
    if (message.size() == 4) {
        // An empty payload is sent as a zero length alone.
        if (claimed == 0) {
            *ok = true;
            return QByteArray();
        }
        *error = QStringLiteral("poruka bez sadrzaja");
        return QByteArray();
    }
    // Tested before any allocation, so the prefix alone cannot ask for more memory than the limit.
    if (claimed > limit) {
        *error = QStringLiteral("najavljeno %1 bajtova, dozvoljeno %2").arg(claimed).arg(limit);
        return QByteArray();
    }

    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) {
        *error = QStringLiteral("zlib");
        return QByteArray();
    }
    // At least one byte, because the loop grows the buffer by doubling and zero would stay zero.
    QByteArray out(int(qMax<quint32>(claimed, 1)), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(message.constData() + 4));
    stream.avail_in = uInt(message.size() - 4);
    int result = Z_OK;
    for (;;) {
        // Recomputed on each round, since resize() may move the buffer; total_out marks where the
        // output continues.
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + stream.total_out);
        stream.avail_out = uInt(out.size() - int(stream.total_out));
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only means that no progress was possible. The space left in the output tells
        // below whether input or room ran out.
        if (result != Z_OK && result != Z_BUF_ERROR)
            break;
        if (stream.avail_out != 0) {
            // Input ran out before the stream ended.
            result = Z_DATA_ERROR;
            break;
        }
        // The prefix under-stated the size: grow, but never past the limit.
        if (out.size() >= limit) {
            result = Z_MEM_ERROR;
            break;
        }
        // With a claimed size of 3 and a limit of 10, the buffer grows 3, 6, 10; if the stream
        // still has not ended when those 10 are full, the message is refused.
        out.resize(int(qMin<qint64>(qint64(out.size()) * 2, limit)));
    }
    const qint64 produced = qint64(stream.total_out);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        *error = result == Z_MEM_ERROR ? QStringLiteral("sadrzaj veci od %1 bajtova").arg(limit)
                                       : QStringLiteral("neispravan zlib sadrzaj");
        return QByteArray();
    }
    // The prefix may also overstate the size: a claim of 100 for 40 real bytes ends with 40.
    out.resize(int(produced));
    *ok = true;
    return out;
}

void WebSocket::open()
{
    // Set before setSocket(), which would otherwise feed the new socket's unconnected state to
    // stateChanged() as if it had dropped.
    m_ownSocket = true;
    qDebug() << objectName() << "open()";
    auto *socket = new QWebSocket(address(), QWebSocketProtocol::Version13, this);
    // Connects the signals before the socket starts to open, so that no state change is missed.
    setSocket(socket);
    socket->open(QUrl(address(), QUrl::TolerantMode));
}

void WebSocket::setSocket(QWebSocket *socket)
{
    if (socket == m_socket)
        return;
    if (m_socket) {
        QWebSocket *old = m_socket;
        m_socket = nullptr;
        const bool removed = disconnect(old, nullptr, this, nullptr);
        // The ping lambda has the old socket as its context, so disconnecting by that receiver
        // removes it; the shared timer would otherwise go on pinging a socket awaiting deletion.
        disconnect(m_pingTimer, nullptr, old, nullptr);
        qDebug() << objectName() << "Disconnecting signals" << removed;
        // It may be in the middle of delivering one of its notifications.
        old->deleteLater();
    }
    m_socket = socket;
    if (socket) {
        qInfo() << objectName() << "Povezan sa " << (m_ownSocket ? address() : socket->peerAddress().toString());
        socket->setMaxAllowedIncomingMessageSize(quint64(maxMessage));
        connect(socket, &QWebSocket::stateChanged, this, &WebSocket::stateChanged);
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &WebSocket::onError);
        connect(socket, &QWebSocket::textMessageReceived, this, &WebSocket::textReceived);
        connect(socket, &QWebSocket::binaryMessageReceived, this, &WebSocket::dataReceived);
        connect(m_pingTimer, &QTimer::timeout, socket, [this, socket]() {
            qDebug() << objectName() << "PING";
            socket->ping(QByteArrayLiteral("{}"));
        });
    } else {
        m_pingTimer->stop();
    }
    emit socketChanged(socket);
    // A handed-over socket is taken as it stands; this may release it again.
    if (socket && !m_ownSocket)
        stateChanged(socket->state());
}

void WebSocket::stateChanged(QAbstractSocket::SocketState state)
{
    qDebug() << objectName() << "Socket state changed " << state;
    if (state == QAbstractSocket::ConnectedState) {
        setIsOpen(true);
        if (m_socket)
            m_pingTimer->start();
        return;
    }
    m_pingTimer->stop();
    setIsOpen(false);
    // Connecting and closing states only mark the port as not open; the drop is handled once the
    // socket is fully unconnected.
    if (state != QAbstractSocket::UnconnectedState)
        return;
    if (m_ownSocket) {
        qWarning() << objectName() << "Prekinuta veza otvori ponovo (za 5 sec)";
        if (m_reopenTimer)
            m_reopenTimer->start();
    } else {
        qWarning() << objectName() << "Connection dropped, waiting for new connection";
        setSocket(nullptr);
    }
}

// Text messages carry no length prefix or compression and go to read() as UTF-8.
void WebSocket::textReceived(QString message)
{
    qDebug() << objectName() << "text received " << message;
    read(message.toUtf8());
}

void WebSocket::dataReceived(QByteArray data)
{
    bool ok = false;
    QString error;
    const QByteArray bytes = uncompress(data, maxMessage, &ok, &error);
    if (!ok)
        setLastError(QStringLiteral("Neispravna poruka: ") + error);
    qDebug().noquote() << objectName() << " data received: " << bytes;
    read(bytes);
}

qint64 WebSocket::write(const QByteArray &data)
{
    qDebug().noquote() << objectName() << " data sent: " << data;
    if (!m_socket) {
        setLastError(QStringLiteral("::sendBinaryMessage nullptr Socket"));
        return 0;
    }
    // The count refers to the compressed message, so it generally differs from data.size(), while
    // sent() reports the original bytes, or an empty array if nothing went out.
    const qint64 count = m_socket->sendBinaryMessage(compress(data));
    emit sent(count > 0 ? data : QByteArray());
    return count;
}

void WebSocket::close()
{
    qDebug() << objectName() << "close()";
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("Manual close"));
}

void WebSocket::onError(QAbstractSocket::SocketError error)
{
    const char *name = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error);
    // The two-argument arg() fills both places in one pass, so a "%1" inside the error text is not
    // replaced.
    setLastError(QStringLiteral("SocketError %1, %2")
                     .arg(QString::fromLatin1(name), m_socket ? m_socket->errorString() : QString()));
}
