// The access reports by location (by event, by presence, by location) over
// a year of access events: 10 000 and 1 000 000 events in one fresh
// database each, five events per presence document (four stays in areas
// and an exit), 2 % of the documents still open. Each report runs beside
// its floor from the same run: one plain SQL query that computes the same
// figures with the engine's own rounding, every cell read. Both sides must
// give the same number of rows and the same total of minutes (within the
// rounding of one hundredth per row). Target: each report within 2x its
// floor.
//
//   bench_access_reports [events...]     default: 10000 1000000
// MariaDB runs when PELKARI_TEST_MYSQL_HOST/PORT/USER/PASSWORD name a
// server; scripts/test.sh shows how to start a throw-away one by hand.
#include "Baza.h"
#include "LocationReportModel.h"
#include "StoredTime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

const int eventsPerDocument = 5;
const int year = 2026;
const int repeats = 5;

bool exec(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    if (query.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql.left(200)), qPrintable(query.lastError().text()));
    return false;
}

// Areas 1000-1019, customers 2000-2499, drivers 3000-3049, vehicles
// 4000-4099, trailers 5000-5029; then the documents and their events.
bool seed(bool sqlite, int events)
{
    const int documents = events / eventsPerDocument;
    const int yearSeconds = 365 * 86400;
    const int spacing = yearSeconds / documents;
    const QString numbers = sqlite ? QStringLiteral("WITH RECURSIVE seq(seq) AS (SELECT 1 UNION ALL SELECT seq + 1 "
                                                    "FROM seq WHERE seq < %1) ")
                                   : QString();
    // SQLite counts with a recursive CTE, MariaDB with its sequence tables.
    const QString from = sqlite ? QStringLiteral(" FROM seq -- %1") : QStringLiteral(" FROM seq_1_to_%1");
    // The stored form of a date-time: ISO text in UTC on SQLite (the
    // process runs in UTC), a DATETIME on MariaDB.
    const QString at = sqlite ? QStringLiteral("strftime('%Y-%m-%dT%H:%M:%SZ', '%1-01-01 00:00:00', '+' || (%2) || ' seconds')")
                              : QStringLiteral("'%1-01-01 00:00:00' + INTERVAL (%2) SECOND");
    const QStringList statements{
        (sqlite ? numbers.arg(20) : QString())
            + "INSERT INTO subject (id, name, code) SELECT 999 + seq, 'Zona ' || seq, 'Z' || seq" + from.arg(20),
        (sqlite ? numbers.arg(500) : QString())
            + "INSERT INTO subject (id, name, code) SELECT 1999 + seq, 'Firma ' || seq, 'F' || seq" + from.arg(500),
        (sqlite ? numbers.arg(50) : QString())
            + "INSERT INTO subject (id, name, code) SELECT 2999 + seq, 'Vozac ' || seq, 'V' || seq" + from.arg(50),
        (sqlite ? numbers.arg(100) : QString())
            + "INSERT INTO subject (id, name, code) SELECT 3999 + seq, 'Vozilo ' || seq, 'PG-' || seq" + from.arg(100),
        (sqlite ? numbers.arg(30) : QString())
            + "INSERT INTO subject (id, name, code) SELECT 4999 + seq, 'Prikolica ' || seq, 'PR-' || seq" + from.arg(30),
        (sqlite ? numbers.arg(documents) : QString())
            + "INSERT INTO document (id, type_id, type, status, issue_date, customer_id, driver_id, vehicle_id, "
              "trailer_id, location_id) SELECT seq, 7, 'access', CASE WHEN seq % 50 = 0 THEN 'open' ELSE 'ok' END, "
            + at.arg(year).arg(QStringLiteral("seq * %1").arg(spacing))
            + ", 2000 + seq % 500, 3000 + seq % 50, 4000 + seq % 100, CASE WHEN seq % 2 = 0 THEN 5000 + seq % 30 END, "
              "NULL"
            + from.arg(documents),
        (sqlite ? numbers.arg(documents * eventsPerDocument) : QString())
            + "INSERT INTO access (id, document_id, subject_id, enter_area_id, access_time, granted, duration) SELECT "
              "seq, (seq - 1) / 5 + 1, NULL, CASE WHEN (seq - 1) % 5 = 4 THEN NULL ELSE 1000 + seq * 7 % 20 END, "
            + at.arg(year).arg(QStringLiteral("((seq - 1) / 5 + 1) * %1 + ((seq - 1) % 5) * 600").arg(spacing))
            + ", 1, CASE WHEN (seq - 1) % 5 = 4 THEN NULL ELSE 60 + seq * 37 % 3600 END"
            + from.arg(documents * eventsPerDocument),
    };
    if (!sqlite && !exec(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT')")))
        return false;
    if (sqlite && !exec(QStringLiteral("PRAGMA max_page_count = 2147483646")))
        return false;
    for (const QString &statement : statements) {
        QString text = statement;
        if (sqlite)
            text.replace(QLatin1String("(seq - 1) / 5"), QLatin1String("((seq - 1) / 5)"));
        else
            text.replace(QLatin1String("(seq - 1) / 5"), QLatin1String("((seq - 1) DIV 5)"));
        if (!exec(text))
            return false;
    }
    return exec(sqlite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE TABLE access, document, subject"));
}

// The floor: one statement per report that computes its figures in SQL,
// with the engine's own division, rounding and deviation.
QString floorSql(int kind, bool sqlite)
{
    const QString minutes = QStringLiteral("ROUND(%1 / 60.0, 2)");
    const QString deviation = sqlite ? QStringLiteral("ROUND(sqrt(max(avg(a.duration * 1.0 * a.duration) - "
                                                      "avg(a.duration) * avg(a.duration), 0)) / 60.0, 2)")
                                     : QStringLiteral("ROUND(STDDEV_POP(a.duration) / 60.0, 2)");
    const QString joins = QStringLiteral(
        " FROM access a INNER JOIN document d ON d.id = a.document_id LEFT JOIN subject v ON v.id = d.vehicle_id "
        "LEFT JOIN subject p ON p.id = d.driver_id LEFT JOIN subject t ON t.id = d.trailer_id LEFT JOIN subject c "
        "ON c.id = d.customer_id LEFT JOIN subject l ON l.id = a.enter_area_id ");
    switch (kind) {
    case 0:
        return "SELECT a.id, d.id, a.access_time, c.name, p.name, v.code, t.code, l.name, " + minutes.arg("a.duration")
            + joins + "WHERE a.access_time >= :pFrom AND a.access_time < :pUntil AND d.status = 'ok' ORDER BY a.id";
    case 1:
        return "SELECT d.id, d.issue_date, c.name, p.name, v.code, t.code, " + minutes.arg("SUM(a.duration)") + joins
            + "WHERE d.issue_date >= :pFrom AND d.issue_date < :pUntil AND d.status = 'ok' "
              "GROUP BY d.id, d.issue_date, c.name, p.name, v.code, t.code ORDER BY d.id";
    default:
        return "SELECT l.code, l.name, COUNT(d.id), " + minutes.arg("SUM(a.duration)") + ", "
            + minutes.arg("MIN(a.duration)") + ", " + minutes.arg("MAX(a.duration)") + ", " + deviation + ", "
            + minutes.arg("AVG(a.duration)")
            + " FROM access a INNER JOIN document d ON d.id = a.document_id LEFT JOIN subject l ON l.id = "
              "a.enter_area_id WHERE d.issue_date >= :pFrom AND d.issue_date < :pUntil AND d.status = 'ok' "
              "GROUP BY l.id, l.code, l.name ORDER BY l.id";
    }
}

struct Figures
{
    int rows = 0;
    double minutes = 0; // total of the report's minutes column
};

Figures runFloor(int kind, bool sqlite, const QDateTime &from, const QDateTime &until)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Figures figures;
    if (!query.prepare(floorSql(kind, sqlite))) {
        std::fprintf(stderr, "floor: %s\n", qPrintable(query.lastError().text()));
        return figures;
    }
    query.bindValue(QStringLiteral(":pFrom"), StoredTime::bound(db, from));
    query.bindValue(QStringLiteral(":pUntil"), StoredTime::bound(db, until));
    if (!query.exec()) {
        std::fprintf(stderr, "floor: %s\n", qPrintable(query.lastError().text()));
        return figures;
    }
    const int minutesColumn = kind == 0 ? 8 : kind == 1 ? 6 : 3;
    const int columns = query.record().count();
    while (query.next()) {
        ++figures.rows;
        for (int column = 0; column < columns; ++column) {
            const QVariant value = query.value(column);
            if (column == minutesColumn)
                figures.minutes += value.toDouble();
        }
    }
    return figures;
}

Figures runReport(LocationReportModel &model, int kind, const QDateTime &from, const QDateTime &until)
{
    Figures figures;
    if (!model.run(kind, from, until)) {
        std::fprintf(stderr, "report: %s\n", qPrintable(model.lastError()));
        return figures;
    }
    figures.rows = model.rowCount();
    const int minutesColumn = kind == 0 ? 8 : kind == 1 ? 6 : 3;
    for (int row = 0; row < figures.rows; ++row)
        figures.minutes += model.data(model.index(row, minutesColumn), Qt::EditRole).toDouble();
    return figures;
}

// The best of a few runs of each side, taken in turns so that a busy
// moment of the machine falls on both alike.
template<typename A, typename B>
void bestOfTurns(A report, B floor, double *reportMs, double *floorMs)
{
    *reportMs = 1e300;
    *floorMs = 1e300;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        report();
        *reportMs = std::min(*reportMs, timer.nsecsElapsed() / 1e6);
        timer.restart();
        floor();
        *floorMs = std::min(*floorMs, timer.nsecsElapsed() / 1e6);
    }
}

bool runEngine(const char *engine, bool sqlite, int events)
{
    QElapsedTimer seeding;
    seeding.start();
    // A new SQLite file gets its schema when it is opened; the scratch
    // MariaDB database is empty.
    if ((!sqlite && !Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql"))) || !seed(sqlite, events)) {
        std::fprintf(stderr, "%s: database not prepared\n", engine);
        return false;
    }
    std::printf("\n== %s, %d access events (%d documents), seeded in %.1f s\n", engine, events,
                events / eventsPerDocument, seeding.elapsed() / 1000.0);
    const QDateTime march(QDate(year, 3, 1), QTime(0, 0));
    const QDateTime april(QDate(year, 4, 1), QTime(0, 0));
    const QDateTime wholeYearFrom(QDate(year, 1, 1), QTime(0, 0));
    const QDateTime wholeYearUntil(QDate(year + 1, 1, 1), QTime(0, 0));
    struct Case
    {
        int kind;
        const char *name;
        QDateTime from;
        QDateTime until;
    };
    const Case cases[] = {
        {0, "by event, March", march, april},
        {1, "by presence, March", march, april},
        {1, "by presence, whole year", wholeYearFrom, wholeYearUntil},
        {2, "by location, March", march, april},
        {2, "by location, whole year", wholeYearFrom, wholeYearUntil},
    };
    bool same = true;
    LocationReportModel model;
    for (const Case &c : cases) {
        Figures report;
        Figures floor;
        double reportMs = 0;
        double floorMs = 0;
        bestOfTurns([&] { report = runReport(model, c.kind, c.from, c.until); },
                    [&] { floor = runFloor(c.kind, sqlite, c.from, c.until); }, &reportMs, &floorMs);
        const bool match = report.rows == floor.rows && report.rows > 0
            && std::fabs(report.minutes - floor.minutes) <= 0.01 * report.rows + 1e-6;
        same = same && match;
        std::printf("  %-26s %8d rows  report %9.1f ms  floor %9.1f ms  ratio %5.2f  %s\n", c.name, report.rows,
                    reportMs, floorMs, floorMs > 0 ? reportMs / floorMs : 0.0,
                    match ? "same figures" : "FIGURES DIFFER");
        if (!match)
            std::printf("    report rows %d minutes %.2f, floor rows %d minutes %.2f\n", report.rows, report.minutes,
                        floor.rows, floor.minutes);
    }
    return same;
}

// Lets go of every connection but the administrator's, so the next one
// opens on the database now configured.
void dropConnections()
{
    Baza::closeAllConnections();
    for (const QString &connection : QSqlDatabase::connectionNames()) {
        if (connection != QLatin1String("bench_admin")) {
            QSqlDatabase::database(connection, false).close();
            QSqlDatabase::removeDatabase(connection);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Stored date-times and the period bounds are then all UTC text.
    qputenv("TZ", "UTC");
    tzset();
    QCoreApplication app(argc, argv);
    // Each figure shows as soon as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 1000000};

    bool same = true;
    for (int events : qAsConst(sizes)) {
        QTemporaryDir dir;
        dropConnections();
        Baza::dbType = QStringLiteral("QSQLITE");
        Baza::dbName = dir.filePath(QStringLiteral("bench.db"));
        if (!Baza::instance()->database().isOpen()) {
            std::fprintf(stderr, "SQLite database did not open\n");
            return 1;
        }
        same = runEngine("SQLite", true, events) && same;
        dropConnections();
    }

    const int port = qEnvironmentVariableIntValue("PELKARI_TEST_MYSQL_PORT");
    if (!port) {
        std::printf("\n== MariaDB: skipped (PELKARI_TEST_MYSQL_PORT not set)\n");
        return same ? 0 : 2;
    }
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_admin"));
    admin.setHostName(qEnvironmentVariable("PELKARI_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1")));
    admin.setPort(port);
    admin.setUserName(qEnvironmentVariable("PELKARI_TEST_MYSQL_USER", QStringLiteral("root")));
    admin.setPassword(qEnvironmentVariable("PELKARI_TEST_MYSQL_PASSWORD"));
    if (!admin.open()) {
        std::fprintf(stderr, "MariaDB: %s\n", qPrintable(admin.lastError().text()));
        return 1;
    }
    for (int events : qAsConst(sizes)) {
        const QString name = QStringLiteral("bench_access_reports_%1_%2").arg(QCoreApplication::applicationPid()).arg(events);
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        if (!QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE `%1`").arg(name))) {
            std::fprintf(stderr, "MariaDB scratch database not created\n");
            return 1;
        }
        dropConnections();
        Baza::dbType = QStringLiteral("QMYSQL");
        Baza::dbHost = admin.hostName();
        Baza::dbPort = QString::number(port);
        Baza::dbName = name;
        Baza::dbUsername = admin.userName();
        Baza::dbPassword = admin.password();
        if (Baza::instance()->database().isOpen())
            same = runEngine("MariaDB", false, events) && same;
        else
            std::fprintf(stderr, "MariaDB connection did not open\n");
        dropConnections();
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE `%1`").arg(name));
    }
    return same ? 0 : 2;
}
