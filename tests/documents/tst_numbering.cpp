// Yearly numbers per type code: drawn inside a transaction, given back by
// a rollback, never the same for two connections.
#include "Baza.h"
#include "DocumentNumbering.h"
#include "PaymentsFixture.h"
#include "TimeZoneScope.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

const char *types =
    "INSERT INTO document_type (id, name, type, customer, stock, payment, code, report, fiscal, sync) VALUES "
    "(1, 'Račun', 'invoice', 0, -1, 1, 1, 0, 3, 1), (2, 'Avans', 'invoice', 0, 0, 1, 1, 0, 3, 1), "
    "(5, 'Ponuda', 'estimate', 0, 0, 0, 2, 0, 0, 0)";

int drawIn(const QSqlDatabase &db, int code, int year, bool commit, QString *error)
{
    QSqlDatabase connection = db;
    if (!connection.transaction()) {
        *error = connection.lastError().text();
        return 0;
    }
    const int number = DocumentNumbering::draw(connection, code, year, error);
    if (commit && number != 0)
        connection.commit();
    else
        connection.rollback();
    return number;
}

// Draws on its own connection; waits for the lock another till holds.
class OtherTill : public QThread
{
public:
    int number = 0;
    QString error;

protected:
    void run() override
    {
        {
            QSqlDatabase db = Baza::instance()->database();
            number = drawIn(db, 1, 2026, true, &error);
        }
        Baza::instance()->closeThreadConnection();
    }
};

} // namespace

class TestNumbering : public QObject
{
    Q_OBJECT

private slots:
    void codeText()
    {
        QCOMPARE(DocumentNumbering::code("P01", 1, 2022, 57), QStringLiteral("P01.1.2022.57"));
        QCOMPARE(DocumentNumbering::code("P01", 259, 2022, 1), QStringLiteral("P01.3.2022.1"));
    }

    void perCodeAndYear_data() { DbFixture::addEngineRows(); }
    void perCodeAndYear()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(types));
        // Documents numbered before the counter existed (a type sharing the
        // code, one received from the server, a sale whose fiscalization is
        // under way) are counted when the counter of their code and year is
        // made, each under its own code and year.
        // Issue dates in the form the engine keeps them, from local times.
        const QString march = db.storedLiteral(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        QVERIFY(db.exec(QString("INSERT INTO document (id, type_id, status, number, issue_date) VALUES "
                                "(1, 2, 'ok', 9, %1), (2, 1, 'open', 20, %2), (3, 1, 'ok', 30, %3), "
                                "(4, 5, 'ok', 70, %1)")
                            .arg(march, db.storedLiteral(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
                                 db.storedLiteral(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))))));
        QSqlDatabase conn = Baza::instance()->database();
        QString error;
        QCOMPARE(drawIn(conn, 1, 2026, true, &error), 21);
        QCOMPARE(drawIn(conn, 1, 2026, true, &error), 22);
        // A rolled-back save gives its number back.
        QCOMPARE(drawIn(conn, 1, 2026, false, &error), 23);
        QCOMPARE(drawIn(conn, 1, 2026, true, &error), 23);
        // Another year and another code count on their own.
        QCOMPARE(drawIn(conn, 1, 2027, true, &error), 1);
        QCOMPARE(drawIn(conn, 1, 2025, true, &error), 31);
        QCOMPARE(drawIn(conn, 2, 2026, true, &error), 71);
        QCOMPARE(drawIn(conn, 3, 2026, true, &error), 1);
        // Once the counter exists the documents are not read again: the
        // draw costs the same however many there are.
        QVERIFY(db.exec(QString("INSERT INTO document (id, type_id, status, number, issue_date) VALUES "
                                "(5, 1, 'ok', 500, %1)")
                            .arg(db.storedLiteral(QDateTime(QDate(2026, 5, 1), QTime(10, 0))))));
        QCOMPARE(drawIn(conn, 1, 2026, true, &error), 24);
        QCOMPARE(db.cli("SELECT code, year, number FROM document_number ORDER BY code, year"),
                 (QStringList{"1|2025|31", "1|2026|24", "1|2027|1", "2|2026|71", "3|2026|1"}));
        QCOMPARE(error, QString());
    }

    // The year counted is the shop's own: in Montenegro 23:30 UTC on 31
    // December is already half past midnight of the new year, and a stored
    // document of that moment counts in the new year's counter.
    void localYear_data() { DbFixture::addEngineRows(); }
    void localYear()
    {
        TimeZoneScope zone("Europe/Podgorica");
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(types));
        const QDateTime newYear(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC);
        const QDateTime oldYear(QDate(2026, 12, 31), QTime(22, 30), Qt::UTC);
        QCOMPARE(newYear.toLocalTime().date().year(), 2027);
        QCOMPARE(oldYear.toLocalTime().date().year(), 2026);
        QVERIFY(db.exec(QString("INSERT INTO document (id, type_id, status, number, issue_date) VALUES "
                                "(1, 1, 'ok', 4, %1), (2, 1, 'ok', 8, %2)")
                            .arg(db.storedLiteral(newYear), db.storedLiteral(oldYear))));
        QSqlDatabase conn = Baza::instance()->database();
        QString error;
        QCOMPARE(drawIn(conn, 1, 2027, true, &error), 5);
        QCOMPARE(drawIn(conn, 1, 2026, true, &error), 9);
        QCOMPARE(error, QString());
    }

    void failedQueryGivesNoNumber()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("DROP TABLE document_number"));
        QSqlDatabase conn = Baza::instance()->database();
        QString error;
        QCOMPARE(drawIn(conn, 1, 2026, false, &error), 0);
        QVERIFY2(error.contains("document_number"), qPrintable(error));
    }

    // Two tills on one MariaDB: the second waits for the first one's save
    // and then draws the next number.
    void twoConnections()
    {
        REQUIRE_MYSQL();
        PaymentsFixture db(DbFixture::Mysql);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(types));
        QSqlDatabase conn = Baza::instance()->database();
        QVERIFY(conn.transaction());
        QString error;
        const int first = DocumentNumbering::draw(conn, 1, 2026, &error);
        QCOMPARE(first, 1);

        OtherTill other;
        other.start();
        // Until the other connection waits for the counter row's lock: it
        // is then inside its statement on the counter table.
        QSqlQuery probe(conn);
        QElapsedTimer waited;
        waited.start();
        bool waiting = false;
        while (!waiting && !other.isFinished() && waited.elapsed() < 60000) {
            QVERIFY(probe.exec("SELECT COUNT(*) FROM information_schema.processlist WHERE id <> CONNECTION_ID() "
                               "AND info LIKE 'UPDATE document_number%'"));
            waiting = probe.next() && probe.value(0).toInt() > 0;
            if (!waiting)
                QThread::msleep(10);
        }
        const bool waitedForLock = waiting && !other.isFinished();
        QVERIFY(db.exec("INSERT INTO document (id, type_id, status, number, code, issue_date) VALUES "
                        "(1, 1, 'ok', 1, 'P.1.2026.1', '2026-03-01 10:00:00')"));
        QVERIFY(conn.commit());
        QVERIFY(other.wait(60000));
        QVERIFY(waitedForLock);
        QCOMPARE(other.error, QString());
        QCOMPARE(other.number, 2);
    }
};

QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
