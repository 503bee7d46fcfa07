/*
 * Gives a class without a QObject base its place in the signal chain through a private inner port.
 * Incoming chunks go from the found port to the inner port's read(), out as its `received` and
 * into the virtual read(); write() takes the opposite way through `sent`.
 */
#include "PortGadget.h"

#include "Port.h"

#include <QDebug>

PortGadget::PortGadget()
    : m_inner(new Port)
{
    m_inner->setObjectName(QStringLiteral("PortGadget"));
    // The inner port is also the context object, so the connection that captures `this` ends with
    // it.
    QObject::connect(m_inner.get(), &Port::received, m_inner.get(), [this](QByteArray data) { read(data); },
                     Qt::DirectConnection);
}

PortGadget::~PortGadget() = default;

void PortGadget::setPort(QString path)
{
    auto *found = qobject_cast<Port *>(Object::findObject(path, QStringLiteral("Port")));
    if (!found) {
        qCritical() << "PortGadget::setPort" << path << " Port nije pronadjen";
        return;
    }
    // Stored only after the lookup succeeded, so a failed call keeps the previous path.
    m_port = path;
    QObject::connect(found, SIGNAL(received(QByteArray)), m_inner.get(), SLOT(read(QByteArray)));
    QObject::connect(m_inner.get(), SIGNAL(sent(QByteArray)), found, SLOT(write(QByteArray)));
    QObject::connect(found, &Port::isOpenChanged, m_inner.get(), &Port::setIsOpen);
}

bool PortGadget::connected() const
{
    return m_inner->isOpen();
}

qint64 PortGadget::write(QByteArray data)
{
    return m_inner->write(data);
}

void PortGadget::open()
{
    qCritical() << "//TODO Pozivanje PortGadget::open ";
}
