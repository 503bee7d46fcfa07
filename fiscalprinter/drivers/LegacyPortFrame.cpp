#include "LegacyPortFrame.h"

#include "PacketPortLink.h"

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
    return factory() ? factory()() : nullptr;
}

void setPort(QFrame *frame, QObject *port)
{
    PacketPortLink::callWithObject(frame, "setPort", port);
}

void refresh(QFrame *frame)
{
    if (frame)
        QMetaObject::invokeMethod(frame, "Prikazi", Qt::DirectConnection);
}

} // namespace LegacyPortFrame
