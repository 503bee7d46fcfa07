// The thread's cache of prepared statements: a statement is reused while it
// is free, never handed out twice at once, and made again when its
// connection was closed and opened or dropped and added (SQLite), or lost
// and opened again by the MariaDB client, so a write after any of these
// still reaches the database; the rows are read back on their own
// connection.
#include "SqlByIds.h"
#include "StatementCache.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
const QString connection = QStringLiteral("statement-cache");
const QString insert = QStringLiteral("INSERT INTO t (id, note) VALUES (?, ?)");

QSqlDatabase openDatabase(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.open();
    return db;
}

bool write(const QSqlDatabase &db, int id)
{
    bool ok = false;
    const std::shared_ptr<QSqlQuery> query = StatementCache::prepared(db, insert, &ok);
    query->bindValue(0, id);
    query->bindValue(1, QStringLiteral("red %1").arg(id));
    if (ok && query->exec())
        return true;
    qWarning().noquote() << "write" << id << "failed:" << query->lastError().text();
    return false;
}

// The statement for one text, handed out again while it is free; while it
// is held, a second user of the same text gets one of its own. Null when
// either does not hold.
const QSqlQuery *keptWhileFree(const QSqlDatabase &db)
{
    bool ok = false;
    const QSqlQuery *first = StatementCache::prepared(db, insert, &ok).get();
    bool kept = ok;
    {
        const std::shared_ptr<QSqlQuery> held = StatementCache::prepared(db, insert, &ok);
        const std::shared_ptr<QSqlQuery> other = StatementCache::prepared(db, insert, &ok);
        kept = kept && ok && held.get() == first && other.get() != first;
    }
    return kept ? first : nullptr;
}

// A note read back through a kept statement that returns rows; the
// statement used is left in `used`.
QString readNote(const QSqlDatabase &db, int id, const QSqlQuery **used)
{
    bool ok = false;
    const std::shared_ptr<QSqlQuery> query =
        StatementCache::prepared(db, QStringLiteral("SELECT note FROM t WHERE id = ?"), &ok);
    *used = query.get();
    query->bindValue(0, id);
    if (!ok || !query->exec())
        return query->lastError().text();
    const QString note = query->next() ? query->value(0).toString() : QString();
    while (query->next()) {
    }
    return note;
}

QSqlDatabase openMysql(const QString &name, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(TestEnv::mysqlHost());
    db.setPort(TestEnv::mysqlPort());
    db.setUserName(TestEnv::mysqlUser());
    db.setPassword(TestEnv::mysqlPassword());
    db.setDatabaseName(database);
    // As the program opens its connections: the client reconnects by itself.
    db.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS;MYSQL_OPT_RECONNECT=1"));
    db.open();
    return db;
}

QString scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toString() : query.lastError().text();
}

