// The yearly number draw as the number of stored documents grows: with 0,
// 100 000 and 1 000 000 documents of this year's code in the table, the
// time of one draw (inside its transaction, the commit left out) beside
// the floor of the same run, one plain update of the counter row, which is
// the least a draw under the counter's lock can cost. The first draw of a
// code and year, which reads the highest stored number once through the
// index on type and issue date, is shown apart. Target: flat.
//
// SQLite on disk always; MariaDB too when PELKARI_TEST_MYSQL_PORT names a
// server (the test command's variables).
//
//   bench_numbering [draws] [folder]      defaults: 2000, a temporary folder
#include "Baza.h"
#include "DocumentNumbering.h"
#include "SqlTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Dropped and created anew before the MariaDB run and dropped again after it, so it must never
// name a database with data to keep.
const char *const mysqlDatabase = "pelkari_numbering_bench";

// Returns false on an error and puts the start of the statement and the driver's message on
// stderr.
bool run(const QString &statement)
{
    QSqlQuery query(Baza::instance()->database());
    if (query.exec(statement))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(statement.left(200)), qPrintable(query.lastError().text()));
    return false;
}

// Adds documents `from`..`to` of type 1 issued this year.
bool addDocuments(bool sqlite, int from, int to)
{
    const int year = QDate::currentDate().year();
    // Size 0 asks for documents 1 to 0, which is none. The recursive query can't express that: its
    // first SELECT yields `from` before the WHERE is looked at, so one row would still go in.
    if (from > to)
        return true;
    // Each engine makes the number series its own way, SQLite with a recursive query and MariaDB
    // with its seq_X_to_Y tables. The code needs CONCAT in MariaDB, where || is by default a
    // logical OR.
    if (sqlite)
        return run(QStringLiteral("INSERT INTO document (type_id, type, status, number, code, issue_date, supplier_id) "
                                  "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                  "SELECT 1, 'invoice', 'ok', i, 'B.1.%3.' || i, '%3-01-01T08:00:00Z', 1 FROM n")
                       .arg(from)
                       .arg(to)
                       .arg(year));
    return run(QStringLiteral("INSERT INTO document (type_id, type, status, number, code, issue_date, supplier_id) "
                              "SELECT 1, 'invoice', 'ok', seq, CONCAT('B.1.%3.', seq), '%3-01-01 08:00:00', 1 "
                              "FROM seq_%1_to_%2")
                   .arg(from)
                   .arg(to)
                   .arg(year));
}

struct Figures
{
    double first = 0;
    double draw = 0;
    double floor = 0;
    bool ok = true;
};

// Works on the counter of code 1 and this year in three steps: the first draw, the repeated draws,
// then as many plain updates. Each draw is checked against the number it must return; a wrong
// number or a failed commit clears `ok`, which ends the loops.
Figures measure(int draws, int stored)
{
    Figures f;
    QSqlDatabase db = Baza::instance()->database();
    const int year = QDate::currentDate().year();
    // Makes the next draw the first of its code and year again, so it has to look at the stored
    // documents. Otherwise the counter of the previous size would go on: after 2000 further draws
    // at size 0 it stands at 2001, not at 100000.
    run(QStringLiteral("DELETE FROM document_number"));
    QElapsedTimer timer;
    QString error;
    {
        SqlTransaction transaction(db);
        timer.start();
        const int number = DocumentNumbering::draw(db, 1, year, &error);
        f.first = timer.nsecsElapsed() / 1000.0;
        f.ok = number == stored + 1 && transaction.commit();
    }
    qint64 drawNs = 0;
    for (int i = 0; i < draws && f.ok; ++i) {
        SqlTransaction transaction(db);
        timer.restart();
        const int number = DocumentNumbering::draw(db, 1, year, &error);
        drawNs += timer.nsecsElapsed();
        // The first draw took stored + 1, so round i must get stored + 2 + i: with 100000
        // documents the rounds give 100002, 100003 and so on.
        f.ok = number == stored + 2 + i && transaction.commit();
    }
    // Prepared once, outside the timing: the floor is the binding and execution of the update.
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE document_number SET number = number + 1 WHERE code = ? AND year = ?"));
    qint64 floorNs = 0;
    for (int i = 0; i < draws && f.ok; ++i) {
        SqlTransaction transaction(db);
        timer.restart();
        update.addBindValue(1);
        update.addBindValue(year);
        f.ok = update.exec();
        floorNs += timer.nsecsElapsed();
        f.ok = f.ok && transaction.commit();
    }
    if (!f.ok)
        std::fprintf(stderr, "draw failed: %s\n", qPrintable(error));
    f.draw = drawNs / 1000.0 / draws;
    f.floor = floorNs / 1000.0 / draws;
    return f;
}

bool openSqlite(const QString &file)
{
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = file;
    return Baza::instance()->database().isOpen();
}

// Connects twice: first without a database name, to create the bench database, then with its name,
// to load the tables into it.
bool openMysql()
{
    Baza::dbType = QStringLiteral("QMYSQL");
    Baza::dbHost = qEnvironmentVariable("PELKARI_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    Baza::dbPort = qEnvironmentVariable("PELKARI_TEST_MYSQL_PORT");
    Baza::dbUsername = qEnvironmentVariable("PELKARI_TEST_MYSQL_USER", QStringLiteral("root"));
    Baza::dbPassword = qEnvironmentVariable("PELKARI_TEST_MYSQL_PASSWORD");
    Baza::dbName = QString();
    if (!Baza::instance()->database().isOpen())
        return false;
    run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(mysqlDatabase)));
    if (!run(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(mysqlDatabase))))
        return false;
    // The open connection was made without a database name. It is closed and removed so that the
    // next database() call can connect with the new one. Qt wants no query on a connection alive
    // at its removal; those in run() are local and gone by now.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    Baza::dbName = QLatin1String(mysqlDatabase);
    return Baza::instance()->database().isOpen() && Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql"));
}

