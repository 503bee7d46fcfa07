/*
 * Answers JSON-RPC calls that arrive over HTTP, passing invoices and deposits on to the
 * fiscalization object it owns. A request is put off to the event loop, tied to its connection in
 * an Exchange, checked for its peer, its form and its session, and then dispatched by method name.
 * Replies and refusals alike end in answer(), which writes at most one reply per Exchange and
 * closes the connection, so a time-out and a late result cannot both be sent. Logins add to a
 * bounded list of sessions that later calls are checked against.
 */
#include "FiskalizujOnlineAdapter.h"

#include "DocumentFiscalization.h"
#include "OnlineFiscalization.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <qrcodegen.hpp>

const char *const FiskalizujOnlineAdapter::sessionCookieName = "daridor.e3.session";
// Returned for each Auth.IdentifyUsername call, whatever user name it asks about.
const char *const FiskalizujOnlineAdapter::identification = "9f1c2e7a4b8d03f6a5e1c9b27d4f80a3e6b5c1d2";

namespace {

// JSON-RPC error codes of refused requests.
constexpr int notJsonCode = -32700;
// These codes travel in the JSON error object; the HTTP status line written by answer() stays 200.
constexpr int refusedCode = 401;
constexpr int timeoutCode = 408;
constexpr int busyCode = 409;
// When a 65th session is added, newSession() drops the oldest, and its holder has to log in again.
constexpr int maxSessions = 64;

// The same device identity is the result of each successful login; nothing in it depends on who
// logged in.
QJsonObject identity()
{
    const QString id = QStringLiteral("6e25b0c7-84af-1c4a-b3d2-05f7a9c1e86b");
    return QJsonObject{
        {"identity.type", "device"},
        {"identity.id", id},
        {"identity.name", "Pelkari fiskalni klijent"},
        {"identity.username", id + QStringLiteral(":fiskalizuj.online")},
        {"identity.email", "podrska@pelkari.me"},
        {"identity.culture", "sr-Latn-ME"},
        {"organization.id", "d3f08a6e-2b7c-1d59-a4e6-8b1c05f29a37"},
        {"organization.title", "Pelkari"},
        {"organization.regno", "99999999999"},
        {"organization.taxno", "66666666"},
        {"organization.vatno", "66666666"},
        {"provider.id", QJsonValue::Null},
        {"provider.name", QJsonValue::Null},
        {"provider.title", QJsonValue::Null},
    };
}

} // namespace

FiskalizujOnlineAdapter::FiskalizujOnlineAdapter()
    : FiskalizujOnlineAdapter(nullptr)
{
}

FiskalizujOnlineAdapter::FiskalizujOnlineAdapter(QObject *parent)
    : HttpSocket(parent)
    , m_fiscalization(std::make_unique<DocumentFiscalization>(this))
{
}

// Defined here because deleting m_fiscalization needs the complete OnlineFiscalization, which the
// header only declares.
FiskalizujOnlineAdapter::~FiskalizujOnlineAdapter() = default;

// The former object is deleted at once, so no invoice or deposit may still be running in it.
void FiskalizujOnlineAdapter::setFiscalization(OnlineFiscalization *fiscalization)
{
    m_fiscalization.reset(fiscalization);
}

// Setting the same secret again leaves the sessions alone; only a real change ends them.
void FiskalizujOnlineAdapter::setSecret(const QString &secret)
{
    if (m_secret == secret)
        return;
    m_secret = secret;
    // Sessions of the old secret end with it.
    m_sessions.clear();
    emit secretChanged();
}

// An entry is a single address or, with a slash, a subnet. The list is consulted anew for each
// request, so a change needs no restart.
void FiskalizujOnlineAdapter::setAllowedPeers(const QStringList &peers)
{
    if (m_allowedPeers == peers)
        return;
    m_allowedPeers = peers;
    emit allowedPeersChanged();
}

// Zero or less means no limit. A call already running keeps the limit it started with.
void FiskalizujOnlineAdapter::setTimeout(int msecs)
{
    if (m_timeout == msecs)
        return;
    m_timeout = msecs;
    emit timeoutChanged();
}

