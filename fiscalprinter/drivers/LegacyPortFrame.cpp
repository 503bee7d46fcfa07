#include "LegacyPortFrame.h"

#include "CPort.h"
#include "PacketPortLink.h"
#include "PortFr.h"

#include <QFrame>
#include <QMetaObject>

namespace LegacyPortFrame {

namespace {
Factory &factory()
{
    static Factory installed;
    return installed;
}
} // namespace

void setFactory(Factory f)
{
    factory() = std::move(f);
}

QFrame *create()
{
    return factory() ? factory()() : new PortFr;
}

void setPort(QFrame *frame, QObject *port)
{
    if (auto *portFrame = qobject_cast<PortFr *>(frame)) {
        portFrame->setPort(qobject_cast<CPort *>(port));
        return;
    }
    PacketPortLink::callWithObject(frame, "setPort", port);
}

void refresh(QFrame *frame)
{
    if (frame)
        QMetaObject::invokeMethod(frame, "Prikazi", Qt::DirectConnection);
}

} // namespace LegacyPortFrame