// Needs an open connection with empty tables, as it inserts fixed ids. The result tells whether
// the run worked; whether the target was met is only printed.
bool bench(const char *engine, bool sqlite, int draws)
{
    if (!run(QStringLiteral("INSERT INTO subject (id, name, code, type_id) VALUES (1, 'Prodavnica', 'P01', 1)"))
        || !run(QStringLiteral("INSERT INTO document_type (id, name, type, customer, item, stock, payment, code, report, "
                               "fiscal, sync) VALUES (1, 'Račun', 'invoice', 0, 1, -1, 1, 1, 0, 1, 0)")))
        return false;
    bool flat = true;
    double firstDraw = 0;
    int stored = 0;
    // The sizes must rise, because each round adds just the missing documents: none, then 1 to
    // 100000, then 100001 to 1000000.
    for (int target : {0, 100000, 1000000}) {
        QElapsedTimer filling;
        filling.start();
        if (!addDocuments(sqlite, stored + 1, target))
            return false;
        stored = target;
        // The draws of the previous size took numbers: the documents stay
        // what the size says.
        const Figures f = measure(draws, stored);
        if (!f.ok)
            return false;
        if (target == 0)
            firstDraw = f.draw;
        // The yardstick is the draw time with no documents. Twice that plus 50 us is let through,
        // so that noise on very short times doesn't count as growth: with 100 us at size 0, up to
        // 250 us passes. One size beyond the limit keeps `flat` false to the end.
        flat = flat && f.draw <= 2 * firstDraw + 50;
        std::printf("%-7s %8d documents: draw %8.1f us   floor (counter update) %8.1f us   (%.2fx)   first draw "
                    "of the year %9.1f us   [filled in %lld ms]\n",
                    engine, stored, f.draw, f.floor, f.floor > 0 ? f.draw / f.floor : 0.0, f.first,
                    static_cast<long long>(filling.elapsed()));
    }
    std::printf("%-7s target: flat from 0 to 1 000 000 documents: %s\n", engine, flat ? "met" : "NOT met");
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    const int draws = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/bench_numbering"));
    bool ok = openSqlite(dir.filePath(QStringLiteral("numbering.db"))) && bench("SQLite", true, draws);
    if (!qEnvironmentVariableIsEmpty("PELKARI_TEST_MYSQL_PORT")) {
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        // `ok` stands last so that the MariaDB part runs even when the SQLite part failed; a
        // failure of either still gives exit code 1.
        ok = openMysql() && bench("MariaDB", false, draws) && ok;
        run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(mysqlDatabase)));
    } else {
        std::printf("MariaDB: PELKARI_TEST_MYSQL_PORT not set, skipped\n");
    }
    return ok ? 0 : 1;
}
