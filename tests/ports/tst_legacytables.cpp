// The older port layer's tables on both engines: created on an empty
// database by the layer itself, or present from the schema scripts, and
// loaded into packet ports and concentrators.
#include "Baza.h"
#include "CPort.h"
#include "DbFixture.h"
#include "Koncentrator.h"
#include "LegacyPortTables.h"
#include "LogCapture.h"
#include "Object.h"
#include "SqlQuery.h"

#include <QSqlError>
#include <QtTest>

namespace {

// A failing QVERIFY2 returns only from this helper. The failure is recorded, but the calling test
// carries on with its next line.
void exec(const QString &sql)
{
    QSqlQuery query = sqlQuery();
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
}

// Loads the ports and checks the four default rows, whose IDs 0 to 3 serve as indexes into the
// expected lists. Both tests call it, so tables created by the layer and tables from the schema
// scripts must give the same ports. The tables have to exist before the call.
void checkDefaultPorts(LogCapture &log)
{
    log.clear();
    loadPorts();
    QVERIFY(log.contains(QtWarningMsg, " - - Portovi - - "));
    QVERIFY(log.contains(QtWarningMsg, "ID\tVrstaID\tOpis\tAdresa\tPort\tBaud\tDataBits\tParity\tStopBits"));
    const QList<int> ipPorts{22, 4001, 4201, 4201};
    const QList<int> kinds{CPort::Program, CPort::Serial, CPort::Tcp, CPort::Udp};
    for (int id = 0; id < 4; ++id) {
        CPort *port = legacyPorts().value(id);
        QVERIFY(port);
        // Each loaded port can also be found by path in the object tree, under its row ID.
        QCOMPARE(Object::findObject("/Portovi/" + QString::number(id)), static_cast<QObject *>(port));
        QCOMPARE(port->ipPort(), ipPorts[id]);
        QCOMPARE(port->vrsta(), kinds[id]);
        QCOMPARE(port->baud(), 9600);
        QCOMPARE(port->dataBits(), 8);
        // Loading only configures the ports. None of them is opened by it.
        QVERIFY(!port->isOpen());
    }
    QCOMPARE(legacyPorts().value(1)->adresa(), QString("COM1"));
    QCOMPARE(legacyPorts().value(1)->objectName(), QString("COM1-9600"));
    // The program port runs what its row names.
    QCOMPARE(legacyPorts().value(0)->program(), QString("Terminal"));
    QCOMPARE(legacyPorts().value(0)->programArguments(), QString("127.0.0.1"));
}

} // namespace

class TestLegacyTables : public QObject
{
    Q_OBJECT

private slots:
    void createdOnEmptyDatabase_data() { DbFixture::addEngineRows(); }
    void createdOnEmptyDatabase()
    {
        const DbFixture::Engine engine = DbFixture::engineOfRow();
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        // The empty script leaves the database without tables, so everything checked below was
        // made by createPortTables() and createConcentratorTable().
        DbFixture db(engine, QByteArray());
        QVERIFY(db.isValid());

        createPortTables();
        QCOMPARE(db.clientRows("SELECT ID, VrstaID, Opis, Adresa, Port, Baud FROM Portovi ORDER BY ID;"),
                 (QStringList{"0\t5\tTerminal\t127.0.0.1\t22\t9600", "1\t2\tCOM1-9600\tCOM1\t4001\t9600",
                              "2\t3\tTCP-201\t192.168.1.201\t4201\t9600", "3\t4\tUDP-201\t192.168.1.201\t4201\t9600"}));
        QCOMPARE(db.clientRows("SELECT ID, Vrsta FROM PortoviVrste ORDER BY ID;"),
                 (QStringList{"0\tNULL", "1\tLPT", "2\tRS232", "3\tTCP-IP", "4\tUDP", "5\tTerminal"}));

        // Again: both tables exist, nothing is inserted twice.
        LogCapture log;
        createPortTables();
        // One warning for each of the two tables that already exist. The row counts below show
        // that the default rows were not added again.
        QCOMPARE(log.count(QtWarningMsg, QString()), 2);
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM Portovi;"), QStringList{"4"});
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM PortoviVrste;"), QStringList{"6"});

        createConcentratorTable();
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM PortoviMux;"), QStringList{"0"});
        log.clear();
        createConcentratorTable();
        QCOMPARE(log.count(QtWarningMsg, QString()), 1);

        checkDefaultPorts(log);
    }

    void schemaScriptsHoldTheTables_data() { DbFixture::addEngineRows(); }
    void schemaScriptsHoldTheTables()
    {
        ENGINE_FIXTURE(fx);
        LogCapture log;
        createPortTables();
        createConcentratorTable();
        // Two warnings come from the port tables and one from the concentrator table, so all three
        // were found in place.
        QCOMPARE(log.count(QtWarningMsg, QString()), 3);
        QCOMPARE(fx.clientRows("SELECT COUNT(*) FROM Portovi;").last(), QString("4"));
        QCOMPARE(fx.clientRows("SELECT COUNT(*) FROM PortoviVrste;").last(), QString("6"));
        checkDefaultPorts(log);

        // Master 3 with slaves on channels 1 and 2; port 9 and port 7 do not exist.
        exec("INSERT INTO PortoviMux (ID, Opis, MasterID, Slave1ID, Slave2ID) VALUES (1, 'MUX-1', 3, 2, 9)");
        exec("INSERT INTO PortoviMux (ID, Opis, MasterID) VALUES (2, 'MUX-2', 7)");
        log.clear();
        // The ports must already be loaded, here by checkDefaultPorts(), because a concentrator's
        // master and slave IDs are looked up among them.
        loadConcentrators();
        QVERIFY(log.contains(QtWarningMsg, " - - Koncentratori - - "));
        QVERIFY(log.contains(QtCriticalMsg, " Ne postoji port ID =  9"));
        QVERIFY(log.contains(QtCriticalMsg, " Ne postoji port ID =  7"));
        Koncentrator *mux = legacyConcentrators().value(1);
        QVERIFY(mux);
        QCOMPARE(mux->opis(), QString("MUX-1"));
        QCOMPARE(mux->master(), legacyPorts().value(3));
        QCOMPARE(mux->slave(1), legacyPorts().value(2));
        // The unknown port 9 costs only its own channel. The master and the slave on channel 1
        // from the same row are still set.
        QVERIFY(!mux->slave(2));
        // An empty slave column leaves its channel free.
        QVERIFY(!mux->slave(0));
        // The concentrator exists even though its master, port 7, was not found. It just has no
        // master, so callers must expect null here.
        QVERIFY(!legacyConcentrators().value(2)->master());
    }
};

QTEST_MAIN(TestLegacyTables)
#include "tst_legacytables.moc"
