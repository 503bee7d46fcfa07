/*
 * Checks how a Port passes bytes on, reports its open state, retries opening, and works behind an
 * agent, a PortInterface or a PortGadget. Bytes given to read() come out of received and bytes
 * given to write() come out of sent; an agent, once set, is joined to both paths. Signal spies are
 * attached before the action they count, so their totals cover only what follows. Lookups by path
 * go through the static Object registry, so an object has to be registered before a code or path
 * can find it.
 */
#include "LogCapture.h"
#include "Object.h"
#include "Port.h"
#include "PortGadget.h"
#include "PortInterface.h"

#include <QSignalSpy>
#include <QtTest>

// A component with its own QObject base that speaks the byte stream.
class Endpoint : public QObject, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)
public:
    QList<QByteArray> got;
signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
public slots:
    void read(const QByteArray &data) override { got.append(data); }
    // Loops the bytes back through received and reports them all as taken; sent is not emitted
    // here.
    qint64 write(const QByteArray &data) override
    {
        emit received(data);
        return data.size();
    }
};

// A transport whose open attempts fail until told otherwise.
class FlakyPort : public Port
{
    Q_OBJECT
public:
    using Port::Port;
    bool canOpen = false;
    int attempts = 0;
public slots:
    // The attempt is counted before the state is set, so a test can wait on attempts even while
    // each try fails.
    void open() override
    {
        ++attempts;
        setIsOpen(canOpen);
    }
};

class Gadget : public PortGadget
{
public:
    QList<QByteArray> got;
    void read(QByteArray data) override { got.append(data); }
};

class TestPort : public QObject
{
    Q_OBJECT

private slots:
    // An empty write returns 0 yet still emits sent, which is why two writes give two signals and
    // the second carries an empty array.
    void barePortPassesThrough()
    {
        Port p;
        QSignalSpy rx(&p, &Port::received);
        QSignalSpy tx(&p, &Port::sent);
        p.read("abc");
        QCOMPARE(rx.count(), 1);
        QCOMPARE(rx.at(0).at(0).toByteArray(), QByteArray("abc"));
        QCOMPARE(p.write("xy"), qint64(2));
        QCOMPARE(p.write(QByteArray()), qint64(0));
        QCOMPARE(tx.count(), 2);
        QCOMPARE(tx.at(1).at(0).toByteArray(), QByteArray());
    }

    void openStateSignalsOnlyOnChange()
    {
        Port p;
        QSignalSpy conn(&p, &Port::connected);
        QSignalSpy disc(&p, &Port::disconnected);
        QSignalSpy state(&p, &Port::isOpenChanged);
        // connected comes before isOpenChanged
        QList<QString> order;
        connect(&p, &Port::connected, this, [&] { order << "connected"; });
        connect(&p, &Port::isOpenChanged, this, [&](bool) { order << "isOpenChanged"; });
        p.open();
        p.open();
        QCOMPARE(conn.count(), 1);
        // The order has to be compared before close(), because closing emits isOpenChanged again
        // and would append a third entry.
        QCOMPARE(order, (QList<QString>{"connected", "isOpenChanged"}));
        QVERIFY(p.isOpen());
        p.close();
        p.close();
        QCOMPARE(disc.count(), 1);
        QCOMPARE(state.count(), 2);
        QCOMPARE(state.at(1).at(0).toBool(), false);
        QVERIFY(!p.isOpen());
        QCOMPARE(p.property("isOpen").toBool(), false);
    }

    void propertiesSignalOnlyOnChange()
    {
        Port p;
        QSignalSpy addr(&p, &Port::addressChanged);
        QSignalSpy act(&p, &Port::activeChanged);
        QSignalSpy lg(&p, &Port::logChanged);
        p.setAddress("COM3");
        p.setAddress("COM3");
        // setProperty() returns true only for a declared property that accepts the value, so these
        // checks also prove that the properties exist under these names.
        QVERIFY(p.setProperty("active", 3));
        QVERIFY(p.setProperty("active", 3));
        QVERIFY(p.setProperty("log", true));
        QVERIFY(p.setProperty("log", true));
        QCOMPARE(addr.count(), 1);
        QCOMPARE(act.count(), 1);
        QCOMPARE(lg.count(), 1);
        QCOMPARE(p.address(), QString("COM3"));
        QCOMPARE(p.active(), 3);
        QVERIFY(p.log());
    }

