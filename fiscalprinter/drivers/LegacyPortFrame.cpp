/*
 * Makes the traffic frame and hands it its port, with a direct call for a PortFr and a call by
 * name for other frames.
 */
#include "LegacyPortFrame.h"

#include "CPort.h"
#include "PortFr.h"

#include <QDebug>
#include <QFrame>
#include <QMetaObject>

namespace LegacyPortFrame {

namespace {
Factory &factory()
{
    // Built on first use, so setFactory() may run during static initialisation.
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
    // An empty factory selects PortFr.
    return factory() ? factory()() : new PortFr;
}

void setPort(QFrame *frame, CPort *port)
{
    if (auto *portFrame = qobject_cast<PortFr *>(frame)) {
        portFrame->setPort(port);
        return;
    }
    if (frame && !QMetaObject::invokeMethod(frame, "setPort", Qt::DirectConnection, Q_ARG(QObject *, port)))
        qWarning() << frame->metaObject()->className() << "ne prima port";
}

void refresh(QFrame *frame)
{
    if (frame)
        QMetaObject::invokeMethod(frame, "Prikazi", Qt::DirectConnection);
}

} // namespace LegacyPortFrame