// Ends a connection from the server's side and waits until the server has
// let it go: KILL only marks it, and on a busy server the next statement
// of the victim could otherwise still get through.
bool killConnection(const QString &database, const QString &id)
{
    bool gone = false;
    {
        QSqlDatabase admin = openMysql(QStringLiteral("statement-cache-admin"), database);
        if (QSqlQuery(admin).exec(QStringLiteral("KILL ") + id)) {
            QElapsedTimer waited;
            waited.start();
            while (!gone && waited.elapsed() < 10000) {
                gone = scalar(admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ")
                                         + id) == QLatin1String("0");
                if (!gone)
                    QThread::msleep(20);
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("statement-cache-admin"));
    return gone;
}

QStringList stored(const QString &path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT id, note FROM t ORDER BY id"))) {
            while (query.next())
                rows << query.value(0).toString() + QLatin1Char('|') + query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return rows;
}
} // namespace

class TestStatementCache : public QObject
{
    Q_OBJECT

private slots:
    void reusedWhileFreeAndMadeAgainForANewConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cache.db"));
        {
            QSqlDatabase db = openDatabase(path);
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, note TEXT)")));

            bool ok = false;
            QVERIFY(keptWhileFree(db));
            QVERIFY(write(db, 1));

            // Closing finalizes the statement; the next write prepares again.
            db.close();
            QVERIFY(db.open());
            QVERIFY2(write(db, 2), "a write after the connection was opened again");

            // A statement that cannot be prepared says so.
            StatementCache::prepared(db, QStringLiteral("INSERT INTO missing VALUES (1)"), &ok);
            QVERIFY(!ok);
        }
        // Dropped and added again under the same name.
        QSqlDatabase::removeDatabase(connection);
        {
            QSqlDatabase db = openDatabase(path);
            QVERIFY(write(db, 3));
            // Rows of ids read one by one, an unknown id gives none.
            QStringList read;
            QString error;
            QVERIFY(selectByIds(db, QStringLiteral("SELECT note FROM t"), {3, 1, 99},
                                [&read](const QSqlQuery &row) { read << row.value(0).toString(); }, &error));
            QCOMPARE(read, (QStringList{"red 3", "red 1"}));
            QVERIFY(!selectByIds(db, QStringLiteral("SELECT note FROM nowhere"), {1},
                                 [](const QSqlQuery &) {}, &error));
            QVERIFY(!error.isEmpty());
        }
        QSqlDatabase::removeDatabase(connection);
        QCOMPARE(stored(path), (QStringList{"1|red 1", "2|red 2", "3|red 3"}));
    }

    void mariadbStatementsKeptWhileTheirConnectionLives()
    {
        REQUIRE_MYSQL();
        TestEnv::MysqlDatabase scratch(QStringLiteral("cache"));
        QVERIFY(scratch.isValid());
        const QString name = QStringLiteral("statement-cache-mysql");
        {
            QSqlDatabase db = openMysql(name, scratch.name());
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(40))")));

            bool ok = false;
            const QSqlQuery *first = keptWhileFree(db);
            QVERIFY(first);
            QVERIFY(write(db, 1));
            QCOMPARE(StatementCache::prepared(db, insert, &ok).get(), first);
            // Statements that return rows are kept as well.
            const QSqlQuery *reader = nullptr;
            const QSqlQuery *again = nullptr;
            QCOMPARE(readNote(db, 1, &reader), QStringLiteral("red 1"));
            QCOMPARE(readNote(db, 1, &again), QStringLiteral("red 1"));
            QCOMPARE(again, reader);

            // The server ends the connection (a restart, an idle timeout):
            // the first statement after it finds it gone, as it always did;
            // the client then opens a new one, where the kept statement does
            // not exist, and the next write prepares again.
            const QString killed = scalar(db, QStringLiteral("SELECT CONNECTION_ID()"));
            QVERIFY(killConnection(scratch.name(), killed));
            QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
            QVERIFY2(write(db, 2), "a write after the server ended the connection");
            const QString second = scalar(db, QStringLiteral("SELECT CONNECTION_ID()"));
            QVERIFY(second != killed);
            QCOMPARE(readNote(db, 2, &again), QStringLiteral("red 2"));

            // Kept on the new connection, and this time the kept statement
            // is the first to find the connection gone: that run fails, and
            // the statement is not handed out again.
            QVERIFY(write(db, 3));
            const QSqlQuery *kept = StatementCache::prepared(db, insert, &ok).get();
            QCOMPARE(StatementCache::prepared(db, insert, &ok).get(), kept);
            QVERIFY(killConnection(scratch.name(), second));
            QVERIFY(!write(db, 4));
            QVERIFY2(write(db, 5), "a write after a kept statement found its connection gone");

            // Closed and opened by the program.
            db.close();
            QVERIFY(db.open());
            QVERIFY2(write(db, 6), "a write after the connection was opened again");
            // A run that fails (the key is taken) leaves the next one intact.
            QVERIFY(!write(db, 6));
            QVERIFY(write(db, 7));
        }
        QSqlDatabase::removeDatabase(name);
        QStringList rows;
        {
            QSqlDatabase db = openMysql(QStringLiteral("statement-cache-reader"), scratch.name());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT id, note FROM t ORDER BY id")));
            while (query.next())
                rows << query.value(0).toString() + QLatin1Char('|') + query.value(1).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("statement-cache-reader"));
        QCOMPARE(rows, (QStringList{"1|red 1", "2|red 2", "3|red 3", "5|red 5", "6|red 6", "7|red 7"}));
    }
};

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
