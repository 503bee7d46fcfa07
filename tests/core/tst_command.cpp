/*
 * Exercises commands from three sides: a Command's own state and buffers, the order in which a
 * CommandProcessor hands commands out, and a CommandDevice that finds its processor through
 * Object's path registry. Processor joins Object with CommandProcessor, so one instance can be
 * registered under a path and also accept commands. Within a slot the checks build on each other:
 * signal counts and buffer sizes carry over from the steps before.
 */
#include "Command.h"
#include "CommandDevice.h"
#include "CommandProcessor.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QtTest>

class Processor : public Object, public CommandProcessor
{
    Q_OBJECT
public:
    using Object::Object;
};

class TestCommand : public QObject
{
    Q_OBJECT

private slots:
    void commandStates()
    {
        Command c(QByteArray("data"));
        c.command = "H";
        QCOMPARE(c.request(), QByteArray("Hdata"));
        c.responseHead = "OK";
        c.responseData = "!";
        QCOMPARE(c.response(), QByteArray("OK!"));

        QSignalSpy state(&c, &Command::stateChanged);
        QSignalSpy finished(&c, &Command::finished);
        QStringList order;
        connect(&c, &Command::stateChanged, this, [&] { order << "state"; });
        connect(&c, &Command::finished, this, [&] { order << "finished"; });
        // Setting the same state again emits nothing, so both spies stay at 1; the recorded order
        // shows stateChanged arriving before finished.
        c.setState(Command::Finished);
        c.setState(Command::Finished);
        QCOMPARE(state.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(order, (QStringList{"state", "finished"}));

        c.setName("status");
        c.retries = 3;
        c.timeout = 500;
        c.sentTime = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        QSignalSpy names(&c, &Command::nameChanged);
        // The return to Init is the second stateChanged. The sent time survives clear(), unlike
        // the name, the retries and the timeout.
        c.clear();
        QCOMPARE(names.count(), 1);
        QCOMPARE(c.state(), Command::Init);
        QCOMPARE(state.count(), 2);
        QVERIFY(c.request().isEmpty());
        QVERIFY(c.response().isEmpty());
        QCOMPARE(c.retries, 0);
        QCOMPARE(c.timeout, 0);
        QCOMPARE(c.sentTime, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    }

    void bufferOrder()
    {
        LogCapture log;
        Processor p;
        Command empty, a("a"), b("b");
        a.setName("A");
        // An empty command draws a warning but is queued all the same, so it holds the front
        // place.
        p.addCommand(&empty);
        QVERIFY(log.contains(QtWarningMsg, "Komanda prazna"));
        QCOMPARE(empty.state(), Command::Queued);
        p.addCommand(&a);
        // A duplicate is also only warned about: empty, a, a makes a size of 3.
        p.addCommand(&a);
        QVERIFY(log.contains(QtWarningMsg, "Komanda vec postoji u buffer-u"));
        QVERIFY(log.contains(QtWarningMsg, "\"A\""));
        QCOMPARE(p.bufferSize(), 3);
        // The true flag puts b in front: b, empty, a, a. Once taken and requeued with false, b
        // goes to the back, so the next take yields empty.
        p.addCommand(&b, true);
        p.takeNextCommand();
        QCOMPARE(p.currentCommand(), &b);
        p.requeueCurrent(false);
        QVERIFY(!p.currentCommand());
        QCOMPARE(p.buffer().last(), &b);
        p.takeNextCommand();
        QCOMPARE(p.currentCommand(), &empty);
        p.clearBuffer();
        QCOMPARE(p.bufferSize(), 0);
        // Taking from an empty buffer resets the current command to null instead of keeping the
        // last one.
        p.takeNextCommand();
        QVERIFY(!p.currentCommand());
    }

    void deviceAndProcessor()
    {
        LogCapture log;
        CommandDevice device;
        device.setObjectName("reader");
        device.sendCommand();
        QVERIFY(log.contains(QtCriticalMsg, "Nije dodijeljen procesor za komande, ne moze se poslati"));

        auto *processor = new Processor;
        Object::registerObject("/cmd-processor", processor);
        auto *notProcessor = new Object;
        Object::registerObject("/not-processor", notProcessor);

        QSignalSpy spy(&device, &CommandDevice::processorChanged);
        // The path is looked up during this call, so the processor has to be registered
        // beforehand.
        device.setProcessor("/cmd-processor");
        QCOMPARE(device.processor(), QString("/cmd-processor"));
        QCOMPARE(spy.count(), 1);
        device.command()->command = "x";
        device.sendCommand();
        QCOMPARE(processor->bufferSize(), 1);

        // The path property takes the new value even though the lookup fails.
        device.setProcessor("/not-processor");
        QVERIFY(log.contains(QtWarningMsg, "Search object error, object with path /not-processor and class CommandProcessor not found"));
        QCOMPARE(device.processor(), QString("/not-processor"));
        device.sendCommand(); // earlier processor kept
        QCOMPARE(processor->bufferSize(), 2);

        // The device's command is a child, registered under the device's path.
        Object::registerObject("/cmd-device", &device);
        QCOMPARE(Object::findObject("/cmd-device/0"), device.command());
    }
};

QTEST_MAIN(TestCommand)
#include "tst_command.moc"
