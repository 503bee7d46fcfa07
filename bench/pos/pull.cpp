// A full download of N items from the central-server stand-in into SQLite,
// five times over: the time of each pull beside its floor from the same
// run (the exchange and JSON parse alone, plus a plain batch INSERT of the
// same rows), the peak memory, and the resident memory after each pull,
// which must stay flat.
//
//   bench_pos_pull [items]      default: 50000
#include "Baza.h"
#include "CollectionGraphModel.h"
#include "ItemModel.h"
#include "ProcessStatus.h"
#include "Record.h"
#include "ResponseTables.h"
#include "Sync.h"
#include "User.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Serves both the floor and the timed pulls, so the two ask the server for the same thing.
QJsonObject cloneRequest()
{
    QJsonObject o = Sync::instance()->jsonObjectInit();
    o.insert(QStringLiteral("command"), QStringLiteral("clone"));
    return o;
}

// The database side of the floor: the same rows by one prepared INSERT in
// one transaction into a table of the same shape.
qint64 plainInsert(const QJsonArray &items)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query(db);
    query.exec(QStringLiteral("DROP TABLE IF EXISTS floor_item"));
    // "WHERE 0" selects no rows, so only the columns are taken over. The primary key, constraints
    // and indexes of the item table are not copied, which keeps this the bare cost of writing
    // rows.
    query.exec(QStringLiteral("CREATE TABLE floor_item AS SELECT * FROM item WHERE 0"));
    QElapsedTimer t;
    // Started after the table is made, so only the inserts and their commit are timed.
    t.start();
    // Without it every row would be a transaction of its own, and the floor would measure commits
    // instead of inserts.
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO floor_item (id, name, code, price, tax_id, type_id, version) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        // Values are bound by position, so this order has to follow the column list above.
        query.addBindValue(o.value("id").toInt());
        query.addBindValue(o.value("name").toString());
        query.addBindValue(o.value("code").toString());
        query.addBindValue(o.value("price").toDouble());
        query.addBindValue(o.value("tax_id").toInt());
        query.addBindValue(o.value("type_id").toInt());
        query.addBindValue(o.value("version").toInt());
        if (!query.exec()) {
            std::fprintf(stderr, "floor insert failed: %s\n", qPrintable(query.lastError().text()));
            break;
        }
    }
    db.commit();
    return t.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps the cost of writing log lines out of the times.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;

    QTemporaryDir dir;
    // Type and name have to be set before the first use of the connection below, which opens the
    // database they name.
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("pull.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "SQLite database did not open\n");
        return 1;
    }
    Record::loadSchema();

    QProcess server;
    // The server's errors go straight to our stderr, while its stdout stays readable for the port.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(PELKARI_SOURCE_DIR "/tests/pos/central_server.py"), QStringLiteral("--fixtures"),
                  QStringLiteral(PELKARI_SOURCE_DIR "/tests/pos/fixtures/central.json"), QStringLiteral("--quiet"),
                  QStringLiteral("--items"), QString::number(items)});
    // The first output is the sign that the server is up, so nothing is sent to it before.
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "central-server stand-in did not start\n");
        return 1;
    }
    // The first line it prints is its port.
    const int port = server.readLine().trimmed().toInt();

    User *user = User::current();
    user->setId(5);
    user->setUsername(QStringLiteral("pera"));
    user->setPassword(QStringLiteral("tajna"));
    Sync *sync = Sync::instance();
    sync->setUrl(QStringLiteral("http://127.0.0.1:%1/sync").arg(port));
    // Ten minutes in milliseconds, so that a large pull is not cut off.
    sync->setTimeout(600000);

    // Floor: the exchange and parse alone, and the plain insert.
    QElapsedTimer t;
    t.start();
    const QJsonObject reply = sync->request(cloneRequest());
    const qint64 exchangeMs = t.elapsed();
    const QJsonArray received = reply.value(QStringLiteral("item")).toArray();
    // A floor taken from another number of rows could not be compared with the pulls, so the run
    // ends here.
    if (received.size() != items) {
        std::fprintf(stderr, "expected %d items, got %d (%s)\n", items, int(received.size()), qPrintable(sync->lastError()));
        return 1;
    }
    // With 400 ms for the exchange and 100 ms for the insert the floor is 500 ms, and a pull of
    // 1000 ms is shown as 2.0x.
    const qint64 floorMs = exchangeMs + plainInsert(received);

    CollectionGraphModel groups;
    ResponseTables tables(&groups);
    std::printf("pull of %d items into SQLite (floor: exchange and parse %lld ms + plain insert = %lld ms)\n", items,
                exchangeMs, floorMs);
    long firstRss = 0;
    long lastRss = 0;
    bool complete = true;
    // Each pull brings the same items again, through the same tables object, so from the second on
    // they meet rows already stored.
    for (int run = 1; run <= 5; ++run) {
        t.restart();
        const QJsonObject r = sync->request(cloneRequest());
        const int failures = tables.apply(r, QStringLiteral("clone"));
        const qint64 ms = t.elapsed();
        // Read after the time is taken, so it does not count into it. The reply is still held here
        // and is part of the figure.
        const long rss = ProcessStatus::ownKilobytes("VmRSS:");
        // The first pull fills everything from empty and is bound to grow; the second is the base
        // that later growth is measured from.
        if (run == 2)
            firstRss = rss;
        lastRss = rss;
        const int held = ItemModel::instance()->rowCount();
        // The count held must stay at the number asked for: more would mean that repeated pulls
        // pile up, fewer that rows were lost. One bad pull marks the whole run.
        complete = complete && failures == 0 && held == items;
        std::printf("  pull %d: %lld ms (floor %lld ms, %.1fx), failures %d, items held %d, resident %ld kB\n", run, ms,
                    floorMs, floorMs ? double(ms) / floorMs : 0.0, failures, held, rss);
    }
    // From 100000 kB after pull 2 to 103000 kB after pull 5 is shown as +3.0%.
    std::printf("peak memory %ld kB; resident after pull 2: %ld kB, after pull 5: %ld kB (%+.1f%%)\n",
                ProcessStatus::ownKilobytes("VmHWM:"), firstRss, lastRss, firstRss ? 100.0 * (lastRss - firstRss) / firstRss : 0.0);
    server.kill();
    server.waitForFinished(3000);
    // Only completeness decides the exit code; times and memory are printed for the reader to
    // judge.
    return complete ? 0 : 1;
}