    void reopenTimerRetriesUntilOpen()
    {
        FlakyPort p;
        p.setReopenTimeout(1);
        auto *timer = p.findChild<QTimer *>();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        // A repeating timer keeps trying after a failed open without being started again.
        QVERIFY(!timer->isSingleShot());
        QTRY_VERIFY(p.attempts >= 3);
        QVERIFY(timer->isActive());
        p.canOpen = true;
        QTRY_VERIFY(p.isOpen());
        QVERIFY(!timer->isActive());
        // The count is stable here: the port is open and its timer stopped, so no further attempt
        // can slip in before close().
        const int attempts = p.attempts;
        // the next close restarts the countdown
        p.close();
        QVERIFY(timer->isActive());
        QTRY_VERIFY(p.attempts > attempts);
        // open() raises the count and sets the state in one call, so once the new attempt is
        // visible its result is too.
        QVERIFY(p.isOpen());
    }

    void reopenTimerOnOpenPortWaitsForClose()
    {
        Port p;
        p.open();
        p.setReopenTimeout(3000);
        auto *timer = p.findChild<QTimer *>();
        // Setting a timeout on an open port creates and configures the timer but leaves it idle;
        // close() is what starts it.
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 3000);
        // only one timer however often it is configured
        p.setReopenTimeout(2000);
        // Changing the timeout reuses the same child timer, so the pointer fetched above stays
        // valid for the checks below.
        QCOMPARE(p.findChildren<QTimer *>().size(), 1);
        QSignalSpy disc(&p, &Port::disconnected);
        p.close();
        QVERIFY(timer->isActive());
        QCOMPARE(disc.count(), 1);
        // closing a closed port restarts the countdown and emits nothing
        p.close();
        QVERIFY(timer->isActive());
        QCOMPARE(disc.count(), 1);
        p.open();
        QVERIFY(!timer->isActive());
    }

    void agentMirrorsTrafficAndState()
    {
        Port agent;
        agent.open();
        Port inner;
        QSignalSpy conn(&inner, &Port::connected);
        inner.setAgent(&agent);
        // Inner takes over the state of an agent that is already open, and emits connected once
        // for it, without waiting for the agent's next signal.
        QVERIFY(inner.isOpen());
        QCOMPARE(conn.count(), 1);

        // The two directions cross the link differently: what the agent receives is received by
        // inner, while what inner writes is sent by the agent.
        QSignalSpy innerRx(&inner, &Port::received);
        QSignalSpy agentTx(&agent, &Port::sent);
        agent.read("in");
        QCOMPARE(innerRx.count(), 1);
        QCOMPARE(innerRx.at(0).at(0).toByteArray(), QByteArray("in"));
        inner.write("out");
        QCOMPARE(agentTx.count(), 1);
        QCOMPARE(agentTx.at(0).at(0).toByteArray(), QByteArray("out"));

        // agent closes: disconnected forwarded and from the own state change
        QSignalSpy disc(&inner, &Port::disconnected);
        agent.close();
        QVERIFY(!inner.isOpen());
        QCOMPARE(disc.count(), 2);

        // the same agent again: traffic stays connected once
        inner.setAgent(&agent);
        // A second set of connections would deliver this chunk twice and take the count from 1 to
        // 3 instead of 2.
        agent.read("again");
        QCOMPARE(innerRx.count(), 2);
        inner.write("x");
        QCOMPARE(agentTx.count(), 2);

        inner.setAgent(nullptr);
        QVERIFY(!inner.isOpen());
    }

    void agentCodeFindsPortByPathIdOrLentInterface()
    {
        Port transport;
        transport.setId(4711);
        Object::registerObject("/test-port-transport", &transport);
        Object owner;
        // Owner is declared before its child so that lent is destroyed first and detaches itself;
        // the other way round, owner would try to delete an object on the stack.
        Port lent(&owner);
        owner.setInterface("Port", &lent);
        Object::registerObject("/test-port-owner", &owner);

        Port byPath, byId, byLent;
        byPath.setAgentCode("/test-port-transport");
        byId.setAgentCode("4711");
        byLent.setAgentCode("/test-port-owner");
        QSignalSpy a(&byPath, &Port::received), b(&byId, &Port::received), c(&byLent, &Port::received);
        transport.read("t");
        lent.read("l");
        // The chunk "t" reaches both byPath and byId, since path and id name the same transport.
        // byLent gets only "l", because its code names an owner that lends another port through
        // its "Port" interface.
        QCOMPARE(a.count(), 1);
        QCOMPARE(b.count(), 1);
        QCOMPARE(c.count(), 1);
        QCOMPARE(c.at(0).at(0).toByteArray(), QByteArray("l"));

        LogCapture log;
        log.setQuiet(true);
        Port missing;
        missing.setAgentCode("/no-such-port");
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen port (agent) sa sifrom"));
    }

    void portInterfaceSetPortWires()
    {
        Port transport;
        Object::registerObject("/test-port-iface", &transport);
        Endpoint endpoint;
        endpoint.setObjectName("ep");
        endpoint.setPort("/test-port-iface");
        transport.read("hello");
        QCOMPARE(endpoint.got, (QList<QByteArray>{"hello"}));
        QSignalSpy tx(&transport, &Port::sent);
        // Emitting the endpoint's own sent is enough to make the transport write, so setPort() has
        // wired this direction as well as received to read().
        emit endpoint.sent("bye");
        QCOMPARE(tx.count(), 1);

        // reachable by the interface identifier
        QVERIFY(Object::answers(&endpoint, "morvanek.PortInterface"));
        // The cast finds the interface through the Q_INTERFACES line in Endpoint; inheriting
        // PortInterface alone would not make qobject_cast succeed.
        QVERIFY(qobject_cast<PortInterface *>(&endpoint));

        LogCapture log;
        log.setQuiet(true);
        endpoint.setPort("/test-port-nothing");
        QVERIFY(log.contains(QtCriticalMsg, "nije pronadjen"));
        QObject plain;
        plain.setObjectName("plain");
        Object::registerObject("/test-port-plain", &plain);
        endpoint.setPort("/test-port-plain");
        // An object that exists but is not a usable port gets a different message from a missing
        // path, so the earlier captured error cannot satisfy this check.
        QVERIFY(log.contains(QtCriticalMsg, "nije klase PortInterface,"));
    }

    void gadgetFrontsAPort()
    {
        Port transport;
        Object::registerObject("/test-port-gadget", &transport);
        Gadget g;
        g.setPort("/test-port-gadget");
        QCOMPARE(g.port(), QString("/test-port-gadget"));
        QCOMPARE(g.innerPort()->objectName(), QString("PortGadget"));
        QVERIFY(!g.connected());
        transport.open();
        // The gadget follows the transport's state through its inner port, so opening the
        // transport is all it takes.
        QVERIFY(g.connected());
        transport.read("chunk");
        QCOMPARE(g.got, (QList<QByteArray>{"chunk"}));
        QSignalSpy tx(&transport, &Port::sent);
        QCOMPARE(g.write("cmd"), qint64(3));
        QCOMPARE(tx.count(), 1);

        LogCapture log;
        log.setQuiet(true);
        g.setPort("/test-port-gadget-missing");
        QVERIFY(log.contains(QtCriticalMsg, "Port nije pronadjen"));
        // A failed lookup keeps the previous path instead of clearing it.
        QCOMPARE(g.port(), QString("/test-port-gadget"));
    }
};

// The moc file included after this line defines the meta-objects of the Q_OBJECT classes declared
// in this source file; without it the program would not link.
QTEST_MAIN(TestPort)
#include "tst_port.moc"
