/*
 * Checks Object::invoke, which takes a call written as text, such as setCount(250), finds the
 * matching slot and converts the arguments to its parameter types. Target records what ran in
 * calls, so a test sees both the chosen slot and the values it received. Refusals show as a false
 * result plus a log line, which LogCapture picks up.
 */
#include "LogCapture.h"
#include "Object.h"

#include <QtTest>

class Target : public Object
{
    Q_OBJECT
public:
    using Object::Object;
    QStringList calls;
    // Written by start() alone; tells in which thread the slot ran.
    QThread *lastThread = nullptr;
    // Starts at -1 so that the 0 left by a failed conversion can't be mistaken for an untouched
    // field.
    int count = -1;

public slots:
    void setCount(int c) { count = c; calls << "setCount"; }
    void start() { calls << "start()"; lastThread = QThread::currentThread(); }
    void setText(QString text) { calls << "setText:" + text; }
    void pair(QString a, QString b) { calls << "pair:" + a + "|" + b; }
    void over(int v) { calls << "over(int)" + QString::number(v); }
    void over(QString v) { calls << "over(QString)" + v; }
    void withDefault(int a, int b = 7) { calls << QString("withDefault:%1,%2").arg(a).arg(b); }
    void onlyNone() { calls << "onlyNone"; }
    void takesVariant(QVariant v) { calls << "variant:" + v.toString(); }
    void takesPointer(QObject *o) { calls << QString("pointer:%1").arg(o != nullptr); }
    void takesDate(QDate d) { calls << "date:" + d.toString(Qt::ISODate); }
};

class TestInvoke : public QObject
{
    Q_OBJECT

private slots:
    void parameterless()
    {
        LogCapture log;
        Target t;
        t.setObjectName("t");
        QVERIFY(Object::invoke(&t, "start()"));
        QCOMPARE(t.calls, QStringList{"start()"});
        QVERIFY(log.contains(QtDebugMsg, "Invoke success"));

        // The space counts as part of the name, hence the two spaces in the expected message.
        QVERIFY(!Object::invoke(&t, "start ()"));
        QVERIFY(log.contains(QtCriticalMsg, "method start  not found"));
        QCOMPARE(t.calls.size(), 1);
    }

    void conversions()
    {
        LogCapture log;
        Target t;
        QVERIFY(Object::invoke(&t, "setCount(250)"));
        QCOMPARE(t.count, 250);
        // A failed conversion does not fail the call: invoke warns, returns true and the slot runs
        // with 0, overwriting the 250. Type 2 is QMetaType::Int.
        QVERIFY(Object::invoke(&t, "setCount(abc)"));
        QVERIFY(log.contains(QtWarningMsg, "cannot convert abc to type 2"));
        QCOMPARE(t.count, 0);
        t.calls.clear();

        QVERIFY(Object::invoke(&t, "takesDate(2026-03-01)"));
        QVERIFY(Object::invoke(&t, "takesVariant(hello)"));
        QCOMPARE(t.calls, (QStringList{"date:2026-03-01", "variant:hello"}));

        // Pointers cannot come from text: the argument is left out and Qt refuses.
        QVERIFY(!Object::invoke(&t, "takesPointer(x)"));
        QVERIFY(log.contains(QtDebugMsg, "is invalid"));
        QVERIFY(log.contains(QtCriticalMsg, "Invoke method takesPointer(QObject*) failed "));
    }

    void percentDecodedArguments()
    {
        Target t;
        // Arguments are split at commas first and percent-decoded afterwards, so a%2Cb stays one
        // argument and arrives as "a,b". Commas, parentheses and colons inside a value therefore
        // have to be encoded. Spaces are not trimmed, and "(,)" gives two empty strings.
        QVERIFY(Object::invoke(&t, "setText(a%2Cb)"));
        QVERIFY(Object::invoke(&t, "pair( x,y)"));
        QVERIFY(Object::invoke(&t, "setText(100%25 %29 %3A%3A)"));
        QVERIFY(Object::invoke(&t, "setText(%C5%A1ifra)"));
        QVERIFY(Object::invoke(&t, "pair(,)"));
        QCOMPARE(t.calls, (QStringList{"setText:a,b", "pair: x|y", "setText:100% ) ::", "setText:šifra", "pair:|"}));
    }

