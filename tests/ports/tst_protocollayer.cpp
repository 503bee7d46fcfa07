/*
 * Checks how ProtocolLayer ties masters, named by an object and an address, to the one slave below
 * it. A test subclass records which address the sender of each write resolves to, so the wiring
 * made by setMaster can be seen from outside. Two fake devices are registered once under fixed
 * paths and shared by the tests, while each test builds its own layer. Slave tests push bytes
 * through a real Port in both directions.
 */
#include "FakeDevice.h"
#include "LogCapture.h"
#include "Object.h"
#include "Port.h"
#include "ProtocolLayer.h"

#include <QSignalSpy>
#include <QtTest>

// Exposes the sender lookup and counts what reaches `write`.
class Layer : public ProtocolLayer
{
    Q_OBJECT
public:
    using ProtocolLayer::ProtocolLayer;
    // One entry for each call of write, in call order; "?" stands for a sender without an address.
    QList<QByteArray> writtenBy;
    bool lookup(const QObject *o, QByteArray *a, int *f) const { return addressOf(o, a, f); }
public slots:
    // sender() is valid only while a signal is running this slot, so the lookup has to happen here
    // and not after the call.
    qint64 write(const QByteArray &data) override
    {
        QByteArray address;
        writtenBy.append(addressOf(sender(), &address) ? address : QByteArray("?"));
        return ProtocolLayer::write(data);
    }
};

class TestProtocolLayer : public QObject
{
    Q_OBJECT

    FakeDevice *m_device = nullptr;
    FakeDevice *m_other = nullptr;

private slots:
    void initTestCase()
    {
        m_device = new FakeDevice("dev", this);
        m_device->setProperty("id", 501);
        // The registration has to come before any setMaster call, which finds the device by this
        // path or by the id 501 set above.
        Object::registerObject("/pl-dev", m_device);
        m_other = new FakeDevice("other", this);
        Object::registerObject("/pl-other", m_other);
    }

    void masterAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("flag");
        QTest::newRow("plain") << "/pl-dev~A" << QByteArray("A") << 0;
        QTest::newRow("by id") << "501~CC" << QByteArray("CC") << 0;
        QTest::newRow("empty address") << "/pl-dev~" << QByteArray() << 0;
        // An escaped tilde is decoded into the address, while a bare second tilde, as in the last
        // row, ends it and the rest is dropped.
        QTest::newRow("percent tilde") << "/pl-dev~A%7EB" << QByteArray("A~B") << 0;
        QTest::newRow("any byte") << "/pl-dev~%0D%ff" << QByteArray("\r\xff") << 0;
        // The trailing # is not part of the address; it only turns the checksum flag to 1.
        QTest::newRow("checksum") << "/pl-dev~AW1#" << QByteArray("AW1") << 1;
        QTest::newRow("second tilde") << "/pl-dev~AB~CD" << QByteArray("AB") << 0;
    }

    void masterAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, address);
        QFETCH(int, flag);
        Layer layer;
        QVERIFY(layer.setProperty("master", text));
        QCOMPARE(layer.addresses(), QList<QByteArray>{address});
        QCOMPARE(layer.masterOf(address), m_device);
        QCOMPARE(layer.checksumFlag(address), flag);
        QCOMPARE(layer.getMaster(), QString("//TODO:"));
        QCOMPARE(layer.property("master").toString(), QString("//TODO:"));
    }

    void badMasterTextsChangeNothing()
    {
        LogCapture log;
        log.setQuiet(true);
        Layer layer;
        layer.setObjectName("layer");
        // Without a tilde the text is malformed, which is reported differently from a well-formed
        // text whose object is unknown.
        layer.setMaster("/pl-dev");
        QVERIFY(log.contains(QtCriticalMsg, "Pogresna konfiguracija master uredjaja"));
        layer.setMaster("/pl-missing~A");
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen master"));
        QVERIFY(layer.addresses().isEmpty());
    }

    void senderLookupFollowsAddressOrder()
    {
        Layer layer;
        // B is registered first, yet the lookup must give A with its flag 1: address order
        // decides, not the order of the calls.
        layer.setMaster("/pl-dev~B");
        layer.setMaster("/pl-dev~A#");
        QByteArray address;
        int flag = -1;
        QVERIFY(layer.lookup(m_device, &address, &flag));
        QCOMPARE(address, QByteArray("A"));
        QCOMPARE(flag, 1);
        QVERIFY(!layer.lookup(m_other, &address, &flag));
        QVERIFY(!layer.lookup(nullptr, &address, &flag));

        // two addresses, one connection: each payload reaches write once
        emit m_device->sent("x");
        // If the second setMaster connected the device again, this list would hold "A" twice.
        QCOMPARE(layer.writtenBy, QList<QByteArray>{"A"});
    }

    void replacedMasterIsNoLongerFound()
    {
        Layer layer;
        layer.setMaster("/pl-dev~A");
        layer.setMaster("/pl-other~A");
        QCOMPARE(layer.masterOf("A"), m_other);
        QCOMPARE(layer.addresses().size(), 1);
        emit m_device->sent("old");
        emit m_other->sent("new");
        // The replaced device's signal still reaches write, but it no longer resolves to an
        // address, hence the "?".
        QCOMPARE(layer.writtenBy, (QList<QByteArray>{"?", "A"}));
    }

    void deletedMasterLeavesNoDanglingEntry()
    {
        Layer layer;
        // It has no parent, because the test deletes it itself while the layer still has it under
        // G.
        auto *gone = new FakeDevice("gone");
        Object::registerObject("/pl-gone", gone);
        layer.setMaster("/pl-gone~G");
        delete gone;
        QCOMPARE(layer.masterOf("G"), nullptr);
    }

    void slaveWiringAndPassThrough()
    {
        Port port;
        port.setId(77);
        Object::registerObject("/pl-port", &port);
        Layer layer;
        QCOMPARE(layer.getSlave(), QString("not set"));
        layer.setProperty("slave", "/pl-port");
        // The slave is reported by its id, even though it was set by path.
        QCOMPARE(layer.getSlave(), QString("77"));
        QCOMPARE(layer.property("slave").toString(), QString("77"));
        // given twice, still one wiring
        layer.setSlave("77");

        QSignalSpy up(&layer, SIGNAL(received(QByteArray)));
        QSignalSpy down(&port, &Port::sent);
        port.read("from line");
        // A second connection from the repeated setSlave would make this count 2.
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toByteArray(), QByteArray("from line"));
        // The qualified call skips the recording override; 7 is the length of "to line".
        QCOMPARE(layer.ProtocolLayer::write("to line"), qint64(7));
        QCOMPARE(down.count(), 1);

        LogCapture log;
        log.setQuiet(true);
        // A failed lookup clears the previous slave and does not keep port 77.
        layer.setSlave("/pl-none");
        QCOMPARE(layer.getSlave(), QString("not set"));
    }

    void answersInterfaces()
    {
        Layer layer;
        QVERIFY(Object::answers(&layer, "morvanek.PortInterface"));
        QVERIFY(Object::answers(&layer, "morvanek.CommandProcessor"));
        QVERIFY(layer.currentCommand() == nullptr);
        QCOMPARE(layer.bufferSize(), 0);
    }
};

// The Q_OBJECT classes are defined in this source file, so the moc output has to be included after
// them.
QTEST_MAIN(TestProtocolLayer)
#include "tst_protocollayer.moc"
