/*
 * Exchanges JSON objects with a terminal through an inner relay port, which setPort joins to the
 * real one. Incoming data passes from the port to the relay and on to read(), which sets the
 * option, decides a code or hands on a picture; replies go back through writeMessage and the
 * relay. The chosen option is kept between messages and applies to later codes until another
 * replaces it. Grants and denials reach the terminal through the base class's signals, and code()
 * adds the full access record.
 */
#include "CheckpointServer.h"

#include "Access.h"
#include "AccessCenter.h"
#include "Card.h"
#include "CardModel.h"
#include "Port.h"
#include "SubjectGraph.h"
#include "SubjectGraphModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSortFilterProxyModel>
#include <QTimer>

CheckpointServer::CheckpointServer(QObject *parent)
    : AccessPoint(parent)
{
    construct();
}

CheckpointServer::CheckpointServer()
    : AccessPoint(nullptr)
{
    construct();
}

CheckpointServer::~CheckpointServer() = default;

// Shared by both constructors. The relay exists from the start, so the connections to this object
// are made once here and do not depend on when setPort is called.
void CheckpointServer::construct()
{
    m_relay = new Port(this);
    m_relay->setObjectName(QStringLiteral("relay"));
    m_pongTimer = new QTimer(this);
    m_pongTimer->setInterval(pongInterval);
    connect(m_relay, &Port::received, this, &CheckpointServer::read);
    connect(m_relay, &Port::connected, this, &CheckpointServer::onConnected);
    connect(m_relay, &Port::disconnected, this, &CheckpointServer::onDisconnected);
    connect(m_relay, &Port::isOpenChanged, this, &CheckpointServer::connectedChanged);
    connect(m_pongTimer, &QTimer::timeout, this, &CheckpointServer::pong);
    connect(this, &AccessPoint::accessDenied, this, &CheckpointServer::onDenied);
    connect(this, &AccessPoint::accessGranted, this, &CheckpointServer::onGranted);
}

bool CheckpointServer::connected() const
{
    return m_relay->isOpen();
}

void CheckpointServer::setPort(QString path)
{
    // The cast gives null both for a missing object and for one that is not a Port, so either ends
    // in the same error.
    auto *port = qobject_cast<Port *>(Object::findObject(path, QStringLiteral("Port")));
    if (!port) {
        qCritical() << objectName() << tr("Port object %1 not found").arg(path);
        return;
    }
    // Only changes of state are passed on from here, so the relay hears of an opening that happens
    // after this call.
    connect(port, &Port::isOpenChanged, m_relay, &Port::setIsOpen);
    connect(m_relay, &Port::sent, port, &Port::write);
    connect(port, &Port::received, m_relay, &Port::read);
}