void FiskalizujOnlineAdapter::processRequest(QByteArray data, QStringList header)
{
    // Fiscalization waits in local event loops, during which the client may
    // leave and the server delete its socket. Handled from the event loop
    // rather than inside the server's read notification, that cannot pull
    // the socket from under the notification still on the stack.
    const QPointer<QTcpSocket> socket = m_socket;
    // Data and header are copied, since the handler runs after this method has returned. The
    // guarded socket pointer reads null if the connection is deleted meanwhile, and the call is
    // dropped if the adapter itself is gone.
    QTimer::singleShot(0, this, [this, socket, data, header]() { handle(socket, data, header); });
}

bool FiskalizujOnlineAdapter::isListedPeer(const QHostAddress &peer) const
{
    for (const QString &text : m_allowedPeers) {
        if (text.contains(QLatin1Char('/'))) {
            if (peer.isInSubnet(QHostAddress::parseSubnet(text)))
                return true;
        } else if (peer.isEqual(QHostAddress(text), QHostAddress::TolerantConversion)) {
            return true;
        }
    }
    return false;
}

// Loopback callers get past this check without counting as listed: handle() still asks them for a
// login.
bool FiskalizujOnlineAdapter::isPeerAllowed(const QHostAddress &peer) const
{
    return peer.isLoopback() || isListedPeer(peer);
}

// Finds the session in the raw header lines: "Cookie: a=1; daridor.e3.session=4f2b" gives "4f2b".
// The header name is matched in any case, the cookie name exactly. Empty when there is no such
// cookie.
QString FiskalizujOnlineAdapter::sessionOf(const QStringList &header) const
{
    const QString prefix = QString::fromLatin1(sessionCookieName) + QLatin1Char('=');
    for (const QString &line : header) {
        if (!line.startsWith(QStringLiteral("Cookie:"), Qt::CaseInsensitive))
            continue;
        for (const QString &part : line.mid(7).split(QLatin1Char(';'))) {
            const QString cookie = part.trimmed();
            if (cookie.startsWith(prefix))
                return cookie.mid(prefix.size());
        }
    }
    return QString();
}

