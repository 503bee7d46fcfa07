#pragma once

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>

// Every signal an object emits, in order, with its arguments, written like
// "occupiedChanged(10)" or "full()". Only the signals declared below the
// given base class are watched (not objectNameChanged and the like).
class SignalLog : public QObject
{
public:
    SignalLog(QObject *source, const QMetaObject &base);

    QStringList entries;
    QStringList take();

    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    QList<QMetaMethod> m_signals;
};