void CheckpointServer::writeMessage(const QJsonObject &message)
{
    m_relay->write(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

void CheckpointServer::onConnected()
{
    // Without the ingress model there are no options to offer, and the keep-alive is not started
    // for this connection either.
    if (!ingressModel()) {
        qCritical() << objectName() << "IngressModel nije jos ucitan";
        return;
    }
    const QJsonArray options = optionsArray(false);
    qDebug() << objectName() << "Sending exit options " << options.size();
    const QJsonObject message{{QStringLiteral("options"), options}};
    qDebug() << objectName() << QJsonDocument(message).toJson(QJsonDocument::Compact);
    writeMessage(message);
    m_pongTimer->start();
}

void CheckpointServer::onDisconnected()
{
    m_pongTimer->stop();
}

// Sent on the timer's beat, not in answer to a message from the terminal.
void CheckpointServer::pong()
{
    qDebug() << objectName() << " Sending pong";
    writeMessage(QJsonObject{{QStringLiteral("pong"), true}});
}

void CheckpointServer::onGranted()
{
    qDebug() << objectName() << "Sending access granted";
    writeMessage(QJsonObject{{QStringLiteral("granted"), true}});
}

void CheckpointServer::onDenied()
{
    qDebug() << objectName() << "Sending access denied";
    writeMessage(QJsonObject{{QStringLiteral("granted"), false}});
}

void CheckpointServer::setOption(int option)
{
    if (m_option == option)
        return;
    m_option = option;
    emit optionChanged(option);
}

void CheckpointServer::read(QByteArray data)
{
    qDebug() << objectName() << "parsing data";
    if (data.size() > maxMessageSize) {
        setLastError(QStringLiteral("Poruka terminala je prevelika: %1 bajtova").arg(data.size()));
        qWarning() << objectName() << lastError();
        return;
    }
    // Each block of data must be one whole JSON object. Broken or partial text parses to an empty
    // object and is dropped without an answer, as is a message that admits() turns down.
    const QJsonObject message = QJsonDocument::fromJson(data).object();
    if (message.isEmpty() || !admits(message))
        return;
    // Handled before the code, so a message carrying both is decided with the new option. A value
    // that is not a whole number reads as 0, which clears the option.
    if (message.contains(QStringLiteral("buyer-option")))
        setOption(message.value(QStringLiteral("buyer-option")).toInt());
    if (message.contains(QStringLiteral("code")))
        code(message);
    if (message.contains(QStringLiteral("capture")))
        capture(message);
}

void CheckpointServer::code(const QJsonObject &message)
{
    QString code = message.value(QStringLiteral("code")).toString();
    // Without a type the code is a raw serial number and is converted; with one it is used as
    // received. The lookup is for "mifare" in both cases.
    if (!message.contains(QStringLiteral("type"))) {
        const QString converted = wiegand26(code);
        qDebug() << objectName() << tr("Code %1 converted  to %2").arg(code, converted);
        code = converted;
    }
    const QString type = QStringLiteral("mifare");
    Card *card = CardModel::instance()->findCard(code, type);
    Card unknown;
    // An unknown code still goes to a decision, carried by a temporary card that lasts until this
    // method returns.
    if (!card) {
        unknown.setCode(code);
        unknown.setType(type);
        card = &unknown;
    }
    // The picked option goes to the decision as its choice, so the stored
    // event is the decided one and is never written over afterwards.
    int choice = 0;
    // A choice of 0 leaves the checkpoint's own option in force; an id that is no longer in the
    // subject graph falls back to that too.
    if (m_option != 0) {
        if (SubjectGraphModel::instance()->rowsById.contains(m_option))
            choice = m_option;
        else
            qWarning() << objectName() << "Odabrana opcija" << m_option << "ne postoji, vazi opcija kontrolne tacke";
    }
    Access *access = requestAccess(card, choice);
    const QJsonObject answer{{QStringLiteral("access"), access->toJson()}};
    if (recordDebugEnabled())
        qDebug() << objectName() << "Access Response: " << QJsonDocument(answer).toJson(QJsonDocument::Compact).size();
    writeMessage(answer);
}

void CheckpointServer::capture(const QJsonObject &message)
{
    QJsonObject file = message.value(QStringLiteral("capture")).toObject();
    qCritical() << objectName() << "Stigao fajl " << file.value(QStringLiteral("name")).toString();
    file.insert(QStringLiteral("saved"), false);
    QObject *sync = AccessCenter::instance()->as(QStringLiteral("AccessSync"));
    // The slot is called by name because the object is known here only as a QObject; the call
    // fails if it has no such slot.
    if (!sync || !QMetaObject::invokeMethod(sync, "queueFile", Q_ARG(QJsonObject, file))) {
        setLastError(QStringLiteral("Slika %1 nije predata sinhronizaciji: nema objekta AccessSync")
                         .arg(file.value(QStringLiteral("name")).toString()));
        qCritical() << objectName() << lastError();
        return;
    }
    // Comes after queueing, so that the roll call asked for here finds the new file.
    QMetaObject::invokeMethod(sync, "syncNow");
}

// Builds 26 bits: an even parity bit for the upper 12 data bits, 24 data bits, and an odd parity
// bit for the lower 12. "04A1B2C3" is reversed to "C3B2A104", of which "B2A104" is kept. B2A has
// six bits set, so the first parity bit is 0; 104 has two, so the last is 1. Shifted left by one
// with 1 added, the result is "01654209".
QString CheckpointServer::wiegand26(const QString &serial)
{
    // The reader gives the serial number least significant byte first.
    QString text = serial;
    QString reversed;
    while (!text.isEmpty()) {
        const int take = qMin(2, text.size());
        reversed += text.right(take);
        text.chop(take);
    }
    const QString digits = reversed.right(6);
    bool ok = false;
    quint32 number = digits.toUInt(&ok, 16);
    // Text that is not hexadecimal counts as 0, so an empty serial gives "00000001": no data bits,
    // only the odd parity bit.
    if (!ok)
        number = 0;
    quint32 high = digits.left(3).toUInt(&ok, 16);
    if (!ok)
        high = 0;
    quint32 low = digits.right(3).toUInt(&ok, 16);
    if (!ok)
        low = 0;
    const quint32 even = (qPopulationCount(high) % 2 == 1) ? 1 : 0;
    const quint32 odd = (qPopulationCount(low) % 2 == 0) ? 1 : 0;
    // 33554432 is 2 to the 25th, the place of the leading parity bit just above the shifted data.
    const quint32 code = (number << 1) + odd + even * 33554432u;
    return QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}
