#pragma once

#include <QByteArray>

class QObject;

// How the older printer classes reach their packet port and its traffic
// frame. Both live with the port layer; the printers call them through
// their slots and invokable members by name, so any object with the
// packet port's members serves: the port itself, a concentrator's channel
// or an imitated port.
namespace PacketPortLink {

// The port's PosaljiPaket(QByteArray) and PosaljiZnak(char). False when
// the port is null or lacks the member (logged).
bool send(QObject *port, const QByteArray &bytes);
bool sendChar(QObject *port, char byte);

// A modem line the port reports through an invokable dsr() or cts(). A
// port without modem lines (a socket, a channel) counts as connected and
// ready: its traffic says more than a line it does not have.
bool dataSetReady(QObject *port);
bool clearToSend(QObject *port);

// Calls target's invokable member `name` with one object argument,
// whatever object pointer type it declares (the traffic frame's setPort).
bool callWithObject(QObject *target, const char *name, QObject *argument);

} // namespace PacketPortLink
