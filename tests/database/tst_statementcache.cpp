// The thread's cache of prepared statements: a statement is reused while it
// is free, never handed out twice at once, and made again when its
// connection was closed and opened or dropped and added (SQLite), or ended
// by the MariaDB server and opened again by the program, so a write after
// any of these still reaches the database; the rows are read back on their
// own connection.
#include "Baza.h"
#include "DbFixture.h"
#include "SecondSession.h"
#include "SqlByIds.h"
#include "StatementCache.h"
#include "TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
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
        DbFixture fx(DbFixture::Mysql);
        QVERIFY(fx.isValid());
        SecondSession admin(fx.name());
        QVERIFY(admin.isOpen());
        // The connection as the program gets it for each piece of work.
        auto db = [] { return Baza::instance()->database(); };
        QVERIFY(QSqlQuery(db()).exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(40))")));

        bool ok = false;
        const QSqlQuery *first = keptWhileFree(db());
        QVERIFY(first);
        QVERIFY(write(db(), 1));
        QCOMPARE(StatementCache::prepared(db(), insert, &ok).get(), first);
        // Statements that return rows are kept as well.
        const QSqlQuery *reader = nullptr;
        const QSqlQuery *again = nullptr;
        QCOMPARE(readNote(db(), 1, &reader), QStringLiteral("red 1"));
        QCOMPARE(readNote(db(), 1, &again), QStringLiteral("red 1"));
        QCOMPARE(again, reader);

        // The server ends the connection while it stands idle (a restart,
        // the idle time-out): the program opens it again when it next asks
        // for it, where the kept statement does not exist, and the write
        // prepares again.
        const qint64 killed = SecondSession::connectionId(db());
        QVERIFY(admin.killConnection(killed));
        QVERIFY2(write(db(), 2), "a write after the server ended the connection");
        const qint64 second = SecondSession::connectionId(db());
        QVERIFY(second != killed);
        QCOMPARE(readNote(db(), 2, &again), QStringLiteral("red 2"));

        // Kept on the new connection, and this time the kept statement, on
        // a handle taken before the end, is the first to find the
        // connection gone: that run fails, and the statement is not handed
        // out again.
        QVERIFY(write(db(), 3));
        const QSqlQuery *kept = StatementCache::prepared(db(), insert, &ok).get();
        QCOMPARE(StatementCache::prepared(db(), insert, &ok).get(), kept);
        const QSqlDatabase held = db();
        QVERIFY(admin.killConnection(second));
        QVERIFY(!write(held, 4));
        QVERIFY2(write(db(), 5), "a write after a kept statement found its connection gone");

        // Closed by the program and opened again on the next request.
        {
            QSqlDatabase closing = db();
            closing.close();
        }
        QVERIFY2(write(db(), 6), "a write after the connection was opened again");
        // A run that fails (the key is taken) leaves the next one intact.
        QVERIFY(!write(db(), 6));
        QVERIFY(write(db(), 7));
        QCOMPARE(fx.clientRows(QStringLiteral("SELECT id, note FROM t ORDER BY id")),
                 (QStringList{"1\tred 1", "2\tred 2", "3\tred 3", "5\tred 5", "6\tred 6", "7\tred 7"}));
    }
};

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