    void subObjectPrefix()
    {
        LogCapture log;
        Object device;
        Target port;
        // The name given here is what the text's prefix before "::" is matched against.
        device.setInterface("Port", &port);
        QVERIFY(Object::invoke(&device, "Port::setText(x)"));
        QCOMPARE(port.calls, QStringList{"setText:x"});

        Object bare;
        // With no sub-object called Port there is no target left, and the message carries the rest
        // of the text in place of an object name.
        QVERIFY(!Object::invoke(&bare, "Port::start()"));
        QVERIFY(log.contains(QtCriticalMsg, "Object start() not found"));

        // A class name of the object itself selects the object.
        QVERIFY(Object::invoke(&port, "Object::start()"));
        QCOMPARE(port.calls.last(), QString("start()"));
    }

    void candidatesAndErrors()
    {
        LogCapture log;
        Target t;
        t.setObjectName("t");
        // Both overloads take one argument, and the text "5" would suit either, so invoke refuses
        // instead of picking one.
        QVERIFY(!Object::invoke(&t, "over(5)"));
        QVERIFY(log.contains(QtCriticalMsg, "too many possible methods with name over(int),over(QString)"));

        // moc lists a method with a default argument once for each possible argument count, so one
        // value finds the short form and b becomes 7.
        QVERIFY(Object::invoke(&t, "withDefault(1)"));
        QVERIFY(Object::invoke(&t, "withDefault(1,2)"));
        QCOMPARE(t.calls, (QStringList{"withDefault:1,7", "withDefault:1,2"}));

        QVERIFY(!Object::invoke(&t, "noParens"));
        QVERIFY(log.contains(QtCriticalMsg, "method noParens not recognized noParens "));
        // Both parentheses are present but in the wrong order, which is refused too.
        QVERIFY(!Object::invoke(&t, "bad)("));

        // One argument also selects a parameterless method, which is called without it.
        t.calls.clear();
        QVERIFY(Object::invoke(&t, "onlyNone(zzz)"));
        QCOMPARE(t.calls, QStringList{"onlyNone"});

        QVERIFY(!Object::invoke(&t, "missing(1)"));
        QVERIFY(log.contains(QtCriticalMsg, "method missing not found"));
    }

    void byPath()
    {
        LogCapture log;
        auto *t = new Target;
        Object::registerObject("/invoke-target", t);
        QVERIFY(Object::invoke(QString("/invoke-target"), "start()"));
        QCOMPARE(t->calls, QStringList{"start()"});
        // Two lines are logged: the lookup warns about the path, then invoke reports that it has
        // no object to call.
        QVERIFY(!Object::invoke(QString("/no-such"), "start()"));
        QVERIFY(log.contains(QtWarningMsg, "Search object error, object with path /no-such not found"));
        QVERIFY(log.contains(QtCriticalMsg, "Object start() not found"));
    }

    void queuedIntoOtherThread()
    {
        QThread thread;
        thread.start();
        Target t;
        // moveToThread needs an object without a parent, which t is. The slots then run in the
        // other thread's event loop, so the results are polled for instead of being read right
        // after invoke returns.
        t.moveToThread(&thread);
        QVERIFY(Object::invoke(&t, "start()"));
        QTRY_COMPARE(t.calls.size(), 1);
        QCOMPARE(t.lastThread, &thread);
        QVERIFY(Object::invoke(&t, "setText(q)"));
        QTRY_COMPARE(t.calls.size(), 2);
        // A QThread must not be destroyed while it runs, so the test waits for its end before
        // leaving the scope.
        thread.quit();
        thread.wait();
        QCOMPARE(t.calls.last(), QString("setText:q"));
    }
};

QTEST_MAIN(TestInvoke)
#include "tst_invoke.moc"
