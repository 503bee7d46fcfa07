/*
 * Builds the program's components from database rows and sets them up. loadObjects creates the
 * instances and enters them in the Object registry; loadConnections finds both ends of each
 * connection there, and loadProperties walks the same registry to apply settings. loadObjects has
 * to run first, since it also fills the list of components left out for want of a display, which
 * loadConnections consults. Values from the config string and from the property rows both end in
 * setObjectProperty, which sets a property or invokes a method. saveProperty goes the other way
 * and writes a value back to its row.
 */
#include "ObjectModel.h"

#include "ActiveMask.h"
#include "Baza.h"
#include "DeferredExit.h"
#include "Object.h"
#include "SecretColumns.h"
#include "SqlQuery.h"

#include <QApplication>
#include <QDebug>
#include <QLayout>
#include <QWidget>
#include <QMetaType>
#include <QPointer>
#include <QSqlError>
#include <QSqlRecord>
#include <QSystemTrayIcon>
#include <QThread>
#include <QUrl>

bool legacyObjectConfig = true;

namespace {

QString trModel(const char *text)
{
    return QCoreApplication::translate("ObjectModel", text);
}

// A pass phrase set from the component tables never reaches the log.
QString loggedValue(const QString &name, const QString &value)
{
    // An empty secret is shown as empty, so the log still tells that none was set.
    return SecretColumns::isSecret(name) && !value.isEmpty() ? SecretColumns::maskText() : value;
}

QString percentDecoded(const QString &text)
{
    // Values are decoded after the config string has been split, so a stored "a%3Bb" arrives as
    // "a;b" without ending its item early.
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The mask as a number: it is pasted into SQL, so text never goes in raw.
QString maskCondition()
{
    bool ok = false;
    const int mask = ActiveMask::number(&ok);
    if (!ok)
        qWarning() << "Aktivna maska nije broj:" << ActiveMask::text();
    // A row is taken when it shares a bit with the mask. With mask 4, active 6 gives 6 & 4 = 4 and
    // is loaded, active 3 gives 0 and is left out. A mask that is no number is logged above, and
    // the query still runs with the number that came back.
    return QStringLiteral("(active & %1) and (active <> 0)").arg(mask);
}

// The meta-object a class name creates, as createInstance finds it.
const QMetaObject *metaObjectOf(const QString &className)
{
    // The lookup order must stay the same as in createInstance: registered meta-types first, then
    // the Object classes. Otherwise needsDisplay could judge a different class from the one that
    // gets created.
    const int type = QMetaType::type(className.toUtf8().constData());
    if (type != QMetaType::UnknownType)
        return QMetaType::metaObjectForType(type);
    return Object::metaObjectOfClass(className);
}

// Widgets, layouts and the tray icon exist only in a widgets application:
// constructing one in the console service ends the process.
bool needsDisplay(const QString &className)
{
    const QMetaObject *mo = metaObjectOf(className);
    // An unknown class counts as needing no display, so it goes on to createInstance, which
    // reports it.
    return mo
           && (mo->inherits(&QWidget::staticMetaObject) || mo->inherits(&QLayout::staticMetaObject)
               || mo->inherits(&QSystemTrayIcon::staticMetaObject));
}

bool isMethodCallName(const QString &name)
{
    // For such names the value is the call and the name only says so: an empty name, "invoke" or
    // one like "start()" makes setObjectProperty invoke the value instead of setting a property.
    return name.isEmpty() || name == QLatin1String("invoke") || name.endsWith(QLatin1String("()"));
}

} // namespace

ObjectModel::ObjectModel(QObject *parent)
    : SyncTableTemplate<Record>(parent)
{
    setObjectName(QStringLiteral("ObjectModel"));
}

ObjectModel *ObjectModel::instance()
{
    // Created at the first call and not deleted at program end, so the pointer stays usable while
    // static objects are being destroyed.
    static ObjectModel *model = new ObjectModel;
    return model;
}

// No columns and no data: the model serves as a store of rows looked up by id, not as something
// for a view to show.
int ObjectModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant ObjectModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

QString ObjectModel::pathOf(const Record *row)
{
    // loadObjects registers components under this path and ObjectProperty::object looks them up by
    // it, so both have to keep using the same rule. A row with id 12 and a NULL path gives "/12".
    const QVariant path = row->value(QStringLiteral("path"));
    if (path.isNull())
        return QStringLiteral("/") + row->value(QStringLiteral("id")).toString();
    return path.toString();
}

QObject *ObjectModel::createInstance(const QString &className)
{
    // Tries the meta-type system first, then the classes known to Object. A name that is a
    // registered meta-type but can't be created as a QObject ends in null here, without trying the
    // second way. The new object has no parent.
    const int type = QMetaType::type(className.toUtf8().constData());
    if (type != QMetaType::UnknownType) {
        const QMetaObject *mo = QMetaType::metaObjectForType(type);
        // A pointer type such as "Foo*" is turned away: create() would then return the address of
        // a new pointer, not of an object, and the cast below would be wrong.
        if (mo && mo->inherits(&QObject::staticMetaObject) && (QMetaType::typeFlags(type) & QMetaType::PointerToQObject) == 0) {
            // The cast from void * holds only when the QObject part lies at the start of the
            // object, so QObject has to come first among the base classes.
            if (void *value = QMetaType::create(type))
                return static_cast<QObject *>(value);
        }
        qCritical() << trModel("Class %1 does not inherit QObject").arg(className);
        return nullptr;
    }
    if (const QMetaObject *mo = Object::metaObjectOfClass(className)) {
        // Called without arguments, so the class needs an invokable constructor whose parameters
        // all have defaults, like "QObject *parent = nullptr".
        QObject *object = mo->newInstance();
        if (!object)
            qCritical() << trModel(" Cannot create instance of class %1, is constuctor declared with Q_INVOKABLE?").arg(className);
        return object;
    }
    qCritical() << trModel("Class %1 does not exist").arg(className);
    return nullptr;
}

bool ObjectModel::canReadTables(QString *error)
{
    QSqlDatabase db = Baza::instance()->database();
    for (const char *table : {"object", "object_property", "object_connection"}) {
        QSqlQuery q = sqlQuery(QString(), db);
        // The condition is never true: the server checks that the table exists and may be read,
        // but sends no rows. The first table that fails ends the check.
        if (q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(table))))
            continue;
        if (error)
            *error = QLatin1String(table) + QStringLiteral(": ") + q.lastError().text();
        qCritical() << objectName() << "Tabela komponenti se ne moze procitati" << table << q.lastError().text();
        return false;
    }
    return true;
}

