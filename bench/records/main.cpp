// Merge and look-up figures of the table model template, printed for a
// person to read. SQLite always; MariaDB when PELKARI_TEST_MYSQL_PORT names
// a server (root access, a scratch database is created and dropped).
//
//   bench_records [rows...]        default: 10000 50000
#include "Baza.h"
#include "Record.h"
#include "SyncTableTemplate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The order here is the bind order in floorInsert and the column order in differingRows. Each name
// has to exist as a key in benchRow and as a column in tableSql, so a column is added or renamed
// in all three places.
const QStringList benchColumns{"id", "name", "barcode", "code", "price", "tax_id", "collection_id", "unit",
                               "qty_min", "qty_max", "active", "version", "created", "description", "vendor",
                               "weight", "discount", "pos", "note", "status"};

class BenchItem : public Record
{
public:
    BenchItem() { m_tableName = QStringLiteral("bench_item"); }
};

// The smallest model that can be merged into: columnCount and data are stubs, as no view is
// attached, so the figures hold merge and look-up work and no display work.
class BenchModel : public SyncTableTemplate<BenchItem>
{
public:
    BenchModel()
    {
        setObjectName(QStringLiteral("BenchModel"));
        // Only barcode is indexed. The code column is left out on purpose of the look-up part in
        // runEngine, which times find on it as the unindexed walk.
        setIndexedColumns({QStringLiteral("barcode")});
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 3; }
    QVariant data(const QModelIndex &, int = Qt::DisplayRole) const override { return QVariant(); }

    // Turning the JSON objects into records happens in here, so timed counts it as part of the
    // merge. The map is keyed by id and holds raw pointers, so an id may occur only once in the
    // array; rowsArray gives each id at most once.
    void merge(const QJsonArray &array, bool replace)
    {
        QMap<int, BenchItem *> incoming;
        for (const QJsonValue &v : array) {
            auto *row = new BenchItem;
            row->fromJson(v.toObject());
            incoming.insert(row->id(), row);
        }
        mergeRecords(incoming, replace);
    }
};

// The variant changes name, price and version and nothing else, so two variants of one id differ
// in three columns. For id 7 and variant 2 the name is "Artikal 7 v2", the barcode 3890000000007
// (389 and ten padded digits), the price 1.25 + 7 + 2 = 10.25 and the version 3.
QJsonObject benchRow(int id, int variant)
{
    return QJsonObject{{"id", id},
                       {"name", QString("Artikal %1 v%2").arg(id).arg(variant)},
                       {"barcode", QString("389%1").arg(id, 10, 10, QChar('0'))},
                       {"code", QString("A-%1").arg(id)},
                       {"price", 1.25 + id % 100 + variant},
                       {"tax_id", 1 + id % 3},
                       {"collection_id", 1 + id % 40},
                       {"unit", "kom"},
                       {"qty_min", 0},
                       {"qty_max", 100},
                       {"active", 1},
                       {"version", 1 + variant},
                       {"created", "2026-03-01T10:15:00+01:00"},
                       {"description", "Opis artikla za test brzine spajanja"},
                       {"vendor", "Dobavljac d.o.o."},
                       {"weight", 0.5},
                       {"discount", 0},
                       {"pos", id % 17},
                       {"note", QJsonValue()},
                       {"status", "ok"}};
}

// Ids run from 1 to count. Every changedEvery-th row gets the given variant and the others variant
// 0; every missingEvery-th row is left out; 0 switches either off. With count 10000, (10, 2) gives
// 1000 rows of variant 2, and missingEvery 10 leaves 9000 rows.
QJsonArray rowsArray(int count, int changedEvery = 0, int variant = 1, int missingEvery = 0)
{
    QJsonArray array;
    for (int id = 1; id <= count; ++id) {
        // The test for 0 comes first because the remainder by 0 is undefined.
        if (missingEvery && id % missingEvery == 0)
            continue;
        // Each row as the synchronisation gets it: parsed from JSON text.
        const QJsonObject row = benchRow(id, changedEvery && id % changedEvery == 0 ? variant : 0);
        array.append(QJsonDocument::fromJson(QJsonDocument(row).toJson(QJsonDocument::Compact)).object());
    }
    return array;
}

// Both tables of a run come from this one statement, which lets differingRows compare them column
// by column. The engines differ only in the key clause and in the table options at the end.
QString tableSql(bool sqlite, const QString &name)
{
    const QString key = sqlite ? "id INTEGER PRIMARY KEY AUTOINCREMENT" : "id INT AUTO_INCREMENT PRIMARY KEY";
    const QString tail = sqlite ? "" : " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
    return QString("CREATE TABLE %1 (%2, name VARCHAR(100), barcode VARCHAR(50), code VARCHAR(30), price DOUBLE, "
                   "tax_id INTEGER, collection_id INTEGER, unit VARCHAR(10), qty_min INTEGER, qty_max INTEGER, "
                   "active INTEGER, version INTEGER, created DATETIME, description VARCHAR(200), vendor VARCHAR(100), "
                   "weight DOUBLE, discount DOUBLE, pos INTEGER, note VARCHAR(100), status VARCHAR(10))%3")
        .arg(name, key, tail);
}

