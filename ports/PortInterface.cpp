/*
 * Wires two components that need share no base class beyond QObject. setPort() finds the target by
 * path, checks through the meta-object that it has the needed slot and signal, and then connects
 * both directions by signature.
 */
#include "PortInterface.h"

#include "Object.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>

namespace {

bool hasMethod(const QMetaObject *meta, const char *signature, QMetaMethod::MethodType type)
{
    // The lookup compares text, so the signature must be in Qt's normalized form; an unknown one
    // gives -1.
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0 && meta->method(index).methodType() == type;
}

// Anything that speaks the byte-stream convention can be wired: it needs a
// `write(QByteArray)` slot and a `received(QByteArray)` signal.
bool speaksByteStream(const QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    return hasMethod(meta, "write(QByteArray)", QMetaMethod::Slot)
        && hasMethod(meta, "received(QByteArray)", QMetaMethod::Signal);
}

} // namespace

void PortInterface::setPort(QString path)
{
    // The interface is no QObject itself, so this casts across to the implementer's other base and
    // gives null if there is none.
    auto *self = dynamic_cast<QObject *>(this);
    if (!self)
        return;
    QObject *port = Object::findObject(path);
    if (!port) {
        qCritical() << self->objectName() << ": " << path << " nije pronadjen";
        return;
    }
    if (!speaksByteStream(port)) {
        qCritical() << self->objectName() << ": " << port->objectName() << " nije klase PortInterface,";
        return;
    }
    QObject::connect(self, SIGNAL(sent(QByteArray)), port, SLOT(write(QByteArray)), Qt::AutoConnection);
    QObject::connect(port, SIGNAL(received(QByteArray)), self, SLOT(read(QByteArray)), Qt::AutoConnection);
}