// A row whose component can't be created is logged and skipped, and the load still returns true.
// Records of created components collect in a local index and go to the model in one step at the
// end; records of skipped rows are deleted here.
bool ObjectModel::loadObjects(QString *error)
{
    qDebug() << objectName() << QString::fromUtf8("Učitavanje objekata...");
    QSqlQuery q = sqlQuery(QString(), Baza::instance()->database());
    // Ascending id is the creation order: a component with a lower id is created and registered
    // before the constructor of a later one runs.
    if (!q.exec(QStringLiteral("SELECT * FROM object  WHERE ") + maskCondition() + QStringLiteral(" order by id ASC"))) {
        qCritical() << objectName() << "Greska ucitavanja objekata iz baze " << q.lastError().text();
        if (error)
            *error = QStringLiteral("object: ") + q.lastError().text();
        return false;
    }

    QMap<int, Record *> index;
    m_withoutDisplay.clear();
    while (q.next()) {
        auto *record = new Record;
        record->setTableName(QStringLiteral("object"));
        record->fromSqlRecord(q.record());
        const int id = record->id();
        const QString idText = record->value("id").toString();
        const QString className = record->value("class").toString();
        const QString name = record->value("name").toString();
        const QString config = record->value("config").toString();
        const QString path = pathOf(record);

        if (!qobject_cast<QApplication *>(QCoreApplication::instance()) && needsDisplay(className)) {
            qInfo() << "Komponenta" << path << "klase" << className
                    << "zahtijeva graficki interfejs i nije kreirana (program radi bez GUI)";
            // Both forms are kept because a connection row may name its end by path or by id.
            m_withoutDisplay << path << idText;
            delete record;
            continue;
        }
        QObject *component = createInstance(className);
        if (!component) {
            qCritical() << "Ne moze se kreirati objekat klase " << className;
            delete record;
            continue;
        }
        qDebug() << "Kreiran objekat klase " << className;
        component->setObjectName(name);
        // These properties are read back later: loadObjectProperties finds the rows by "id" and
        // applyConfigString takes its text from "configString". On a class that doesn't declare
        // them, Qt keeps them as dynamic properties.
        component->setProperty("id", id);
        component->setProperty("path", path);
        if (component->thread() == QThread::currentThread())
            component->setProperty("configString", config);
        else
            qCritical() << name << "is in different thread, cannot set objConfig " << config;
        Object::registerObject(path, component);

        // With a repeated id the later row wins. The earlier record is deleted first, because
        // insert() would only replace the pointer and leak it.
        if (Record *earlier = index.value(id, nullptr))
            delete earlier;
        index.insert(id, record);
        if (id < lowestId)
            lowestId = id;

        // A component's construction (the updater's schema steps) may have
        // lost the server: the components after it, and their settings,
        // would be read from a connection that is gone.
        if (!Baza::instance()->database().isOpen()) {
            const QString lost = Baza::instance()->lastError();
            qCritical().noquote() << objectName() << "Veza sa bazom je prekinuta pri kreiranju objekta" << path << lost;
            if (error)
                *error = lost;
            // Components created so far stay registered, so their rows still go to the model and
            // row() answers for them.
            resetToIndex(index);
            return false;
        }
    }

    resetToIndex(index);
    return true;
}

