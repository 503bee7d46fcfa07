/*
 * Listens on a TCP port, serves one client at a time and answers its requests with a code and a
 * text. Both the socket and the read() slot end in feed(), which takes whole requests out of
 * m_stream and passes them to handleRequest() together with the reason, if there is one, why their
 * sender may not print. A Check request fills the single reused receipt, and until its outcome is
 * in, m_inFlight keeps further ones out. The printer's completed or failed signal clears that flag
 * and sends the answer to the client remembered in m_asking.
 */
#include "HRSFiscalService.h"

#include "FPReceipt.h"
#include "FiscalPrinter.h"
#include "IntakeAccess.h"
#include "IntakeItems.h"
#include "Item.h"
#include "Tax.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>

HRSFiscalService::HRSFiscalService(QObject *parent)
    : FiscalService(parent)
{
    m_listener = new QTcpServer(this);
    connect(m_listener, &QTcpServer::newConnection, this, &HRSFiscalService::onNewConnection);
    // Reused for every Check request, so the outcome slots are connected once, here, and not per
    // request.
    m_receipt = new FPReceipt(this);
    connect(m_receipt, &FPReceipt::completed, this, &HRSFiscalService::onReceiptCompleted);
    connect(m_receipt, &FPReceipt::failed, this, &HRSFiscalService::onReceiptFailed);
    // Listening waits until the settings are in, so a configured port is
    // the first one opened (and tests never touch the default).
    QMetaObject::invokeMethod(this, &HRSFiscalService::listen, Qt::QueuedConnection);
}

HRSFiscalService::~HRSFiscalService()
{
    if (m_inFlight) {
        // The printer still holds the receipt: it goes once it is done.
        m_receipt->disconnect(this);
        // Out of the child list, or QObject's destructor would delete the receipt while the
        // printer still uses it.
        m_receipt->setParent(nullptr);
        connect(m_receipt, &FPReceipt::completed, m_receipt, &QObject::deleteLater);
        connect(m_receipt, &FPReceipt::failed, m_receipt, &QObject::deleteLater);
    }
}

// While listening, this is the port really opened and not the setting: with m_port at 0 the system
// picks a free one, and only the listener knows it.
int HRSFiscalService::port() const
{
    return m_listener->isListening() ? int(m_listener->serverPort()) : m_port;
}

void HRSFiscalService::setPort(int port)
{
    // The same port is passed over only while it is open, so setting it again after a failed
    // listen() makes another attempt.
    if (port == m_port && m_listener->isListening())
        return;
    if (port < 0 || port > 65535) {
        qCritical() << objectName() << "Neispravan port" << port;
        return;
    }
    m_port = port;
    // Closing the listener leaves the connected client alone; only new connections have to use the
    // new port.
    if (m_listener->isListening())
        m_listener->close();
    listen();
    // Read back through port(), so that a setting of 0 is announced as the number actually opened.
    emit portChanged(this->port());
}

void HRSFiscalService::listen()
{
    // If setPort() ran first, the call queued by the constructor finds the listener open already;
    // a second listen() would fail and log a port error for a port that works.
    if (m_listener->isListening())
        return;
    if (!m_listener->listen(QHostAddress::Any, quint16(m_port)))
        qCritical().noquote() << objectName() << QStringLiteral("Port %1 nije otvoren: %2").arg(m_port).arg(
                                                     m_listener->errorString());
}

void HRSFiscalService::setAcceptList(QString acceptList)
{
    if (acceptList == m_acceptList.text())
        return;
    QString error;
    // An error does not end the method: the client is checked against whatever list m_acceptList
    // holds afterwards, and the signal carries that list's text, not the argument.
    if (!m_acceptList.set(acceptList, &error))
        qCritical().noquote() << objectName() << error;
    // A client that connected before the list (or under an earlier one)
    // would otherwise stay, and hold the one connection.
    m_acceptList.dropRefused(QList<QTcpSocket *>{m_active.data()}, objectName());
    emit acceptListChanged(m_acceptList.text());
}

// ------------------------------------------------------------ connections

