/*
 * Reads one property row and carries a changed value over to the running component. setValue
 * stores the text in the record, then object() finds the component through ObjectModel's row and
 * the Object registry, and the text is either invoked or set as a property.
 */
#include "ObjectProperty.h"

#include "Object.h"
#include "ObjectModel.h"

#include <QThread>

ObjectProperty::ObjectProperty()
{
    setTableName(QStringLiteral("object_property"));
}

QString ObjectProperty::value() const
{
    return Record::value(QStringLiteral("value")).toString();
}

int ObjectProperty::objectId() const
{
    return Record::value(QStringLiteral("object_id")).toInt();
}

int ObjectProperty::active() const
{
    return Record::value(QStringLiteral("active")).toInt();
}

QString ObjectProperty::objectName() const
{
    return Record::value(QStringLiteral("object_name")).toString();
}

QString ObjectProperty::objectClass() const
{
    return Record::value(QStringLiteral("object_class")).toString();
}

bool ObjectProperty::isMethod() const
{
    // The name decides when there is one: "stop()" is a method, "speed" is not. Without a name the
    // value has to look like a call, as "start(1)" does.
    const QString n = name();
    if (!n.isEmpty())
        return n.endsWith(QLatin1String("()"));
    return value().contains('(');
}

QObject *ObjectProperty::object() const
{
    const Record *row = ObjectModel::instance()->row(objectId());
    // A component that was not created has no row here, so a new value then stays in the record
    // only.
    if (!row)
        return nullptr;
    return Object::findObject(ObjectModel::pathOf(row));
}

void ObjectProperty::setValue(const QString &text)
{
    Record::setValue(QStringLiteral("value"), text);
    QObject *component = object();
    if (!component)
        return;
    if (isMethod()) {
        Object::invoke(component, text);
        return;
    }
    const QByteArray property = name().toUtf8();
    if (component->thread() != QThread::currentThread()) {
        // A component living in another thread takes its settings there.
        QMetaObject::invokeMethod(component, [component, property, text] {
            component->setProperty(property.constData(), text);
        }, Qt::QueuedConnection);
        return;
    }
    component->setProperty(property.constData(), text);
}