// Reports a failing statement and goes on; of the callers, only the creation of the two tables
// acts on the result.
bool exec(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    if (!query.exec(sql)) {
        std::fprintf(stderr, "statement failed: %s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// Rows of the merged table that the floor's table does not hold alike (all
// columns; the date-time as the moment it names), and the other way round.
int differingRows(bool sqlite)
{
    // SQLite keeps the date-time as text, where two spellings of one moment would count as
    // different rows. datetime() brings them to one form in UTC: 2026-03-01T10:15:00+01:00 becomes
    // 2026-03-01 09:15:00.
    QStringList columns = benchColumns;
    const int created = columns.indexOf(QStringLiteral("created"));
    columns[created] = sqlite ? QStringLiteral("datetime(created)") : QStringLiteral("created");
    // Only %1 is filled here. The %2 stays in the text as the place of the table name, which
    // select.arg() fills for each side below.
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")));
    QSqlQuery query(Baza::instance()->database());
    int count = 0;
    // EXCEPT finds only rows of its left side that the right side lacks, hence both directions. A
    // row stored with different values therefore counts twice, a row absent from one table once.
    // NULLs compare as equal in EXCEPT, so the empty note column makes no difference; -1 means the
    // comparison itself failed.
    for (const auto &pair : {qMakePair(QStringLiteral("bench_item"), QStringLiteral("bench_floor")),
                             qMakePair(QStringLiteral("bench_floor"), QStringLiteral("bench_item"))}) {
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2) AS d")
                            .arg(select.arg(pair.first), select.arg(pair.second)))
            || !query.next()) {
            std::fprintf(stderr, "comparison failed: %s\n", qPrintable(query.lastError().text()));
            return -1;
        }
        count += query.value(0).toInt();
    }
    return count;
}

// The floor: the same rows through a plain prepared INSERT in one transaction.
double floorInsert(const QJsonArray &array)
{
    QSqlDatabase db = Baza::instance()->database();
    QElapsedTimer timer;
    // The clock covers the transaction, the prepare, the conversion of the JSON values and the
    // commit. A failed row is reported and skipped, and then shows up in differingRows.
    timer.start();
    db.transaction();
    QSqlQuery query(db);
    QStringList placeholders;
    for (const QString &c : benchColumns)
        placeholders << "?";
    query.prepare(QString("INSERT INTO bench_floor (%1) VALUES (%2)").arg(benchColumns.join(", "), placeholders.join(", ")));
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        // Values are bound by position, which fits because the column list of the statement was
        // joined from the same benchColumns.
        for (int i = 0; i < benchColumns.size(); ++i) {
            QVariant v = o.value(benchColumns.at(i)).toVariant();
            if (benchColumns.at(i) == QLatin1String("created"))
                v = QDateTime::fromString(v.toString(), Qt::ISODate); // MariaDB takes no offset in DATETIME text
            query.bindValue(i, v);
        }
        if (!query.exec())
            std::fprintf(stderr, "floor insert failed: %s\n", qPrintable(query.lastError().text()));
    }
    db.commit();
    return timer.nsecsElapsed() / 1e9;
}

