/*
 * Tests Object and its static registry, which finds objects by path, by id and by class or
 * interface name. The registry is shared by the whole process, so each slot registers under paths
 * of its own, and objects it does not delete stay visible to the slots after it. Failed lookups
 * return null and log a warning. The repeat rule for errors runs on a FixedClock, so its time
 * window can be hit to the millisecond.
 */
#include "CommandProcessor.h"
#include "FixedClock.h"
#include "Interfaces.h"
#include "LogCapture.h"
#include "Object.h"

#include <QSignalSpy>
#include <QtTest>

// Adds nothing but a class name, which is enough for class lookups to tell it from a plain Object.
class PortLike : public Object
{
    Q_OBJECT
public:
    using Object::Object;
};

class Processor : public Object, public CommandProcessor
{
    Q_OBJECT
public:
    using Object::Object;
};

// Derives from plain QObject, so the interface checks show that answering to a name does not need
// Object as a base.
class Bar : public QObject, public ToolBarInterface
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface)
public:
    // Counts factory calls, to show whether toolBar() builds a new bar each time.
    int created = 0;
    QToolBar *createToolBar() override
    {
        ++created;
        return new QToolBar;
    }
};

class TestObject : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndSetters()
    {
        Object o;
        QCOMPARE(o.id(), 0);
        QVERIFY(o.path().isEmpty());
        QVERIFY(o.lastError().isEmpty());
        QCOMPARE(o.busy(), false);
        QSignalSpy idSpy(&o, &Object::idChanged);
        o.setId(5);
        // Repeating a value emits no signal, here and for busy below.
        o.setId(5);
        QCOMPARE(idSpy.count(), 1);
        QSignalSpy busySpy(&o, &Object::busyChanged);
        o.setBusy(true);
        o.setBusy(true);
        QCOMPARE(busySpy.count(), 1);
        QCOMPARE(o.saveProperty("x", 1), false);
        // setPath alone does not register
        o.setPath("/not-registered");
        LogCapture log;
        QVERIFY(!Object::findObject("/not-registered"));
    }

    void lastErrorRepeatRule()
    {
        FixedClock clock;
        LogCapture log;
        Object o;
        o.setObjectName("dev");
        QSignalSpy spy(&o, &Object::lastErrorChanged);

        // The first report of a text is critical and emits the signal; the same text again is only
        // a warning without a signal, which gives one line of each level.
        o.setLastError("pukao port");
        o.setLastError("pukao port");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(log.count(QtCriticalMsg, "pukao port"), 1);
        QCOMPARE(log.count(QtWarningMsg, "pukao port"), 1);
        QVERIFY(log.lines().first().text.startsWith("\"dev\" \"pukao port\""));

        clock.advance(60000); // exactly the window: still a warning
        o.setLastError("pukao port");
        QCOMPARE(log.count(QtCriticalMsg, "pukao port"), 1);
        // Now 61 s have passed since the critical line, so the same text is critical again. The
        // text itself has not changed, so the signal count stays at 1.
        clock.advance(1000);
        o.setLastError("pukao port");
        QCOMPARE(log.count(QtCriticalMsg, "pukao port"), 2);
        QCOMPARE(spy.count(), 1);

        // Warnings do not move the window: 59 s later still a warning.
        clock.advance(59000);
        o.setLastError("pukao port");
        QCOMPARE(log.count(QtCriticalMsg, "pukao port"), 2);

        log.clear();
        // Clearing the error emits the signal with a null text but logs nothing; clearing it twice
        // does nothing more.
        o.setLastError(QString());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().first().toString(), QString());
        QVERIFY(log.lines().isEmpty());
        o.setLastError(QString());
        QCOMPARE(spy.count(), 2);
        QVERIFY(log.lines().isEmpty());
    }

    void registryLookups()
    {
        LogCapture log;
        auto *port = new PortLike;
        // Both objects get id 12, so a lookup by id alone depends on path order, where "/a-plain"
        // comes before "/b-port". A class name narrows the choice.
        port->setId(12);
        auto *plain = new Object;
        plain->setId(12);
        Object::registerObject("/a-plain", plain);
        Object::registerObject("/b-port", port);

        QCOMPARE(Object::findObject("/b-port"), port);
        QCOMPARE(Object::findObject("12"), plain); // first in path order
        QCOMPARE(Object::findObject("12", "PortLike"), port);
        QCOMPARE(Object::findObject("12", "Object"), plain);

        log.clear();
        QVERIFY(!Object::findObject("/nowhere"));
        QVERIFY(log.contains(QtWarningMsg, "Search object error, object with path /nowhere not found"));
        // Class names are compared whole: "Port" does not match PortLike.
        QVERIFY(!Object::findObject("/b-port", "Port"));
        QVERIFY(log.contains(QtWarningMsg, "Search object error, object with path /b-port and class Port not found"));
        QVERIFY(!Object::findObject("abc")); // reads as id 0
        QVERIFY(!Object::findObject("999", "Object"));

        // A second object at a path replaces the first, which keeps its path.
        auto *other = new Object;
        Object::registerObject("/a-plain", other);
        QCOMPARE(Object::findObject("/a-plain"), other);
        QCOMPARE(plain->path(), QString("/a-plain"));

        QCOMPARE(Object::objectsOfClass("PortLike"), QList<QObject *>{port});
        QVERIFY(Object::objectsOfClass("NothingAnswersThis").isEmpty());
        delete plain; // no longer registered
    }

    void subObjectsAndInterfaces()
    {
        LogCapture log;
        auto *device = new Object;
        auto *sub = new PortLike;
        device->setInterface("PortLike", sub);
        Object::registerObject("/dev-with-sub", device);

        // For its own class or a base class as() returns the object itself; for a name set through
        // setInterface it returns the sub-object. findObject with a class follows the same route,
        // so a device's path can lead to its port.
        QCOMPARE(device->as("Object"), device);
        QCOMPARE(device->as("QObject"), device);
        QCOMPARE(device->as("PortLike"), sub);
        QVERIFY(device->implements("PortLike"));
        QVERIFY(!device->as("Nothing"));
        QCOMPARE(Object::findObject("/dev-with-sub", "PortLike"), sub);

        // Setting null removes the entry. It comes before the delete so that the device holds no
        // pointer to a dead object.
        device->setInterface("PortLike", nullptr);
        QVERIFY(!device->implements("PortLike"));
        delete sub;

        auto *processor = new Processor;
        Object::registerObject("/processor", processor);
        // The meta-object chain of Processor is Processor, Object, QObject, without
        // CommandProcessor, yet lookups by that name must find it.
        QCOMPARE(Object::findObject("/processor", "CommandProcessor"), processor);
        QVERIFY(processor->as<CommandProcessor>("CommandProcessor"));
        QCOMPARE(Object::objectsOfClass("CommandProcessor"), QList<QObject *>{processor});

        Bar bar;
        // An interface answers to its class name as well as to its longer, prefixed identifier.
        QVERIFY(Object::answers(&bar, "ToolBarInterface"));
        QVERIFY(Object::answers(&bar, "morvanek.ToolBarInterface"));
        // toolBar() calls createToolBar() the first time and hands out the same bar afterwards, so
        // created stays at 1.
        QToolBar *first = bar.toolBar();
        QCOMPARE(bar.toolBar(), first);
        QCOMPARE(bar.created, 1);
        delete first;
    }

    void childrenRegistered()
    {
        auto *parent = new Object;
        new QObject(parent);                   // index 0
        auto *named = new Object(parent);      // index 1
        named->setPath("x");
        auto *timer = new QTimer(parent);      // index 2
        auto *unnamed = new Object(parent);    // index 3, empty path
        // Registering a parent registers its children too. A plain QObject gets its index as the
        // last path part, counted over all children, so the timer is 2. An Object gets its own
        // path appended instead: "x" becomes "/fp/x", and an empty path gives "/fp/" with no
        // index.
        Object::registerObject("/fp", parent);

        QCOMPARE(Object::findObject("/fp/2"), timer);
        QCOMPARE(Object::findObject("/fp/x"), named);
        QCOMPARE(named->path(), QString("/fp/x"));
        QCOMPARE(Object::findObject("/fp/"), unnamed);
        // QTimer declares no path property, so the value is kept as a dynamic one.
        QCOMPARE(timer->property("path").toString(), QString("/fp/2"));

        auto *widget = new QWidget;
        auto *childOfWidget = new QObject(widget);
        // Children of a widget are left out, unlike those of an Object: "/w" is found, "/w/0" is
        // not.
        Object::registerObject("/w", widget);
        QCOMPARE(Object::findObject("/w"), widget);
        LogCapture log;
        QVERIFY(!Object::findObject("/w/0"));
        Q_UNUSED(childOfWidget)
    }

    void destroyedObjectsLeaveRegistry()
    {
        auto *o = new Object;
        Object::registerObject("/short-lived", o);
        QVERIFY(Object::objects().contains("/short-lived"));
        // Destruction has to drop the entry, or objects() would keep a dangling pointer.
        delete o;
        LogCapture log;
        QVERIFY(!Object::findObject("/short-lived"));
        QVERIFY(!Object::objects().contains("/short-lived"));
    }

    void classRegistry()
    {
        Object::registerClass(&PortLike::staticMetaObject);
        QCOMPARE(Object::metaObjectOfClass("PortLike"), &PortLike::staticMetaObject);
        QVERIFY(!Object::metaObjectOfClass("Unknown"));
    }
};

QTEST_MAIN(TestObject)
#include "tst_object.moc"
