// The ticket database client against a real PostgreSQL server that the
// test command starts, holding the outside system's function. The tickets
// are made here, with numbers of this run.
#include "Bus4Database.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

namespace {

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// The client's settings for the test server.
void configure(Bus4Database &client)
{
    // The port is not set here; initTestCase() hands it to libpq through PGPORT.
    client.setHost(env("PELKARI_TEST_PG_HOST"));
    client.setUsername(env("PELKARI_TEST_PG_USER"));
    client.setPassword(env("PELKARI_TEST_PG_PASSWORD"));
    client.setDatabase(env("PELKARI_TEST_PG_DATABASE"));
}

} // namespace

// The client's connection, named bus4, belongs to the process and not to one Bus4Database: the
// first voidCard() opens it and later tests go on using it. Slots run in the order written, so
// voidsOnceThenDenies, which waits for the message of a new connection, has to stay first. The
// fixture works through a connection of its own, so it sees what the client really stored.
class TestTicketDatabase : public QObject
{
    Q_OBJECT

    QSqlDatabase tickets;

    // A ticket sold `copies` times under a number no earlier run used.
    QString sell(int copies = 1)
    {
        // The first 13 characters of a UUID are eight hex digits, a dash and four more. With
        // copies at 0 nothing is inserted, and the number returned is that of an unknown ticket.
        const QString number = QUuid::createUuid().toString(QUuid::WithoutBraces).left(13);
        for (int i = 0; i < copies; ++i) {
            QSqlQuery insert(tickets);
            insert.prepare("INSERT INTO karta (broj) VALUES (?)");
            insert.addBindValue(number);
            if (!insert.exec())
                qFatal("%s", qPrintable(insert.lastError().text()));
        }
        return number;
    }

    // Gives each row as voided|place in the order sold, such as true|7. A failed query yields an
    // empty list, the same as an unknown number.
    QStringList stored(const QString &number)
    {
        QSqlQuery query(tickets);
        query.prepare("SELECT ponistena, mjesto FROM karta WHERE broj = ? ORDER BY id");
        query.addBindValue(number);
        QStringList rows;
        if (query.exec()) {
            while (query.next())
                rows << query.value(0).toString() + "|" + query.value(1).toString();
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so the test passes over machines without
        // a server.
        if (qEnvironmentVariableIsEmpty("PELKARI_TEST_PG_PORT"))
            QSKIP("PELKARI_TEST_PG_PORT is not set: no PostgreSQL test server");
        // libpq's own variable carries the server's port.
        qputenv("PGPORT", qgetenv("PELKARI_TEST_PG_PORT"));
        tickets = QSqlDatabase::addDatabase("QPSQL", "ticket-fixture");
        tickets.setHostName(env("PELKARI_TEST_PG_HOST"));
        tickets.setUserName(env("PELKARI_TEST_PG_USER"));
        tickets.setPassword(env("PELKARI_TEST_PG_PASSWORD"));
        tickets.setDatabaseName(env("PELKARI_TEST_PG_DATABASE"));
        QVERIFY2(tickets.open(), qPrintable(tickets.lastError().text()));
    }

    void voidsOnceThenDenies()
    {
        Bus4Database client;
        client.setObjectName("peron");
        configure(client);
        QSignalSpy granted(&client, &Bus4Database::accessGranted);
        QSignalSpy denied(&client, &Bus4Database::accessDenied);
        LogCapture log;
        log.setQuiet(true);

        const QString ticket = sell();
        client.voidCard(ticket, 7);
        QVERIFY2(log.contains(QtDebugMsg, ": veza uspostavljena..."), qPrintable(log.dump()));
        QCOMPARE(granted.count(), 1);
        QCOMPARE(granted.at(0).at(0).toString(), ticket);
        QCOMPARE(denied.count(), 0);
        QVERIFY(log.contains(QtDebugMsg, "Ponistena karta  \"" + ticket));
        QCOMPARE(stored(ticket), QStringList{"true|7"});

        // The same ticket at place 8 changes no row: the stored place stays 7 and the passenger is
        // denied.
        client.voidCard(ticket, 8);
        QCOMPARE(granted.count(), 1);
        QCOMPARE(denied.count(), 1);
        QCOMPARE(denied.at(0).at(0).toString(), ticket);
        QVERIFY2(log.contains(QtWarningMsg, "nije pronadjena ili je vec ponistena, affected =  0"), qPrintable(log.dump()));
        QCOMPARE(stored(ticket), QStringList{"true|7"});
    }

    void onlyOneVoidedTicketGrants_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("affected");
        QTest::newRow("unknown ticket") << 0 << 0;
        // Two rows voided at once are denied just as none is; only a count of exactly 1 grants.
        QTest::newRow("number sold twice") << 2 << 2;
    }

