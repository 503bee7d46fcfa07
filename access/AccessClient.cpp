/*
 * Keeps local models in step with a centre reached over a web socket. Incoming bytes enter at
 * read(), which routes them by command to readClone(), readNotify() or readReply(). Outgoing
 * messages take two paths: setLocation(), setActiveIcon() and clone() write at once, while queued
 * commands leave through checkSend(), driven by a 100 ms timer. Both paths end in write().
 * m_current is the command in flight, shared by checkSend() and readReply(), and both set it to
 * null before they report the outcome. A connection leads to clone(), a lost one to clearModel().
 */
#include "AccessClient.h"

#include "Command.h"
#include "Document.h"
#include "ItemModel.h"
#include "OpenDocumentModel.h"
#include "PresenceModel.h"
#include "SecretColumns.h"
#include "Subject.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "WebSocket.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QWebSocket>

namespace {

// The rows of the model become those of the array, in memory only: a row
// the model already holds takes the new values in place (its holders see
// them), rows the array lacks leave. The client's models mirror the centre
// and never write the local tables.
template<typename M>
void mirror(M *model, const QJsonArray &array)
{
    // The ids the centre still has. With rows 1, 2 and 3 held and an array of 2, 3 and 4, row 1 is
    // removed below and mergeJson() handles the rest.
    QSet<int> ids;
    for (const QJsonValue &element : array)
        ids.insert(element.toObject().value(QStringLiteral("id")).toInt());
    // A copy of the keys, because rows leave the model while the loop runs.
    const QList<int> held = model->rowsById.keys();
    for (int id : held) {
        if (!ids.contains(id))
            model->removeRow(id);
    }
    model->mergeJson(array);
    // Reports the whole grid as changed, since values were replaced in place. Without rows the
    // last index would be row -1, hence the test.
    if (model->rowCount() > 0)
        emit model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
}

} // namespace

AccessClient::AccessClient(QObject *parent)
    : Object(parent)
{
    m_subjectModel = new SubjectModel(this);
    SubjectModel::registerInstance(m_subjectModel);
    m_itemModel = new ItemModel(this);
    ItemModel::registerInstance(m_itemModel);
    // Not registered: the process-wide place for a subject graph goes to m_graphModel.
    m_routeModel = new SubjectGraphModel(this);
    m_graphModel = new SubjectGraphModel(this);
    SubjectGraphModel::registerInstance(m_graphModel);
    m_presenceModel = new PresenceModel(this);
    setInterface(QStringLiteral("PresenceModel"), m_presenceModel);
    OpenDocumentModel::registerModel(QStringLiteral("presence"), m_presenceModel);

    m_socket = new WebSocket(this);
    m_socket->setObjectName(QStringLiteral("WebSocket"));
    connect(m_socket, &Port::connected, this, &AccessClient::onConnected);
    connect(m_socket, &Port::disconnected, this, &AccessClient::onDisconnected);
    connect(m_socket, &Port::received, this, &AccessClient::read);
    setInterface(QStringLiteral("WebSocket"), m_socket);

    m_reconnectTimer = new QTimer(this);
    connect(m_reconnectTimer, &QTimer::timeout, this, &AccessClient::connectToHost);
    m_sendTimer = new QTimer(this);
    connect(m_sendTimer, &QTimer::timeout, this, &AccessClient::checkSend);
    m_sendTimer->start(100);
}

AccessClient::~AccessClient()
{
    // Another client may have registered its own model under this name; that registration is then
    // left alone.
    if (OpenDocumentModel::findModel(QStringLiteral("presence")) == m_presenceModel)
        OpenDocumentModel::unregisterModel(QStringLiteral("presence"));
    // The socket goes first: its last signals must not reach a half-gone client.
    disconnect(m_socket, nullptr, this, nullptr);
    delete m_socket;
    m_socket = nullptr;
}

// ------------------------------------------------------------ properties

void AccessClient::setPort(int port)
{
    // A new port or host leaves an open connection as it is: connectToHost() builds the address
    // from them on its next call. The early return, here and in the setters below, keeps an
    // unchanged value from emitting the signal.
    if (m_port == port)
        return;
    m_port = port;
    emit portChanged(port);
}

void AccessClient::setHost(QString host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit hostChanged(host);
}

void AccessClient::setIsConnected(bool isConnected)
{
    if (m_isConnected == isConnected)
        return;
    m_isConnected = isConnected;
    emit isConnectedChanged(isConnected);
}

void AccessClient::setIsCloned(bool isCloned)
{
    if (m_isCloned == isCloned)
        return;
    m_isCloned = isCloned;
    emit isClonedChanged(isCloned);
}

void AccessClient::setUser(int uid)
{
    if (m_user == uid)
        return;
    m_user = uid;
    emit userChanged(uid);
}