QString FiskalizujOnlineAdapter::newSession()
{
    // The size has to be a multiple of 4, because the generator fills whole 32-bit words: 44 bytes
    // are 11 words and become 88 hexadecimal digits.
    QByteArray bytes(44, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString session = QString::fromLatin1(bytes.toHex());
    m_sessions.append(session);
    while (m_sessions.size() > maxSessions)
        m_sessions.removeFirst();
    return session;
}

// An empty secret refuses each password, the empty one included, so an unconfigured secret cannot
// be matched.
bool FiskalizujOnlineAdapter::matchesSecret(const QString &password) const
{
    if (m_secret.isEmpty())
        return false;
    // Compared as keyed hashes, so the time taken tells nothing of the secret.
    const QByteArray key = QByteArrayLiteral("fiskalizuj-login");
    // Both digests are 32 bytes long whatever the length of the password, so the comparison does
    // not depend on that length either. The key is a plain constant and only has to be the same on
    // both sides.
    return QMessageAuthenticationCode::hash(password.toUtf8(), key, QCryptographicHash::Sha256)
        == QMessageAuthenticationCode::hash(m_secret.toUtf8(), key, QCryptographicHash::Sha256);
}

QJsonObject FiskalizujOnlineAdapter::errorObject(int code, const QString &message)
{
    return QJsonObject{{"code", code}, {"message", message}};
}

// Records the message as the last error even when the exchange is already answered and the reply
// itself is dropped. The id is empty when the request was refused before its id was read.
void FiskalizujOnlineAdapter::refuse(Exchange *exchange, const QString &id, int code, const QString &message)
{
    setLastError(message);
    answer(exchange, QJsonObject{{"id", id}, {"error", errorObject(code, message)}},
           {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
}

// Unlike processRequest(), handles the request at once, inside the caller's stack and on the
// current socket.
void FiskalizujOnlineAdapter::readRequest(QByteArray data, QStringList header)
{
    handle(m_socket, data, header);
}

// The order of the checks matters: the peer is judged before the data is parsed, and the session
// before any extension runs. A refusal ends the request.
void FiskalizujOnlineAdapter::handle(QPointer<QTcpSocket> socket, const QByteArray &data, const QStringList &header)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The answer goes to this connection, whatever requests arrive on
    // others while this one is being fiscalized.
    auto exchange = std::make_shared<Exchange>();
    // The exchange is shared with the time-out handler below, which has to see whether an answer
    // has gone out.
    exchange->socket = socket;
    const QHostAddress peer = socket ? socket->peerAddress() : QHostAddress();

    if (!isPeerAllowed(peer)) {
        refuse(exchange.get(), QString(), refusedCode,
               QStringLiteral("Zahtjev sa adrese %1 nije dozvoljen").arg(peer.toString()));
        return;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << objectName() << "JSON parse result1:\n" << error.errorString();
        qDebug() << data;
    }
    // Empty after a failed parse or when the data is an array; the check that follows turns both
    // into a refusal.
    const QJsonObject request = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !request.contains(QStringLiteral("method"))) {
        // An answer, so that the caller does not wait on an open connection.
        refuse(exchange.get(), QString(), notJsonCode, QStringLiteral("Zahtjev nije JSON-RPC objekat"));
        return;
    }

    QMap<QString, QString> headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const QString method = request.value(QStringLiteral("method")).toString();
    const QString id = request.value(QStringLiteral("id")).toString();
    const QJsonObject params = request.value(QStringLiteral("params")).toObject();
    QJsonObject response;

    const bool listed = isListedPeer(peer);
    // The two login methods come before the session check, since a caller has no session until it
    // has logged in.
    if (method == QLatin1String("Auth.IdentifyUsername")) {
        response.insert(QStringLiteral("result"), QString::fromLatin1(identification));
    } else if (method == QLatin1String("Auth.AuthenticateUsername")) {
        // A listed peer is logged in whatever password it sends; others need the secret.
        if (!listed && !matchesSecret(params.value(QStringLiteral("password")).toString())) {
            refuse(exchange.get(), id, refusedCode, QStringLiteral("Prijava odbijena"));
            return;
        }
        response.insert(QStringLiteral("result"), identity());
        headers.insert(QStringLiteral("Set-Cookie"),
                       QString::fromLatin1(sessionCookieName) + QLatin1Char('=') + newSession()
                           + QStringLiteral("; expires=Wed, 03-Sep-2064 16:36:13 GMT; path=/; secure; HttpOnly; SameSite=None"));
    } else {
        // A listed peer needs no session, so its cookie is not looked at.
        const QString session = sessionOf(header);
        if (!listed && (session.isEmpty() || !m_sessions.contains(session))) {
            refuse(exchange.get(), id, refusedCode, QStringLiteral("Zahtjev bez prijave nije dozvoljen"));
            return;
        }
        if (method == QLatin1String("Extension.Execute")) {
            // A caller is not kept waiting beyond the time-out: it is told
            // so, and the invoice's number finds the outcome on a retry.
            QTimer timer;
            timer.setSingleShot(true);
            // Fires only while an event loop runs, which is the case while the fiscalization waits
            // in a local one. The work is not stopped: it goes on, and answer() later discards its
            // result because the exchange is marked as answered. The timer is local to this
            // branch, so it can no longer fire once the extension has returned.
            connect(&timer, &QTimer::timeout, this, [this, exchange, id]() {
                if (!exchange->answered)
                    refuse(exchange.get(), id, timeoutCode,
                           QStringLiteral("Fiskalizacija nije završena u roku od %1 ms").arg(m_timeout));
            });
            if (m_timeout > 0)
                timer.start(m_timeout);
            const QString extension = params.value(QStringLiteral("extension")).toString();
            const QJsonObject args = params.value(QStringLiteral("args")).toObject();
            if (extension == QLatin1String("FiskalizujMeIC")) {
                response.insert(QStringLiteral("result"), invoiceExtension(args, elapsed));
            } else if (extension == QLatin1String("FiskalizujMeRegisterCashDeposit")) {
                // A deposit gets the caller's "Mode" back under the same name, whereas
                // invoiceExtension() returns it as "ExecutionMode".
                QJsonObject result = fiscalizeDeposit(args.value(QStringLiteral("RegisterData")).toObject());
                if (args.contains(QStringLiteral("Mode")))
                    result.insert(QStringLiteral("Mode"), args.value(QStringLiteral("Mode")));
                response.insert(QStringLiteral("result"), result);
            } else {
                qCritical() << objectName() << "Nepoznata ekstenzija " << extension;
                // An unknown extension is reported inside "result", not as a top-level error like
                // the refusals.
                response.insert(QStringLiteral("result"),
                                QJsonObject{{"error", QJsonObject{{"code", 4},
                                                                   {"message", QStringLiteral("Nepoznata ekstenzija ") + extension}}}});
            }
        } else {
            qDebug() << objectName() << "Nepoznat method " << method;
        }
    }
    response.insert(QStringLiteral("id"), id);
    answer(exchange.get(), response, headers);
}

// The invoice arrives as JSON text within the "Value" string, so it is parsed a second time here.
// The timer is the one started in handle(), so "Elapsed" also covers the checks made before this
// call.
QJsonObject FiskalizujOnlineAdapter::invoiceExtension(const QJsonObject &args, QElapsedTimer &elapsed)
{
    QString text = args.value(QStringLiteral("Value")).toString();
    // Turns line breaks spelled out as backslash sequences into real ones, which JSON accepts as
    // white space between its tokens.
    text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Stays empty when the text does not parse. The empty invoice still goes to
    // fiscalizeInvoice(), whose result becomes the answer.
    QJsonObject invoice;
    if (error.error != QJsonParseError::NoError) {
        qDebug() << objectName() << "JSON parse result2:\n" << error.errorString();
        qDebug() << text;
    } else {
        invoice = document.object();
    }
    // The value given beside the invoice replaces one of the same name inside it.
    if (args.contains(QStringLiteral("TipNakDostave")))
        invoice.insert(QStringLiteral("TipNakDostave"), args.value(QStringLiteral("TipNakDostave")));

    QJsonObject result = fiscalizeInvoice(invoice);

    const QJsonValue qrs = args.value(QStringLiteral("QRS"));
    const double bits = qrs.toDouble();
    // Only a whole JSON number counts: 4 gives 4, while 4.5 or the string "4" gives 0, and then no
    // QR image is added.
    const int qrBits = (qrs.isDouble() && bits == int(bits)) ? int(bits) : 0;
    const QString format = args.value(QStringLiteral("QRF")).toString();
    const QString qrString = result.value(QStringLiteral("QrString")).toString();
    if (qrBits != 0 && !qrString.isEmpty())
        result.insert(QStringLiteral("QrCodeBase64"), qrCodeToByte64(qrString, qrBits, format));
    if (args.contains(QStringLiteral("Mode")))
        result.insert(QStringLiteral("ExecutionMode"), args.value(QStringLiteral("Mode")));
    // Milliseconds turned into a text of seconds with up to six significant digits: 1234 becomes
    // "1.234" and 2000 becomes "2".
    result.insert(QStringLiteral("Elapsed"), QString::number(elapsed.elapsed() / 1000.0, 'g', 6));
    if (invoice.contains(QStringLiteral("RacBrRacuna")))
        result.insert(QStringLiteral("RacBrRac"), invoice.value(QStringLiteral("RacBrRacuna")));
    return result;
}

void FiskalizujOnlineAdapter::answer(Exchange *exchange, const QJsonObject &response,
                                     const QMap<QString, QString> &headers)
{
    if (exchange->answered)
        return;
    // Marked before the socket is checked, so an exchange whose client has left counts as answered
    // too.
    exchange->answered = true;
    const QByteArray body = QJsonDocument(response).toJson(QJsonDocument::Indented);
    // The length is that of the encoded bytes, not of characters, so letters such as "š", which
    // take two bytes, are counted correctly.
    QByteArray bytes = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: ") + QByteArray::number(body.size());
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        bytes += "\r\n" + it.key().toUtf8() + ": " + it.value().toUtf8();
    bytes += "\r\n\r\n" + body;
    if (!exchange->socket) {
        qWarning() << objectName() << "klijent je otišao prije odgovora";
        return;
    }
    exchange->socket->write(bytes);
    // Bytes still waiting are sent before the connection closes, so this may directly follow the
    // write. A caller needs a new connection for its next request.
    exchange->socket->disconnectFromHost();
    qDebug() << objectName() << " Response\n" << bytes;
}

// Starts a fresh exchange on the current socket, so it does not know whether handle() has already
// answered there.
void FiskalizujOnlineAdapter::writeResponse(QJsonObject response, QMap<QString, QString> headers)
{
    Exchange exchange;
    exchange.socket = m_socket;
    answer(&exchange, response, headers);
}

QJsonObject FiskalizujOnlineAdapter::fiscalizeInvoice(QJsonObject invoice)
{
    if (!m_fiscalization)
        return unavailable(QStringLiteral("Greska fiskalizacije"));
    return m_fiscalization->fiscalizeInvoice(invoice);
}

QJsonObject FiskalizujOnlineAdapter::fiscalizeDeposit(QJsonObject deposit)
{
    if (!m_fiscalization)
        return unavailable(QStringLiteral("Greška fiskalizacije depozita"));
    return m_fiscalization->fiscalizeDeposit(deposit);
}

// The failure goes back as an ordinary result with status "error", not as a JSON-RPC error, and is
// also kept as the last error.
QJsonObject FiskalizujOnlineAdapter::unavailable(const QString &reason)
{
    const QString details = QStringLiteral("Fiskalizacija nije podešena");
    setLastError(details);
    return QJsonObject{{"status", "error"}, {"reason", reason}, {"details", details}};
}

// Here qrBits is the side of one module in pixels: a symbol of 21 modules drawn with 4 gives an
// image of 84 by 84. Zero or less, a text that does not fit or a failed save all give an empty
// string.
QString FiskalizujOnlineAdapter::qrCodeToByte64(QString text, int qrBits, QString format)
{
    if (qrBits <= 0)
        return QString();
    const QByteArray data = text.toUtf8();
    QImage image;
    // The library reports a text too long for any symbol by throwing; that
    // must not leave this function.
    try {
        const qrcodegen::QrCode qr = qrcodegen::QrCode::encodeText(data.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int modules = qr.getSize();
        image = QImage(modules * qrBits, modules * qrBits, QImage::Format_ARGB32_Premultiplied);
        // An image too large to allocate comes back null; its lines must not be written to.
        if (image.isNull())
            return QString();
        image.fill(Qt::white);
        const QRgb black = qRgb(0, 0, 0);
        for (int y = 0; y < modules; ++y)
            for (int x = 0; x < modules; ++x)
                if (qr.getModule(x, y))
                    for (int dy = 0; dy < qrBits; ++dy) {
                        // Paints a dark module as a square of qrBits pixels: module x=2, y=1 at 4
                        // pixels covers columns 8 to 11 of rows 4 to 7. The cast fits because this
                        // image format stores each pixel in 32 bits.
                        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y * qrBits + dy));
                        for (int dx = 0; dx < qrBits; ++dx)
                            line[x * qrBits + dx] = black;
                    }
    } catch (const std::exception &e) {
        qWarning() << objectName() << "QR kod nije moguće napraviti:" << e.what();
        return QString();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded straight into memory; a format that Qt has no writer for fails here.
    if (!image.save(&buffer, format.toLatin1().constData()))
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}