void HRSFiscalService::onNewConnection()
{
    // Empties the whole queue, as several clients may be waiting. Each is judged by its address
    // first and then by whether the one place is free; a newcomer never pushes out a connected
    // client.
    while (m_listener->hasPendingConnections()) {
        QTcpSocket *s = m_listener->nextPendingConnection();
        if (!s)
            break;
        // With an empty list a client may connect, but refusalOf() then refuses its Check
        // requests; Sign In and Test are still answered.
        if (!m_acceptList.isEmpty() && !m_acceptList.admit(s->peerAddress(), objectName())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        if (m_active && m_active->state() == QAbstractSocket::ConnectedState) {
            qCritical() << objectName() << "Connection refused, there is allready active connection... ";
            s->close();
            s->disconnectFromHost();
            s->deleteLater();
            continue;
        }
        if (m_active) {
            // A client that left without its disconnected() handled yet.
            m_active->disconnect(this);
            m_active->deleteLater();
        }
        // Half a request left by the previous client must not be joined to the first bytes of this
        // one.
        m_stream.clear();
        qDebug() << objectName() << "Connection accepted, from " << s->peerAddress().toString();
        connect(s, &QTcpSocket::readyRead, this, &HRSFiscalService::onReadyRead);
        connect(s, &QTcpSocket::disconnected, this, &HRSFiscalService::onDisconnected);
        m_active = s;
    }
}

void HRSFiscalService::onDisconnected()
{
    // Only the client that left: never a newer active one.
    auto *s = qobject_cast<QTcpSocket *>(sender());
    if (!s)
        return;
    qDebug() << objectName() << "Klijent se odjavio" << s->peerAddress().toString();
    // Nothing more from this socket may reach our slots while it waits for its deletion.
    s->disconnect(this);
    s->close();
    s->deleteLater();
    if (s == m_active)
        m_active = nullptr;
}

void HRSFiscalService::onReadyRead()
{
    auto *s = qobject_cast<QTcpSocket *>(sender());
    // m_stream is meant to hold the active client's bytes, so those of another socket are not
    // added.
    if (!s || s != m_active)
        return;
    // The right to print is judged anew at each read, so a changed accept list counts from the
    // next bytes on.
    feed(s->readAll(), s, refusalOf(s));
}

void HRSFiscalService::read(QByteArray data)
{
    feed(data, nullptr, refusalOfSource(sender()));
}

QString HRSFiscalService::refusalOf(const QTcpSocket *client) const
{
    if (m_acceptList.isEmpty())
        return tr("Pristup nije dozvoljen: lista dozvoljenih adresa nije podesena");
    // Each receipt by its own client's address, not by whether a list is set.
    if (!m_acceptList.names(client->peerAddress()))
        return tr("Pristup nije dozvoljen: adresa %1 nije na listi dozvoljenih").arg(client->peerAddress().toString());
    return QString();
}

QString HRSFiscalService::refusalOfSource(const QObject *source) const
{
    // A wired source brings no client address to check, so what counts is whether the source
    // itself limits who may send.
    if (IntakeAccess::sourceRestricted(source))
        return QString();
    return tr("Pristup nije dozvoljen: lista dozvoljenih adresa nije podesena");
}

void HRSFiscalService::feed(const QByteArray &data, QTcpSocket *from, const QString &refusal)
{
    bool dropped = false;
    const QList<QByteArray> requests = m_stream.take(data, &dropped);
    if (dropped)
        qWarning() << objectName() << "Zahtjev veci od" << HrsRequest::maxRequestSize << "bajtova odbacen";
    // With two valid Check requests in one chunk, the first is accepted and the second gets the
    // busy answer: the queued print call cannot run before this loop is over.
    for (const QByteArray &request : requests)
        handleRequest(request, from, refusal);
}

// For a caller with one whole request in hand: it goes past m_stream, and the right to print is
// judged by the signal's source, as in read().
void HRSFiscalService::parseRequest(QByteArray data)
{
    handleRequest(data, nullptr, refusalOfSource(sender()));
}

// ------------------------------------------------------------ requests

void HRSFiscalService::handleRequest(const QByteArray &data, QTcpSocket *from, const QString &refusal)
{
    qDebug().noquote() << objectName() << "Request:\n" << data;
    // A request without a socket is answered to the connected client; if there is none, answer()
    // only logs.
    QTcpSocket *to = from ? from : m_active.data();
    const HrsRequest::Request request = HrsRequest::parse(data);
    // A File message is known by its first field. This test comes before the command is read,
    // since a File message has its size in the third field, where the others have their command.
    if (request.field(0) == QLatin1String("File")) {
        qDebug() << "File message" << request.field(1) << "Size" << request.field(2);
        answer(to, 0, QStringLiteral("OK"));
        return;
    }
    const QString command = request.field(2);
    if (command == QLatin1String("Sign In")) {
        qDebug() << "Sign in" << request.field(4) << request.field(5);
        answer(to, 0, QStringLiteral("OK"));
    } else if (command == QLatin1String("Test")) {
        qDebug() << "Test";
        answer(to, 0, QStringLiteral("OK"));
    } else if (command == QLatin1String("Print")) {
        qCritical() << "Print not implemented for " << data;
        answer(to, 1, QStringLiteral("PRINT COMMAND NOT IMPLEMENTED"));
    } else if (command == QLatin1String("Check")) {
        check(request, to, refusal);
    } else {
        qCritical() << "Unknown message received" << data;
        answer(to, 1, QStringLiteral("\nUnknown message\n"));
    }
}

// Each failing test answers at once and leaves m_inFlight unset. Only a receipt filled without
// error goes on, and its answer comes later, from onReceiptCompleted() or onReceiptFailed().
void HRSFiscalService::check(const HrsRequest::Request &request, QTcpSocket *from, const QString &refusal)
{
    qInfo() << "Check received";
    // The receipt in hand is never rebuilt while the printer has it.
    if (m_inFlight || m_receipt->queued()) {
        answer(from, 1, QStringLiteral("PRINTER IS BUSY, TRY AGAIN LATER"));
        return;
    }
    if (!refusal.isEmpty()) {
        qCritical().noquote() << objectName() << refusal;
        answer(from, 1, refusal);
        return;
    }
    // fillReceipt() takes the user's id and name from fields 3 to 5, so six fields must be there.
    if (request.header.size() < 6) {
        answer(from, 1, tr("Neispravno zaglavlje zahtjeva"));
        return;
    }
    FiscalPrinter *printer = fiscalPrinter();
    if (!printer) {
        answer(from, 1, QStringLiteral("Fiscal printer not set"));
        return;
    }
    QString error;
    if (!fillReceipt(request, printer, &error)) {
        qCritical().noquote() << objectName() << error;
        answer(from, 1, error);
        return;
    }
    m_asking = from;
    // m_asking turns null by itself when the client's socket is deleted. This flag still tells
    // that case from a receipt that had no client to begin with.
    m_askingKnown = from != nullptr;
    // Set before the call is posted, because a request handled before the event loop gets to it
    // must already find the service busy.
    m_inFlight = true;
    // From the event loop, not from inside the socket's read: the printer
    // lets events run while it takes a receipt, and a request arriving
    // meanwhile would be left unread.
    QMetaObject::invokeMethod(this, [this, target = QPointer<FiscalPrinter>(printer)] {
        if (target) {
            target->printReceipt(m_receipt);
            return;
        }
        // Failing the receipt also brings onReceiptFailed(), which clears m_inFlight; a bare
        // return would leave the service busy for good.
        m_receipt->setLastError(QStringLiteral("Fiscal printer not set"));
        m_receipt->notifyFailed();
    }, Qt::QueuedConnection);
}

bool HRSFiscalService::fillReceipt(const HrsRequest::Request &request, FiscalPrinter *printer, QString *error)
{
    // Every record is read and checked before the receipt or any item is
    // touched: a refused request changes nothing.
    struct Line {
        HrsRequest::Sale sale;
        int taxId = 0;
        double discount = 0;
    };
    QList<Line> lines;
    QList<HrsRequest::Payment> payments;
    for (const QStringList &fields : request.records) {
        qDebug() << fields;
        const QString letter = fields.value(0);
        if (letter == QLatin1String("M")) {
            Line line;
            if (!HrsRequest::readSale(fields, &line.sale, error))
                return false;
            // The request names a tax group, while the item is stored with a tax id, so a group
            // without a rate of ours is refused.
            const Tax *tax = IntakeItems::taxOfGroup(line.sale.taxGroup);
            if (!tax) {
                *error = tr("Poreska grupa %1 nije podesena").arg(line.sale.taxGroup);
                return false;
            }
            line.taxId = tax->id();
            lines << line;
        } else if (letter == QLatin1String("D")) {
            double value = 0;
            if (!HrsRequest::readDiscount(fields, &value, error))
                return false;
            // A discount belongs to the sale record before it, so one that comes first has nothing
            // to reduce. Several after one sale add up with the sign turned: values read as 1.50
            // and 0.50 leave the line's discount at -2.00, which becomes discountPrice.
            if (lines.isEmpty()) {
                *error = tr("Popust bez stavke");
                return false;
            }
            lines.last().discount -= value;
        } else if (letter == QLatin1String("$")) {
            if (fields.size() < 5) {
                qCritical() << "parsing error 2";
                continue;
            }
            HrsRequest::Payment payment;
            if (!HrsRequest::readPayment(fields, &payment, error))
                return false;
            qDebug() << objectName() << "prepoznato placanje " << payment.type << payment.amount;
            payments << payment;
        } else if (letter == QLatin1String("I")) {
            qDebug() << objectName() << "Text message " << fields;
        } else if (letter == QLatin1String("%")) {
            qDebug() << objectName() << "Tax summary " << fields;
        } else if (letter == QLatin1String("=")) {
            qDebug() << objectName() << "Obradjene stavke, slijedi footer";
        } else {
            // An unknown letter does not refuse the request: it is logged and the remaining
            // records are still read.
            qCritical() << objectName() << "Neobradjena komanda " << fields;
        }
    }

    // Also removes what an earlier request left here, be it a finished receipt or one that stopped
    // at an item that could not be updated.
    m_receipt->clear();
    // An id that is no number becomes 0. With "Ana" in field 5 and "K" in field 4 the name is "Ana
    // K" and the username "ana.k".
    m_receipt->user.id = request.field(3).trimmed().toInt();
    m_receipt->user.name = request.field(5) + QLatin1Char(' ') + request.field(4);
    m_receipt->user.username = (request.field(5) + QLatin1Char('.') + request.field(4)).toLower();
    // The record's amount is for the whole line: 7.50 for 3 pieces gives a unit price of 2.50,
    // which the item, its FPItem and the sale all carry.
    for (const Line &line : qAsConst(lines)) {
        // The unit price, once: the item carries the price it sells at.
        const double unitPrice = line.sale.amount / line.sale.quantity;
        Item *item = IntakeItems::update(line.sale.itemId, line.sale.name, unitPrice, line.taxId, error);
        if (!item)
            return false;
        qDebug() << objectName() << "recognized item" << printer->fpItem(item);
        printer->verifyItem(item);
        FPItem fp;
        fp.id = line.sale.itemId;
        fp.price = unitPrice;
        fp.taxGroup = line.sale.taxGroup;
        fp.name = line.sale.name;
        m_receipt->items.insert(fp.id, fp);
        FPSale sale;
        // Read before the line is appended, so the ids run from 0 in the order of the records.
        sale.id = m_receipt->sales.size();
        sale.item = line.sale.itemId;
        sale.taxGroup = line.sale.taxGroup;
        sale.quantity = line.sale.quantity;
        sale.price = unitPrice;
        sale.discountPrice = line.discount;
        sale.name = line.sale.name;
        m_receipt->sales << sale;
    }
    for (const HrsRequest::Payment &payment : qAsConst(payments)) {
        FPPayment fp;
        fp.type = payment.type;
        fp.received = payment.amount;
        fp.name = payment.name;
        m_receipt->payments << fp;
    }
    return true;
}

// Resolved again for each Check, because setPrinter() tests the path only when it is set and the
// object may be gone since. m_fiscalPrinter follows the result, null included.
FiscalPrinter *HRSFiscalService::fiscalPrinter()
{
    // An empty path would find any component whose id is 0.
    auto *found = printer().isEmpty() ? nullptr : qobject_cast<FiscalPrinter *>(Object::findObject(printer()));
    m_fiscalPrinter = found;
    return found;
}

// ------------------------------------------------------------ answers

void HRSFiscalService::onReceiptCompleted()
{
    // The state is released before the answer goes out, so a client that reacts to it at once
    // finds this flag cleared.
    m_inFlight = false;
    const QPointer<QTcpSocket> to = m_asking;
    const bool known = m_askingKnown;
    m_asking = nullptr;
    // A known client that has gone gives null here, and the outcome is only logged: it must not go
    // to another client that has connected since. The active client gets it only when the receipt
    // was taken without a socket.
    answer(known ? to.data() : m_active.data(), 0, QStringLiteral("OK"));
}

void HRSFiscalService::onReceiptFailed()
{
    m_inFlight = false;
    const QPointer<QTcpSocket> to = m_asking;
    const bool known = m_askingKnown;
    m_asking = nullptr;
    // The reason can still be read, because the receipt is kept after the outcome and cleared only
    // when a later Check refills it.
    answer(known ? to.data() : m_active.data(), 1, m_receipt->lastError());
}

// Goes to whoever is connected now, which need not be the client whose receipt is with the
// printer.
void HRSFiscalService::writeErrorCode(int error, QString message)
{
    answer(m_active, error, message);
}

void HRSFiscalService::answer(QTcpSocket *to, int code, const QString &message)
{
    const QByteArray frame = HrsRequest::answer(code, message);
    if (to && to->state() == QAbstractSocket::ConnectedState) {
        to->write(frame);
        // Without this the bytes could wait in the socket's buffer until control is back in the
        // event loop.
        to->flush();
        qDebug().noquote() << objectName() << "Response:\n" << frame;
        return;
    }
    // The answer is not kept for later: with no connected receiver this log entry is all that
    // remains of it.
    qCritical() << objectName() << "socket disconnected, unable to send error code " << code << message;
}