void ObjectModel::loadConnections()
{
    qDebug() << " - - object_connection - - ";
    QSqlQuery q = sqlQuery(QString(), Baza::instance()->database());
    // The columns are named one by one because the loop below reads them by position, 0 to 4.
    if (!q.exec(QStringLiteral("Select id, emiter_id, `signal`, receiver_id, `slot` FROM object_connection WHERE ") + maskCondition())) {
        qCritical() << q.lastError().text();
        return;
    }
    QStringList names;
    const QSqlRecord header = q.record();
    for (int i = 0; i < header.count(); ++i)
        names.append(header.fieldName(i));
    qDebug() << names.join('\t');

    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values.append(q.value(i).toString());
        qDebug() << values.join('\t');
        const QString id = values.at(0);
        const QString emiter = values.at(1);
        const QString signal = values.at(2);
        const QString receiverId = values.at(3);
        const QString slot = values.at(4);

        // A component left out for want of a display takes its wiring along.
        if (m_withoutDisplay.contains(emiter) || m_withoutDisplay.contains(receiverId)) {
            qInfo() << "Veza" << id << "nije uspostavljena: komponenta bez grafickog interfejsa" << emiter << receiverId;
            continue;
        }
        // A row with a missing end is logged and skipped, and the remaining connections are still
        // made.
        QObject *sender = Object::findObject(emiter);
        if (!sender) {
            qCritical() << trModel(" emiter object id: %1 not found").arg(emiter);
            continue;
        }
        QObject *receiver = Object::findObject(receiverId);
        if (!receiver) {
            qCritical() << trModel(" receiver object id: %1 not found").arg(receiverId);
            continue;
        }
        const QByteArray signalText = signal.toLatin1();
        const QByteArray slotText = slot.toLatin1();
        // The texts go to connect() as stored, so they must already have the form that Qt's
        // SIGNAL() and SLOT() macros produce, with the leading digit: "2clicked()" for the signal
        // and "1start()" for the slot. Two equal rows make two connections, and the slot then runs
        // twice for each signal.
        if (!QObject::connect(sender, signalText.constData(), receiver, slotText.constData(), Qt::AutoConnection)) {
            qCritical() << trModel("error connecting signal %1 of %2 to slot %3 of %4, connection %5 failed ")
                               .arg(signal, emiter, slot, receiverId, id);
        }
    }
}

void ObjectModel::loadProperties()
{
    // Calls may register further objects; the walk then re-reads the
    // registry and goes on from the same position in path order.
    auto snapshot = [] {
        QList<QPointer<QObject>> list;
        // Guarded pointers, since a call made for one component may delete another one further
        // down the list. Its entry then turns null and the walk passes over it.
        for (QObject *o : Object::objects())
            list.append(o);
        return list;
    };
    QList<QPointer<QObject>> objects = snapshot();
    quint64 generation = Object::registryGeneration();
    for (int i = 0; i < objects.size(); ++i) {
        // A start-up call that ends the program (a cancelled login) ends
        // the start-up too: nothing after it is set up only to be torn down.
        if (DeferredExit::requestedBeforeMainLoop()) {
            qInfo() << "Program se zavrsava, preostale osobine komponenti se ne postavljaju";
            return;
        }
        QObject *object = objects.at(i).data();
        if (!object)
            continue;
        // The config string goes first, so a property row that sets the same property has the last
        // word.
        if (legacyObjectConfig)
            applyConfigString(object);
        loadObjectProperties(object);
        // Any object above may have invoked a method that registers more components, so the
        // counter is compared after each one and the list is rebuilt only when it moved.
        if (generation != Object::registryGeneration()) {
            objects = snapshot();
            generation = Object::registryGeneration();
        }
    }
}

// The items are separated by ';'. "host=db1;port=3306;start()" sets two properties and then
// invokes start(), in that order.
void ObjectModel::applyConfigString(QObject *object)
{
    const QStringList items = object->property("configString").toString().split(';');
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        // Only an item with exactly one '=' is an assignment; everything else is invoked as a
        // call. A value that itself contains '=' or ';' therefore has to be stored with %3D or
        // %3B.
        const QStringList parts = item.split('=');
        if (parts.size() == 2)
            setObjectProperty(object, parts.at(0), percentDecoded(parts.at(1)));
        else
            Object::invoke(object, item);
    }
}

