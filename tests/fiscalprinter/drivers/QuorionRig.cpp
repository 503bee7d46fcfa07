/*
 * Builds a driver by class name and connects both directions between it and the imitator, so the
 * tests need no real port.
 */
#include "QuorionRig.h"

#include "CR21.h"
#include "Object.h"
#include "QPrintFM.h"

#include <QtTest>

QuorionRig::QuorionRig(const QString &className)
{
    for (const QMetaObject *m : {&QUORION::staticMetaObject, &QPrintFM::staticMetaObject, &CR21::staticMetaObject})
        Object::registerClass(m);
    const QMetaObject *meta = Object::metaObjectOfClass(className);
    // Stays null when the class is unknown or is not a QUORION.
    fp.reset(qobject_cast<QUORION *>(meta ? meta->newInstance() : nullptr));
    if (!fp)
        return;
    fp->setObjectName(className);
    QObject::connect(fp.data(), &QUORION::sent, &device, &QuorionImitator::write);
    QObject::connect(&device, &QuorionImitator::received, fp.data(), &QUORION::read);
    device.items.insert(5, {"Sok", 1, "2,00"});
    device.items.insert(17, {"Kafa", 2, "3,50"});
}

bool QuorionRig::drain(int timeoutMs)
{
    // Both conditions are needed: the queue can be empty while the last command still awaits its
    // answer.
    return QTest::qWaitFor([this] { return fp->queuedCommands().isEmpty() && !fp->waitingResponse(); }, timeoutMs);
}

bool QuorionRig::start()
{
    fp->selfInit();
    return QTest::qWaitFor([this] { return fp->pendingReads() == 0; }, 10000) && drain();
}