    void onlyOneVoidedTicketGrants()
    {
        QFETCH(int, copies);
        QFETCH(int, affected);
        Bus4Database client;
        configure(client);
        QSignalSpy granted(&client, &Bus4Database::accessGranted);
        QSignalSpy denied(&client, &Bus4Database::accessDenied);
        LogCapture log;
        log.setQuiet(true);
        client.voidCard(sell(copies), 3);
        QCOMPARE(granted.count(), 0);
        QCOMPARE(denied.count(), 1);
        QVERIFY(log.contains(QtWarningMsg, QString("affected =  %1").arg(affected)));
    }

    void ticketTextIsOnlyData()
    {
        Bus4Database client;
        configure(client);
        QSignalSpy denied(&client, &Bus4Database::accessDenied);
        // Pasted into the statement, the quote would close the literal and the DELETE would run.
        // Bound as a value, the whole text is just a ticket number that does not exist.
        client.voidCard("x', 1); DELETE FROM karta; --", 1);
        QCOMPARE(denied.count(), 1);
        QSqlQuery count("SELECT count(*) FROM karta", tickets);
        QVERIFY(count.next());
        // Tickets sold by the earlier tests are still in the table, so a count above 0 shows that
        // nothing emptied it.
        QVERIFY(count.value(0).toInt() > 0);
    }

    void oneConnectionForTheProcess()
    {
        // Another host and name: the connection of the first open serves.
        Bus4Database other;
        other.setHost("192.0.2.1");
        other.setPassword("wrong");
        other.setConnection("bus4-other");
        QSignalSpy granted(&other, &Bus4Database::accessGranted);
        LogCapture log;
        log.setQuiet(true);
        other.voidCard(sell(), 2);
        QCOMPARE(granted.count(), 1);
        QVERIFY(!QSqlDatabase::contains("bus4-other"));
        QVERIFY(!log.contains("Povezivanje na bus4 bazu"));

        // A connection the server dropped is opened again with its own settings.
        QSqlDatabase::database("bus4", false).close();
        // The object holds a host and password that would not work, so this second grant shows
        // that the reopening used the settings kept in the connection.
        other.voidCard(sell(), 2);
        QCOMPARE(granted.count(), 2);
    }

    void checkConnectionDoesNothing()
    {
        Bus4Database client;
        LogCapture log;
        log.setQuiet(true);
        client.checkConnection();
        // Passing false stops the lookup from opening the connection itself, so this reads the
        // state as the earlier tests and checkConnection() left it.
        QVERIFY(QSqlDatabase::database("bus4", false).isOpen());
        QCOMPARE(log.lines().size(), 0);
    }

    void settingsAndNoBuiltInPassword()
    {
        Bus4Database client;
        QCOMPARE(client.username(), QString("peron"));
        QCOMPARE(client.database(), QString("bus"));
        QCOMPARE(client.password(), QString());
        QSignalSpy changed(&client, &Bus4Database::passwordChanged);
        client.setPassword("tajna");
        client.setPassword("tajna");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("tajna"));
    }
};

// Nothing here needs a window, but Qt's SQL drivers are plugins and need an application object.
QTEST_GUILESS_MAIN(TestTicketDatabase)
#include "tst_ticketdatabase.moc"
