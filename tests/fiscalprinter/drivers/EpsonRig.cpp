/*
 * Creates the driver through the class registry, joins it to the imitator in both directions and
 * only then initialises it, so its first bytes already reach the device.
 */
#include "EpsonRig.h"

#include "Object.h"

#include <QtTest>

EpsonRig::EpsonRig()
{
    Object::registerClass(&EpsonTMT81F::staticMetaObject);
    const QMetaObject *meta = Object::metaObjectOfClass(QStringLiteral("EpsonTMT81F"));
    fp.reset(qobject_cast<EpsonTMT81F *>(meta ? meta->newInstance() : nullptr));
    if (!fp)
        return;
    fp->setObjectName(QStringLiteral("EpsonTMT81F"));
    QObject::connect(fp.data(), &EpsonTMT81F::sent, &device, &EpsonImitator::write);
    QObject::connect(&device, &EpsonImitator::received, fp.data(), &EpsonTMT81F::read);
    fp->selfInit();
}

EpsonRig::~EpsonRig()
{
    // Members are destroyed in reverse order, device first, so the driver is released here while
    // the device and clock still exist.
    fp.reset();
}

bool EpsonRig::print(FPReceipt &receipt, int timeoutMs)
{
    return printAndWait(fp.data(), receipt, timeoutMs);
}

bool EpsonRig::drain(int timeoutMs)
{
    return QTest::qWaitFor([this]() { return fp->queuedCommands().isEmpty() && !fp->waitingResponse(); },
                           timeoutMs);
}

void EpsonRig::pass(qint64 msecs)
{
    clock.advance(msecs);
    QTest::qWait(120);
}