// The field is passed with its colon, as in "VmRSS:". From a line such as "VmRSS:   51200 kB" the
// part after the name is trimmed and cut at the space, which gives 51200. Where /proc is absent or
// has no such line, the result is -1.
long statusKb(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak (VmHWM) so that the figures of one size and engine are
// not those of an earlier, larger run; freed heap goes back to the system
// first, so that the resident size is what is alive.
void resetPeak()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    // Writing 5 to this file makes Linux set the peak back to the present resident size. Where the
    // file cannot be opened, nothing is reset and the peak of earlier sizes stays in the figure.
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Commit errors are printed beside the figure instead of ending the run, since a merge whose
// commits failed did not do the work being timed.
double timed(BenchModel &model, const QJsonArray &array, bool replace)
{
    QElapsedTimer timer;
    timer.start();
    model.merge(array, replace);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (model.commitErrors)
        std::printf("    (!) %d commit errors\n", model.commitErrors);
    return seconds;
}

// The steps for one size build on each other: each merge starts from the rows that the one before
// left in the model and the table, so changing their order changes what they measure. If the
// tables cannot be created, the remaining sizes are skipped as well.
void runEngine(const char *engine, bool sqlite, const QList<int> &sizes)
{
    std::printf("\n== %s\n", engine);
    for (int n : sizes) {
        const QJsonArray fresh = rowsArray(n);
        const QJsonArray changed = rowsArray(n, 10, 2);
        const QJsonArray missing = rowsArray(n, 0, 0, 10);

        // The machine is shared: the floor and the merge into an empty table
        // each take the best of a few runs, every run on new tables. The
        // first run, on a heap not yet grown, is printed as well.
        const int tries = qEnvironmentVariableIsSet("BENCH_TRIES") ? qMax(1, qEnvironmentVariableIntValue("BENCH_TRIES")) : 3;
        double floor = 0;
        double empty = 0;
        double firstRatio = 0;
        BenchModel model;
        for (int attempt = 0; attempt < tries; ++attempt) {
            // The model is emptied together with the tables; rows left from the previous attempt
            // would keep the next merge from being one into an empty model.
            model.clear();
            exec("DROP TABLE IF EXISTS bench_item");
            exec("DROP TABLE IF EXISTS bench_floor");
            if (!exec(tableSql(sqlite, "bench_item")) || !exec(tableSql(sqlite, "bench_floor")))
                return;
            // Only the merged table has this index. Its upkeep is part of the merge time, while
            // the floor inserts into a table with nothing but the primary key.
            exec("CREATE INDEX bench_item_barcode ON bench_item (barcode)");
            // As after a schema change: the column lists are read again.
            // Without it the types cache knows only "created" and every
            // other received value would arrive empty.
            Record::clearColumnCache();
            Record::loadTableSchema(QStringLiteral("bench_item"));

            const double floorTime = floorInsert(fresh);
            const double emptyTime = timed(model, fresh, false);
            if (attempt == 0)
                firstRatio = emptyTime / floorTime;
            // The first attempt sets the value, because the minimum with the initial 0 would stay
            // 0 and the rates below divide by it.
            floor = attempt ? qMin(floor, floorTime) : floorTime;
            empty = attempt ? qMin(empty, emptyTime) : emptyTime;
        }
        // Has to come before the next merge: up to here both tables were filled from the same
        // array, and the changed rows would make them differ by design.
        const int differing = differingRows(sqlite);
        // The first of these merges meets every tenth row in variant 2, the second the same array
        // again with nothing new. The replace then gets an array without exactly those tenth ids
        // and with all others as already held, so what sets it apart is the missing rows.
        const double tenPercent = timed(model, changed, false);
        const double identical = timed(model, changed, false);
        const double replace = timed(model, missing, true);

        std::printf("  %d rows, 20 columns\n", n);
        std::printf("    floor: plain transactional INSERT     %9.0f rows/s\n", n / floor);
        std::printf("    merge into empty table                 %9.0f rows/s  (%.2fx the floor's time, best of %d; "
                    "first run %.2fx; target <= 3x)\n",
                    n / empty, empty / floor, tries, firstRatio);
        std::printf("    rows of merge and floor that differ: %d\n", differing);
        std::printf("    merge, 10 %% changed                    %9.0f rows/s\n", n / tenPercent);
        std::printf("    merge, identical                       %9.0f rows/s\n", n / identical);
        std::printf("    replace, 10 %% missing                  %9.0f rows/s\n", n / replace);

        // Memory across repeated merges: the rows a merge lets go of are
        // freed. The table is filled first; then the same kind of merge
        // (10 % changed, replace) runs again and again.
        model.clear();
        // Model and table are both emptied, so that the merge after resetPeak fills them from
        // nothing and the peak belongs to this part alone.
        exec("DELETE FROM bench_item");
        resetPeak();
        model.merge(fresh, false);
        const int rounds = qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 5;
        long rssFirst = 0;
        long hwmFirst = 0;
        for (int round = 1; round <= rounds; ++round) {
            // The variant grows with the round (3, 4, 5 and so on), so every round really changes
            // a tenth of the rows; a fixed variant would make all rounds after the first identical
            // merges.
            model.merge(rowsArray(n, 10, round + 2), true);
            // The figures after the first round are the base, so the growth of the fill and of one
            // merge is not held against the later rounds. From 50000 kB to 51000 kB is printed as
            // +2.0 %.
            if (round == 1) {
                rssFirst = statusKb("VmRSS:");
                hwmFirst = statusKb("VmHWM:");
            }
        }
        const long rssLast = statusKb("VmRSS:");
        const long hwmLast = statusKb("VmHWM:");
        std::printf("    memory after repeated merge 1 / %d: RSS %ld / %ld kB (%+.1f %%), peak %ld / %ld kB (%+.1f %%); "
                    "target within 10 %%\n",
                    rounds, rssFirst, rssLast, 100.0 * (rssLast - rssFirst) / rssFirst, hwmFirst, hwmLast,
                    100.0 * (hwmLast - hwmFirst) / hwmFirst);

        // With the default sizes only 50000 gets here; a smaller size does when it is the last one
        // given.
        if (n >= 50000 || n == sizes.last()) {
            // Scan-path look-ups over the loaded model.
            QRandomGenerator random(42);
            // Ids and barcodes are drawn before the clock starts, and the fixed seed gives the
            // same ones in each run of a size. The ids lie between 1 and n, and the last merge
            // left out no row, so with every merge complete each look-up hits: 20000 + 20000 + 200
            // = 40200 hits.
            const int lookups = 20000;
            QStringList barcodes;
            QList<int> ids;
            for (int i = 0; i < lookups; ++i) {
                const int id = 1 + random.bounded(n);
                ids << id;
                barcodes << QString("389%1").arg(id, 10, 10, QChar('0'));
            }
            model.find("barcode", barcodes.first()); // builds the index once
            QElapsedTimer timer;
            timer.start();
            int found = 0;
            for (const QString &b : qAsConst(barcodes))
                found += model.find("barcode", b) ? 1 : 0;
            const double barcodeUs = timer.nsecsElapsed() / 1e3 / lookups;
            timer.restart();
            for (int id : qAsConst(ids))
                found += model.rowsById.value(id) ? 1 : 0;
            const double idUs = timer.nsecsElapsed() / 1e3 / lookups;
            timer.restart();
            // Far fewer rounds than above, since each find on code goes through the rows instead
            // of an index. Building the search text falls inside the measured time.
            const int walks = 200;
            for (int i = 0; i < walks; ++i)
                found += model.find("code", QString("A-%1").arg(ids.at(i))) ? 1 : 0;
            const double walkUs = timer.nsecsElapsed() / 1e3 / walks;
            std::printf("    find over %d rows: barcode %.2f us, id %.2f us (target < 50 us); unindexed walk %.0f us (%d hits)\n",
                        model.rowCount(), barcodeUs, idUs, walkUs, found);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 50000};

    // Done before either engine runs, so that created is treated as a date-time in the merges, as
    // it is in the floor insert.
    Record::registerColumnType("bench_item", "created", QMetaType::QDateTime);

    // Removes the folder and the database file in it when main returns.
    QTemporaryDir dir;
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("bench.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "SQLite database did not open\n");
        return 1;
    }
    runEngine("SQLite", true, sizes);

    // An unset variable and one that is not a number both give 0, so either skips MariaDB and ends
    // with success after the SQLite figures.
    const int port = qEnvironmentVariableIntValue("PELKARI_TEST_MYSQL_PORT");
    if (!port) {
        std::printf("\n== MariaDB: skipped (PELKARI_TEST_MYSQL_PORT not set)\n");
        return 0;
    }
    const QString host = qEnvironmentVariable("PELKARI_TEST_MYSQL_HOST", "127.0.0.1");
    const QString user = qEnvironmentVariable("PELKARI_TEST_MYSQL_USER", "root");
    const QString password = qEnvironmentVariable("PELKARI_TEST_MYSQL_PASSWORD");
    // The process id keeps two runs at the same time on one server out of each other's database.
    const QString name = QString("bench_records_%1").arg(QCoreApplication::applicationPid());
    {
        // The handle ends with this block, but the connection stays registered under its name, and
        // the DROP at the end of main uses it.
        QSqlDatabase admin = QSqlDatabase::addDatabase("QMYSQL", "bench_admin");
        admin.setHostName(host);
        admin.setPort(port);
        admin.setUserName(user);
        admin.setPassword(password);
        if (!admin.open() || !QSqlQuery(admin).exec(QString("CREATE DATABASE `%1`").arg(name))) {
            std::fprintf(stderr, "MariaDB scratch database not created: %s\n", qPrintable(admin.lastError().text()));
            return 1;
        }
    }
    // The SQLite connection has to go before the settings below name MariaDB. The false keeps
    // database() from opening a connection merely to close it, and its temporary handle is gone
    // before removeDatabase, which must not meet a handle still in use.
    for (const QString &connection : QSqlDatabase::connectionNames()) {
        if (connection != QLatin1String("bench_admin")) {
            QSqlDatabase::database(connection, false).close();
            QSqlDatabase::removeDatabase(connection);
        }
    }
    Baza::dbType = QStringLiteral("QMYSQL");
    Baza::dbHost = host;
    Baza::dbPort = QString::number(port);
    Baza::dbName = name;
    Baza::dbUsername = user;
    Baza::dbPassword = password;
    if (Baza::instance()->database().isOpen())
        runEngine("MariaDB", false, sizes);
    else
        std::fprintf(stderr, "MariaDB connection did not open\n");
    // Reached after an early return of runEngine and after a failed connection too, so the scratch
    // database is dropped in those cases as well.
    QSqlQuery(QSqlDatabase::database("bench_admin")).exec(QString("DROP DATABASE `%1`").arg(name));
    return 0;
}