void AccessClient::setPrinter(QString printer)
{
    if (m_printer == printer)
        return;
    m_printerObject = Object::findObject(printer, QStringLiteral("TicketPrinter"));
    if (!m_printerObject)
        return;
    m_printer = printer;
    emit printerChanged(printer);
}

// ------------------------------------------------------------ connection

void AccessClient::start(int timeout)
{
    if (timeout == 0) {
        m_reconnectTimer->stop();
        return;
    }
    // The timer repeats until onConnected() stops it; the direct call below makes the first
    // attempt without waiting one interval.
    m_reconnectTimer->start(timeout);
    connectToHost();
}

void AccessClient::start()
{
    start(10000);
}

void AccessClient::connectToHost()
{
    m_socket->setAddress(QStringLiteral("ws://") + m_host + QLatin1Char(':') + QString::number(m_port) + path());
    m_socket->open();
}

void AccessClient::onConnected()
{
    setIsConnected(true);
    qInfo() << objectName() << "Connected";
    // stop() keeps the interval, which onDisconnected() reads to decide whether to retry.
    m_reconnectTimer->stop();
    clone();
}

void AccessClient::onDisconnected()
{
    setIsConnected(false);
    qWarning() << objectName() << "Disconnected from " << m_host << m_port;
    clearModel();
    // Before any start() the interval is 0, which would spin; the port
    // then reopens by itself.
    if (m_reconnectTimer->interval() > 0)
        m_reconnectTimer->start();
}

// ------------------------------------------------------------ sending

QJsonObject AccessClient::jsonObjectInit()
{
    // The counter rises as it is read, so the first message carries 0 and the next 1. A caller
    // that builds an object and does not send it leaves a gap.
    QJsonObject o{{QStringLiteral("index"), m_messageIndex++},
                  {QStringLiteral("version"), m_dataVersion},
                  {QStringLiteral("user_id"), m_user}};
    if (!m_token.isEmpty())
        o.insert(QStringLiteral("token"), m_token);
    return o;
}

