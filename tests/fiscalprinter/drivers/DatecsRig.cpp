/*
 * Creates a printer model by its class name, joins it to the imitated device in both directions
 * and then starts it. The signals are connected before selfInit(), so whatever that sends reaches
 * the device.
 */
#include "DatecsRig.h"

#include "DP55BiH.h"
#include "FP1000.h"
#include "FP550.h"
#include "FP600.h"
#include "FP700.h"
#include "FP700BiH.h"
#include "Object.h"
#include "TimeSource.h"

#include <QSignalSpy>
#include <QtTest>

DatecsRig::DatecsRig(const QString &className, DatecsImitator::Model model)
    : device(model)
{
    for (const QMetaObject *m : {&Datecs::staticMetaObject, &FP550::staticMetaObject, &FP600::staticMetaObject,
                                 &FP700::staticMetaObject, &FP1000::staticMetaObject, &FP700BiH::staticMetaObject,
                                 &DP55BiH::staticMetaObject})
        Object::registerClass(m);
    const QMetaObject *meta = Object::metaObjectOfClass(className);
    fp.reset(qobject_cast<Datecs *>(meta ? meta->newInstance() : nullptr));
    // An unknown class, or one that is no Datecs, leaves `fp` null; check it before calling
    // drain().
    if (!fp)
        return;
    fp->setObjectName(className);
    QObject::connect(fp.data(), &Datecs::sent, &device, &DatecsImitator::write);
    QObject::connect(&device, &DatecsImitator::received, fp.data(), &Datecs::read);
    fp->selfInit();
}

DatecsRig::~DatecsRig() = default;

bool DatecsRig::print(FPReceipt &receipt, int timeoutMs)
{
    return printAndWait(fp.data(), receipt, timeoutMs);
}

bool DatecsRig::drain(int timeoutMs)
{
    // Both tests are needed: the queue may be empty while the last command still waits for its
    // reply.
    return QTest::qWaitFor([this]() { return fp->queuedCommands().isEmpty() && !fp->waitingResponse(); }, timeoutMs);
}
