/*
 * Writes a property's current value into a line edit each time the connected signal fires. The
 * edit is the follower's parent, so it outlives the follower and m_edit needs no guard, while the
 * target may vanish first and is checked.
 */
#include "PropertyFollower.h"

#include <QLineEdit>
#include <QMetaMethod>

PropertyFollower::PropertyFollower(QObject *target, const QByteArray &property, QLineEdit *edit)
    : QObject(edit)
    , m_target(target)
    , m_property(property)
    , m_edit(edit)
{
}

bool PropertyFollower::follow(int signalIndex)
{
    if (!m_target || signalIndex < 0)
        return false;
    const QMetaMethod signal = m_target->metaObject()->method(signalIndex);
    // refresh() takes no parameters, so a signal with any parameters can be connected to it.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
    return bool(connect(m_target, signal, this, slot));
}

void PropertyFollower::refresh()
{
    if (m_target)
        m_edit->setText(textOf(m_target->property(m_property.constData())));
}

QString PropertyFollower::textOf(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toInt());
    case QMetaType::UChar:
        return QString::number(value.toUInt());
    default:
        return value.toString();
    }
}
