/*
 * Creates a printer driver from its class name, joins it to the imitated device by signals, and
 * offers waits that keep the event loop turning until the driver is idle.
 */
#include "TremolRig.h"

#include "Object.h"
#include "TremolFP03.h"
#include "TremolFP05.h"
#include "TremolFP15.h"

#include <QSignalSpy>
#include <QtTest>

TremolRig::TremolRig(const QString &className)
{
    for (const QMetaObject *m : {&Tremol::staticMetaObject, &TremolFP03::staticMetaObject,
                                 &TremolFP05::staticMetaObject, &TremolFP15::staticMetaObject})
        Object::registerClass(m);
    const QMetaObject *meta = Object::metaObjectOfClass(className);
    // An unknown class, or one that is no Tremol, leaves fp null; drain() and settle() dereference
    // it unchecked.
    fp.reset(qobject_cast<Tremol *>(meta ? meta->newInstance() : nullptr));
    if (!fp)
        return;
    fp->setObjectName(className);
    // Both directions are joined before selfInit(), so nothing sent from there can miss the
    // device.
    QObject::connect(fp.data(), &Tremol::sent, &device, &TremolImitator::write);
    QObject::connect(&device, &TremolImitator::received, fp.data(), &Tremol::read);
    fp->selfInit();
}

TremolRig::~TremolRig()
{
    // Members die in reverse order, device before fp; resetting here ends the driver while device
    // and clock still exist.
    fp.reset();
}

bool TremolRig::print(FPReceipt &receipt, int timeoutMs)
{
    return printAndWait(fp.data(), receipt, timeoutMs);
}

bool TremolRig::drain(int timeoutMs)
{
    return QTest::qWaitFor([this]() { return fp->queuedCommands().isEmpty() && !fp->waitingResponse(); },
                           timeoutMs);
}

bool TremolRig::settle(int timeoutMs)
{
    return QTest::qWaitFor(
        [this]() { return fp->pendingReads() == 0 && fp->queuedCommands().isEmpty() && !fp->waitingResponse(); },
        timeoutMs);
}

void TremolRig::passDeadline(qint64 msecs)
{
    // Only moves the clock; the driver's timers need a running event loop, such as drain(), to
    // notice.
    clock.advance(msecs);
}