void ObjectModel::loadObjectProperties(QObject *object)
{
    bool numeric = false;
    // Through text, so that a missing id fails the conversion instead of passing for a number.
    const int id = object->property("id").toString().toInt(&numeric);
    if (!numeric || id == 0)
        return; // "/", "/db" and registered children have no rows
    QSqlQuery q = sqlQuery(QStringLiteral("select id, name, value FROM object_property where `object_id` = ? order by id ASC"));
    q.addBindValue(id);
    if (!q.exec()) {
        qCritical() << q.lastError().text();
        return;
    }
    // Rows are applied in id order: of two rows with the same name the one with the higher id is
    // applied last, and calls run in the order they were entered.
    while (q.next())
        setObjectProperty(object, q.value(1).toString(), percentDecoded(q.value(2).toString()));
}

bool ObjectModel::setObjectProperty(QObject *object, const QString &name, const QVariant &value)
{
    // The name may lead through parts of the component: "A::B::speed" takes the steps "A" and "B"
    // and leaves "speed" as the property. For an Object, as() gives the target of the next step;
    // for other classes the step only checks that the target answers to that name, and the target
    // stays the same. A step that fails stops the whole assignment.
    QStringList parts = name.split(QStringLiteral("::"));
    QObject *target = object;
    while (parts.size() >= 2) {
        const QString step = parts.takeFirst();
        if (auto *o = qobject_cast<Object *>(target))
            target = o->as(step);
        else
            target = Object::answers(target, step) ? target : nullptr;
        if (!target) {
            qCritical() << object->objectName() << "Nije Klasa " << name.split(QStringLiteral("::"));
            return false;
        }
    }
    const QString property = parts.first().trimmed();
    // Secrets by name, and those the target's class lists as such, are set
    // but never logged in the clear.
    const bool secret = SecretColumns::isSecretProperty(target, property);
    const auto logged = [&name, secret](const QString &text) {
        return secret && !text.isEmpty() ? SecretColumns::maskText() : loggedValue(name, text);
    };
    qDebug() << trModel("Postavljam osobinu %1 na vrijednost %2 ").arg(name, logged(value.toString()));
    if (isMethodCallName(property))
        return Object::invoke(object, value.toString());

    const QByteArray key = property.toLatin1();
    const QString text = value.toString().trimmed();

    if (target->thread() != QThread::currentThread()) {
        // A component living in another thread takes its settings there.
        QMetaObject::invokeMethod(target, [target, key, text] {
            if (!target->setProperty(key.constData(), text))
                target->setProperty(key.constData(), text.toInt());
        }, Qt::QueuedConnection);
        qDebug() << object->objectName() << trModel(" property `%1` set to value `%2`").arg(name, logged(text));
        // True means only that the setting was queued; whether the property took it is not known
        // here.
        return true;
    }

    // setProperty() returns false for a value the property can't take and also for a property the
    // class doesn't declare. In the second case Qt still stores a dynamic property, yet both
    // attempts fail and the error below is logged.
    if (target->setProperty(key.constData(), text)) {
        // The value is read back, so the log shows what the property made of the text.
        qDebug() << object->objectName()
                 << trModel(" property `%1` set to value `%2`").arg(name, logged(target->property(key.constData()).toString()));
        return true;
    }
    // Second attempt as a number, for types that don't convert from such text: an enum property
    // refuses the text "2", which is none of its key names, but takes the number 2.
    const int number = text.toInt();
    if (target->setProperty(key.constData(), number)) {
        qDebug() << object->objectName() << trModel(" property `%1` set to value `%2`").arg(name, logged(QString::number(number)));
        return true;
    }
    qCritical() << trModel(" property `%1` cannot be set to `%2`, does this prperty exist?").arg(name, logged(value.toString()));
    return false;
}

// Writes one property of a component to its row and returns the result of dbSave(). The running
// component is not touched; the row is found by the component's id and the property name.
bool ObjectModel::saveProperty(QObject *object, QString property, QVariant value)
{
    const QString objectId = object ? object->property("id").toString() : QString();
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery q = sqlQuery(QStringLiteral("select id, name, value FROM object_property where `object_id` = ? and name = ?"), db);
    q.addBindValue(objectId);
    q.addBindValue(property);
    const bool executed = q.exec();
    if (!executed)
        qCritical() << q.lastError().text();
    const bool found = executed && q.next();

    Record record;
    record.setTableName(QStringLiteral("object_property"));
    if (found) {
        // An existing row is loaded by its id before it gets the new value. A new one starts with
        // just its name and its owner.
        record.dbLoad(q.value(0).toInt());
    } else {
        record.setValue(QStringLiteral("name"), property);
        record.setValue(QStringLiteral("object_id"), objectId);
    }
    record.setValue(QStringLiteral("value"), value);
    return record.dbSave();
}
