/*
 * Calls port and frame members by name through Qt's meta-object system, so callers need no port
 * class. Packets go out through invokeMethod(), while modem lines and object arguments first look
 * the member up, because a missing member has its own outcome there. The calls are direct: they
 * run in the caller's thread and finish before returning.
 */
#include "PacketPortLink.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

namespace PacketPortLink {

namespace {

int methodIndex(const QObject *target, const char *name, int parameters)
{
    const QMetaObject *mo = target->metaObject();
    // Searched from the end, where the most derived class's methods stand, so a redeclared member
    // wins over the base's. Signals of the same name are passed over.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() == name && m.parameterCount() == parameters
            && m.methodType() != QMetaMethod::Signal)
            return i;
    }
    return -1;
}

bool line(QObject *port, const char *name)
{
    if (!port)
        return false;
    const int index = methodIndex(port, name, 0);
    if (index < 0)
        return true;
    // Stays false if the member cannot be invoked with a bool result.
    bool set = false;
    port->metaObject()->method(index).invoke(port, Qt::DirectConnection, Q_RETURN_ARG(bool, set));
    return set;
}

} // namespace

bool send(QObject *port, const QByteArray &bytes)
{
    if (!port)
        return false;
    if (QMetaObject::invokeMethod(port, "PosaljiPaket", Qt::DirectConnection, Q_ARG(QByteArray, bytes)))
        return true;
    qWarning() << port->metaObject()->className() << port->objectName() << "ne salje pakete";
    return false;
}

bool sendChar(QObject *port, char byte)
{
    if (!port)
        return false;
    if (QMetaObject::invokeMethod(port, "PosaljiZnak", Qt::DirectConnection, Q_ARG(char, byte)))
        return true;
    // A port without the one-byte send still takes a one-byte packet.
    return send(port, QByteArray(1, byte));
}

bool dataSetReady(QObject *port)
{
    return line(port, "dsr");
}

bool clearToSend(QObject *port)
{
    return line(port, "cts");
}

bool callWithObject(QObject *target, const char *name, QObject *argument)
{
    if (!target)
        return false;
    const int index = methodIndex(target, name, 1);
    if (index < 0) {
        qWarning() << target->metaObject()->className() << "nema clan" << name;
        return false;
    }
    const QMetaMethod m = target->metaObject()->method(index);
    const QByteArray type = m.parameterTypes().value(0);
    // The declared type without its star names the class to check: "CPort*" gives "CPort". A null
    // argument skips that check and is passed on as null.
    const QByteArray className = type.left(type.size() - 1);
    if (!type.endsWith('*') || (argument && !argument->inherits(className.constData()))) {
        qWarning() << target->metaObject()->className() << name << "ne prima" << (argument ? argument->metaObject()->className() : "");
        return false;
    }
    // Object pointers share one representation: the argument is passed
    // under the type name the member declares.
    return m.invoke(target, Qt::DirectConnection, QGenericArgument(type.constData(), &argument));
}

} // namespace PacketPortLink
