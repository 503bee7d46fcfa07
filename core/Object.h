#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// Base of every configurable device, service and protocol component.
// Components find each other through the process-wide object registry
// (by slash path or numeric id) and are created by class name through the
// class registry.
class Object : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)

public:
    explicit Object(QObject *parent = nullptr);

    int id() const { return m_id; }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    bool busy() const { return m_busy; }

    void setInterface(const QString &name, QObject *object);
    QObject *as(const QString &name);
    bool implements(const QString &name) const;

    template<typename T>
    T *as(const QString &name)
    {
        QObject *o = as(name);
        return o ? reinterpret_cast<T *>(o->qt_metacast(name.toLatin1().constData())) : nullptr;
    }

    // True when the object's class answers the cast by that name: a class in
    // its inheritance, a further base it declares, or an interface identifier.
    static bool answers(const QObject *object, const QString &name);

    static void registerClass(const QMetaObject *metaObject);
    static const QMetaObject *metaObjectOfClass(const QString &className);
    static QMap<QString, const QMetaObject *> classes();

    static void registerObject(const QString &path, QObject *object);
    static QObject *findObject(const QString &pathOrId, const QString &className = QString());
    static QList<QObject *> objectsOfClass(const QString &className);
    // The registry in path order; objects destroyed since registering are left out.
    static QMap<QString, QObject *> objects();
    // Changes whenever something is registered; lets walks over the
    // registry notice that it grew under them.
    static quint64 registryGeneration();

    static bool invoke(QObject *object, const QString &callText);
    static bool invoke(const QString &pathOrId, const QString &callText);

    // Milliseconds during which a repeated error text is only a warning.
    static constexpr qint64 errorRepeatWindow = 60000;

signals:
    void idChanged(int id);
    void pathChanged(QString path);
    void lastErrorChanged(QString lastError);
    void busyChanged(bool busy);

public slots:
    void setId(int id);
    void setPath(QString path);
    bool saveProperty(QString property, QVariant value);
    void setLastError(QString lastError);
    void setBusy(bool busy);

public:
    // Keeps a failure that its source has logged already (a transport's
    // error copied by the component that asked, an owner's error copied into
    // its job): lastError and its signal, without a second log line, so the
    // failure is said once, by its source.
    void takeOverError(const QString &lastError);

private:
    QMap<QString, QObject *> m_interfaces;
    int m_id = 0;
    QString m_path;
    QString m_lastError;
    QDateTime m_lastErrorTime;
    bool m_busy = false;
};
