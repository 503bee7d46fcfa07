/*
 * Keeps two process-wide tables, objects by path and meta-objects by class name, and the
 * per-object state that announces its changes by signal. registerObject() files an object and its
 * children recursively; findObject(), objectsOfClass() and objects() read that table, where weak
 * pointers turn null once an object is destroyed. Casting by name goes through answers(), which
 * asks Qt's qt_metacast, and as() falls back on interfaces lent through setInterface().
 */
#include "Object.h"

#include "TimeSource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

namespace {

using Registry = QMap<QString, QPointer<QObject>>;

// Components live as long as the process and the registry holds them: it
// is never destroyed, so they stay reachable until the very end (a static
// destroyed before the exit handlers would leave them looking leaked).
Registry &objectRegistry()
{
    static Registry *registry = new Registry;
    return *registry;
}

// Grows by one on each registration, including one that replaces an entry under the same path.
quint64 generation = 0;

QMap<QString, const QMetaObject *> &classRegistry()
{
    static QMap<QString, const QMetaObject *> registry;
    return registry;
}

QString trObject(const char *text)
{
    return QCoreApplication::translate("Object", text);
}

} // namespace

Object::Object(QObject *parent)
    : QObject(parent)
{
}

void Object::setId(int id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged(id);
}

void Object::setPath(QString path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged(path);
}

bool Object::saveProperty(QString property, QVariant value)
{
    Q_UNUSED(property)
    Q_UNUSED(value)
    return false;
}

void Object::setLastError(QString lastError)
{
    const QDateTime now = TimeSource::now();
    // The same text again is critical only when more than errorRepeatWindow has passed since
    // m_lastErrorTime. With 60000 ms, an error at 0 s repeated at 40 s is a warning that leaves
    // m_lastErrorTime alone, so a repeat at 61 s is critical again.
    if (lastError == m_lastError) {
        if (lastError.isEmpty())
            return;
        if (m_lastErrorTime.isValid() && m_lastErrorTime.msecsTo(now) <= errorRepeatWindow) {
            qWarning() << objectName() << lastError;
            return;
        }
        m_lastErrorTime = now;
        qCritical() << objectName() << lastError;
        return;
    }
    m_lastError = lastError;
    emit lastErrorChanged(lastError);
    if (lastError.isEmpty())
        return;
    m_lastErrorTime = now;
    qCritical() << objectName() << lastError;
}

void Object::takeOverError(const QString &lastError)
{
    if (lastError == m_lastError)
        return;
    m_lastError = lastError;
    // Starts the repeat window, so the same text arriving at setLastError() within it is only a
    // warning.
    m_lastErrorTime = TimeSource::now();
    emit lastErrorChanged(lastError);
}

void Object::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void Object::setInterface(const QString &name, QObject *object)
{
    // Only the plain pointer is kept, so a lent object has to be removed with a null before it is
    // destroyed.
    if (object)
        m_interfaces.insert(name, object);
    else
        m_interfaces.remove(name);
}

bool Object::answers(const QObject *object, const QString &name)
{
    if (!object || name.isEmpty())
        return false;
    const QByteArray latin = name.toLatin1();
    // Const is dropped because qt_metacast is declared non-const; its result is used just as a yes
    // or no.
    return const_cast<QObject *>(object)->qt_metacast(latin.constData()) != nullptr;
}

QObject *Object::as(const QString &name)
{
    // The object's own class wins over an interface stored under the same name.
    if (answers(this, name))
        return this;
    return m_interfaces.value(name, nullptr);
}

bool Object::implements(const QString &name) const
{
    return answers(this, name) || m_interfaces.contains(name);
}

void Object::registerClass(const QMetaObject *metaObject)
{
    if (!metaObject)
        return;
    classRegistry().insert(QString::fromLatin1(metaObject->className()), metaObject);
}

const QMetaObject *Object::metaObjectOfClass(const QString &className)
{
    return classRegistry().value(className, nullptr);
}

QMap<QString, const QMetaObject *> Object::classes()
{
    return classRegistry();
}

void Object::registerObject(const QString &path, QObject *object)
{
    if (!object)
        return;
    // Other objects get a dynamic property, so the child loop can read both kinds through
    // property("path").
    if (auto *o = qobject_cast<Object *>(object))
        o->setPath(path);
    else
        object->setProperty("path", path);
    objectRegistry().insert(path, object);
    ++generation;

    // Children of widgets belong to the widget's own business.
    if (object->isWidgetType())
        return;

    const QObjectList children = object->children();
    for (int i = 0; i < children.size(); ++i) {
        QObject *child = children.at(i);
        // The child's path so far serves as its last segment, and has to be read before the
        // recursive call overwrites it. Under "/a" a child with path "b" becomes "/a/b"; a third
        // child without a path property becomes "/a/2".
        const QVariant childPath = child->property("path");
        if (childPath.isValid())
            registerObject(path + "/" + childPath.toString(), child);
        else
            registerObject(path + "/" + QString::number(i), child);
    }
}

QObject *Object::findObject(const QString &pathOrId, const QString &className)
{
    const Registry &registry = objectRegistry();

    // May return an object other than the candidate: when only a lent interface fits, the lent
    // object is the result.
    auto qualify = [&className](QObject *candidate) -> QObject * {
        if (!candidate)
            return nullptr;
        if (className.isEmpty() || answers(candidate, className))
            return candidate;
        if (auto *o = qobject_cast<Object *>(candidate)) {
            if (o->implements(className))
                return o->as(className);
        }
        return nullptr;
    };

    if (pathOrId.startsWith('/')) {
        if (QObject *found = qualify(registry.value(pathOrId).data()))
            return found;
    } else {
        const int id = pathOrId.toInt();
        // Ids need not be unique: the map runs in path order, so the lowest path that also fits
        // the class wins.
        for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
            QObject *candidate = it.value().data();
            if (!candidate)
                continue;
            const QVariant idValue = candidate->property("id");
            if (!idValue.isValid() || idValue.toInt() != id)
                continue;
            if (QObject *found = qualify(candidate))
                return found;
        }
    }

    if (!className.isEmpty())
        qWarning() << trObject("Search object error, object with path %1 and class %2 not found").arg(pathOrId, className);
    else
        qWarning() << trObject("Search object error, object with path %1 not found").arg(pathOrId);
    return nullptr;
}

QList<QObject *> Object::objectsOfClass(const QString &className)
{
    QList<QObject *> result;
    const Registry &registry = objectRegistry();
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        QObject *candidate = it.value().data();
        if (!candidate)
            continue;
        // Lent interfaces are not considered here, unlike in findObject().
        if (QString::fromLatin1(candidate->metaObject()->className()) == className || answers(candidate, className))
            result.append(candidate);
    }
    return result;
}

QMap<QString, QObject *> Object::objects()
{
    QMap<QString, QObject *> result;
    const Registry &registry = objectRegistry();
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        if (it.value())
            result.insert(it.key(), it.value().data());
    }
    return result;
}

quint64 Object::registryGeneration()
{
    return generation;
}
