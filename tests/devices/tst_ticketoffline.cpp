// The ticket database client without a server: every attempt says so and
// no passenger is let through or turned away.
#include "Bus4Database.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QtTest>

class TestTicketOffline : public QObject
{
    Q_OBJECT

private slots:
    void unreachableServerGivesClearErrors()
    {
        // a port that nobody listens on
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        qputenv("PGPORT", QByteArray::number(port));

        Bus4Database client;
        client.setObjectName("peron");
        client.setHost("127.0.0.1");
        QSignalSpy granted(&client, &Bus4Database::accessGranted);
        QSignalSpy denied(&client, &Bus4Database::accessDenied);
        LogCapture log;
        log.setQuiet(true);

        client.voidCard("A1", 4);
        QVERIFY2(log.contains(QtDebugMsg, ": Povezivanje na bus4 bazu"), qPrintable(log.dump()));
        QVERIFY2(log.count(QtCriticalMsg, "peron") == 2, qPrintable(log.dump()));
        QVERIFY(log.contains(QtCriticalMsg, "Greska ponistavanja karte \"A1\" \"select public.peron_prolaz(CAST( ? AS TEXT), ?)\""));

        // the next attempt tries the same connection again and fails again
        log.clear();
        client.voidCard("A2", 4);
        QVERIFY(!log.contains("Povezivanje na bus4 bazu"));
        QVERIFY(log.contains(QtCriticalMsg, "Greska ponistavanja karte \"A2\""));
        QCOMPARE(granted.count() + denied.count(), 0);
        QVERIFY(QSqlDatabase::contains("bus4"));
        QVERIFY(!QSqlDatabase::database("bus4", false).isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTicketOffline)
#include "tst_ticketoffline.moc"
