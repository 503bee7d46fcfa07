/*
 * Records an object's signals as text without declaring a slot for each. The constructor connects
 * the signal it stores at place k to method index slotOffset + k, and qt_metacall() gets k back to
 * look up the signal's name and parameter types.
 */
#include "SignalLog.h"

#include <QVariant>

SignalLog::SignalLog(QObject *source, const QMetaObject &base)
{
    const QMetaObject *meta = source->metaObject();
    const int slotOffset = QObject::staticMetaObject.methodCount();
    // Method indices run from base class to derived class, so starting at the base's count leaves
    // out what it inherits or declares.
    for (int i = base.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // Each watched signal goes to its own index past QObject's methods,
        // which qt_metacall below turns back into the signal.
        QMetaObject::connect(source, i, this, slotOffset + m_signals.size(), Qt::DirectConnection);
        m_signals.append(method);
    }
}

QStringList SignalLog::take()
{
    const QStringList taken = entries;
    entries.clear();
    return taken;
}

int SignalLog::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    // QObject handles its own methods and takes their number off the id; a negative result means
    // nothing is left to do.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signals.size()) {
        const QMetaMethod &method = m_signals.at(id);
        QStringList values;
        // args[0] is the place for a return value, so parameter i sits at args[i + 1].
        for (int i = 0; i < method.parameterCount(); ++i)
            values << QVariant(method.parameterType(i), args[i + 1]).toString();
        entries << QString::fromLatin1(method.name()) + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return id - m_signals.size();
}