void AccessClient::send(const QJsonObject &message)
{
    write(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

void AccessClient::write(QByteArray data)
{
    // In the port's own framing, but past its log: a message may carry the
    // centre's token, which the log gets masked.
    QWebSocket *ws = m_socket->socket();
    // Without a connection the message is dropped, not kept for later. A queued command dropped
    // here stays in m_current until checkSend() times it out.
    if (!ws || ws->state() != QAbstractSocket::ConnectedState) {
        setLastError(QStringLiteral("Nema veze sa centrom, poruka nije poslata"));
        qWarning() << objectName() << lastError();
        return;
    }
    qDebug().noquote() << objectName() << "Poslato:"
                       << QJsonDocument(SecretColumns::masked(QJsonDocument::fromJson(data).object()))
                              .toJson(QJsonDocument::Compact);
    // The bytes go out compressed in a binary frame, so the receiver has to expand them. Zero or
    // less bytes taken by the socket counts as failure.
    const qint64 count = ws->sendBinaryMessage(WebSocket::compress(data));
    if (count <= 0) {
        setLastError(QStringLiteral("Poruka nije poslata centru"));
        qCritical() << objectName() << lastError();
    }
}

void AccessClient::clone()
{
    QJsonObject o = jsonObjectInit();
    o.insert(QStringLiteral("command"), QStringLiteral("clone"));
    send(o);
}

void AccessClient::checkSend()
{
    // A positive timeout of the command itself wins over m_commandTimeout. With the default of
    // 30000, a command sent at second 0 is given up on the first tick at or after second 30.
    if (m_current) {
        // A reply that never comes must not block the queue for good.
        const int limit = m_current->timeout > 0 ? m_current->timeout : m_commandTimeout;
        if (!m_current->sentTime.isValid() || m_current->sentTime.msecsTo(QDateTime::currentDateTimeUtc()) < limit)
            return;
        setLastError(QStringLiteral("Komanda %1 bez odgovora %2 ms, odustajem")
                         .arg(QString::fromLatin1(m_current->command))
                         .arg(limit));
        qWarning() << objectName() << lastError();
        Command *expired = m_current;
        // Cleared before setState(), so code that reacts to the state finds the line free. A late
        // reply is then dropped by readReply(), unless a command with the same number is in
        // flight.
        m_current = nullptr;
        expired->setState(Command::Error);
    }
    // Tested after the time-out, so a command in flight when the connection drops still fails in
    // time.
    if (!m_isConnected)
        return;
    takeNextCommand();
    if (!m_current)
        return;
    // Without a valid sentTime the test above would wait for ever, so it is stamped before
    // anything is sent.
    m_current->sentTime = QDateTime::currentDateTimeUtc();
    m_current->setState(Command::WaitResponse);
    write(m_current->data);
}

void AccessClient::setLocation(int id, Document *d)
{
    if (!d) {
        setLastError(QStringLiteral("Nema dokumenta za promjenu lokacije"));
        qCritical() << objectName() << lastError();
        return;
    }
    QJsonObject o = jsonObjectInit();
    o.insert(QStringLiteral("command"), QStringLiteral("push"));
    // The new location goes into a JSON copy only. The document itself keeps its old one here, and
    // its row changes when a notification from the centre brings the new value.
    QJsonObject presence = d->toJson();
    presence.insert(QStringLiteral("location_id"), id);
    o.insert(QStringLiteral("presence"), presence);
    send(o);
}

void AccessClient::setActiveIcon(QString icon)
{
    QJsonObject o = jsonObjectInit();
    o.insert(QStringLiteral("command"), QStringLiteral("push"));
    // Replaces just the icon in the last known status, so its other fields go back as they came.
    // The local copy changes before the centre answers.
    m_statusObject.insert(QStringLiteral("icon"), icon);
    o.insert(QStringLiteral("status"), m_statusObject);
    send(o);
}

// ------------------------------------------------------------ reading

void AccessClient::read(QByteArray data)
{
    // Listeners get the raw bytes whether or not they parse. Text that is not JSON becomes an
    // empty object with an empty command, so it ends in readReply(), which logs it for lack of an
    // index.
    emit received(data);
    QJsonParseError error;
    const QJsonObject message = QJsonDocument::fromJson(data, &error).object();
    qDebug() << objectName() << "JSON parse result:\r\n" << error.errorString();
    const QString command = message.value(QStringLiteral("command")).toString();
    const int version = message.value(QStringLiteral("version")).toInt();
    qDebug() << objectName() << "Response " << command << version;
    if (message.contains(QStringLiteral("status"))) {
        m_statusObject = message.value(QStringLiteral("status")).toObject();
        // The status has no signal of its own, so this one also tells listeners of a new status;
        // m_isConnected is not changed here.
        emit isConnectedChanged(true);
    }
    if (command == QLatin1String("clone"))
        readClone(message);
    else if (command == QLatin1String("notify"))
        readNotify(message);
    else
        readReply(message, data);
}

void AccessClient::readClone(const QJsonObject &message)
{
    // A section missing from the message leaves its model as it is, while a present but empty one
    // empties a mirrored model. Hence the test for the key.
    if (message.contains(QStringLiteral("subject")))
        mirror(m_subjectModel, message.value(QStringLiteral("subject")).toArray());
    if (message.contains(QStringLiteral("presence")))
        m_presenceModel->loadJson(message.value(QStringLiteral("presence")).toArray());
    if (message.contains(QStringLiteral("item")))
        mirror(m_itemModel, message.value(QStringLiteral("item")).toArray());
    if (message.contains(QStringLiteral("route")))
        mirror(m_routeModel, message.value(QStringLiteral("route")).toArray());
    if (message.contains(QStringLiteral("graph")))
        mirror(m_graphModel, message.value(QStringLiteral("graph")).toArray());
    for (const QJsonValue &display : message.value(QStringLiteral("display")).toArray())
        emit displayUpdated(display.toObject());
    setIsCloned(true);
}

void AccessClient::readNotify(const QJsonObject &message)
{
    qDebug() << objectName() << "Update received ";
    // Subjects go first: notifyPresence() looks up location codes among them and would miss a
    // subject that came in the same message.
    notifySubjects(message.value(QStringLiteral("subject")).toArray());
    notifyPresence(message.value(QStringLiteral("presence")).toArray());
    for (const QJsonValue &display : message.value(QStringLiteral("display")).toArray())
        emit displayUpdated(display.toObject());
}

void AccessClient::notifySubjects(const QJsonArray &array)
{
    SubjectModel *model = SubjectModel::instance();
    for (const QJsonValue &element : array) {
        auto *fresh = new Subject;
        fresh->fromJson(element.toObject());
        auto *existing = static_cast<Subject *>(model->rowsById.value(fresh->id()));
        if (existing && fresh->id() != 0) {
            qInfo() << objectName() << "Azuriran subjekat " << existing;
            // The held object takes the values by way of JSON and stays at its address, so
            // pointers to it remain good.
            existing->fromJson(fresh->toJson());
            delete fresh;
            model->replaceRow(existing->id(), existing);
        } else {
            qInfo() << objectName() << "Kreiran subjekat " << fresh;
            model->addRow(fresh);
        }
    }
}

void AccessClient::notifyPresence(const QJsonArray &array)
{
    // Read per message: the operator's area may change at any time.
    // Whole codes: "A1" is not in "A10,B2".
    const QStringList area = m_presenceModel->property("editLocations").toString().split(QLatin1Char(','));
    // An unset or unknown location has an empty code. Without the first test it would match an
    // empty editLocations, because splitting an empty text yields one empty entry.
    const auto inArea = [&area](const QString &code) { return !code.isEmpty() && area.contains(code); };
    for (const QJsonValue &element : array) {
        auto *fresh = new Document;
        fresh->fromJson(element.toObject());
        const int id = fresh->id();
        Document *kept = nullptr;
        auto *existing = static_cast<Document *>(m_presenceModel->rowsById.value(id));
        if (existing && id != 0) {
            // Compared before the held document takes the new values, or both codes would be
            // equal. With the area "A1,B2", a move from C3 to B2 emits the signal and one from A1
            // to B2 does not.
            if (inArea(locationCode(fresh)) && !inArea(locationCode(existing))) {
                qDebug() << objectName() << "Novi dokument u nadleznosti " << id;
                emit subjectArrived();
            }
            qInfo() << objectName() << "Azuriran dokument " << existing;
            existing->fromJson(fresh->toJson());
            delete fresh;
            m_presenceModel->replaceRow(id, existing);
            kept = existing;
        } else {
            qInfo() << objectName() << "Kreiran dokument " << fresh;
            m_presenceModel->addRow(fresh);
            kept = fresh;
            // Comes after addRow(), because printDocument() looks the document up in the model,
            // and before the status test below, which may remove it again. Clearing the id keeps
            // it to one print per request.
            if (id != 0 && id == m_pendingPrintId) {
                printDocument(m_pendingPrintId);
                m_pendingPrintId = 0;
            }
        }
        if (kept->status() != QLatin1String("open")) {
            qDebug() << objectName() << "Uklonjen dokument " << kept->id();
            m_presenceModel->removeRow(kept->id());
        }
    }
}

void AccessClient::readReply(const QJsonObject &message, const QByteArray &data)
{
    if (!message.contains(QStringLiteral("index"))) {
        qCritical() << objectName() << "neobradjena situacija";
        return;
    }
    if (!m_current) {
        qWarning() << objectName() << "stigao odgovor bez komande";
        return;
    }
    bool ok = false;
    const qint64 number = m_current->command.toLongLong(&ok);
    // The command text is the request number: "17" is finished by index 17. Text that is no number
    // matches nothing, and an index that is not numeric reads as -1.
    if (!ok || number != qint64(message.value(QStringLiteral("index")).toDouble(-1))) {
        qWarning() << objectName() << "Stigao Odgovor na pogresnu komandu";
        return;
    }
    Command *done = m_current;
    m_current = nullptr;
    // Stored before the state changes, so whoever reacts to Finished finds the reply in place.
    done->responseData = data;
    done->setState(Command::Finished);
}

void AccessClient::clearModel()
{
    m_subjectModel->clear();
    m_presenceModel->clear();
    m_routeModel->clear();
    m_itemModel->clear();
}

// ------------------------------------------------------------ printing

QString AccessClient::subjectText(int subjectId, bool code) const
{
    // No subject and an unknown subject both give an empty text, so callers need no test of their
    // own.
    if (subjectId == 0)
        return QString();
    const auto *subject = static_cast<Subject *>(SubjectModel::instance()->rowsById.value(subjectId));
    if (!subject)
        return QString();
    return code ? subject->code() : subject->name();
}

QString AccessClient::locationCode(const Document *document) const
{
    return subjectText(document->locationId(), true);
}

void AccessClient::printDocument(int id)
{
    if (!m_printerObject) {
        qCritical() << objectName() << "Stampac nije postavljen";
        return;
    }
    const auto *document = static_cast<Document *>(m_presenceModel->rowsById.value(id));
    if (!document) {
        qCritical() << objectName() << "Nije pronadjen dokument " << id;
        return;
    }
    // A value that does not convert gives 0, and subjectText() turns 0 into an empty text: a
    // document without a trailer yields a ticket with an empty trailer field.
    const auto column = [document](const char *name) { return document->value(QLatin1String(name)).toInt(); };
    const QJsonObject row{{QStringLiteral("number"), document->number()},
                          {QStringLiteral("id"), document->id()},
                          {QStringLiteral("issue_date"), document->issueDate().toString(Qt::TextDate)},
                          {QStringLiteral("customer"), subjectText(document->customerId(), false)},
                          {QStringLiteral("driver"), subjectText(column("driver_id"), false)},
                          {QStringLiteral("vehicle"), subjectText(column("vehicle_id"), true)},
                          {QStringLiteral("trailer"), subjectText(column("trailer_id"), true)}};
    // Called by name, so the printer's class is not needed here. The object must offer an
    // invokable printTicket taking a QJsonObject and a QString; a mismatch shows only at run time.
    QMetaObject::invokeMethod(m_printerObject, "printTicket", Q_ARG(QJsonObject, row), Q_ARG(QString, QStringLiteral("default")));
}
