// The thread's cache of prepared SQLite statements: a statement is reused
// while it is free, never handed out twice at once, and made again when its
// connection was closed and opened or dropped and added, so a write after
// either still reaches the database; the rows are read back on their own
// connection.
#include "SqlByIds.h"
#include "StatementCache.h"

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
    return ok && query->exec();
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
            const QSqlQuery *first = StatementCache::prepared(db, insert, &ok).get();
            QVERIFY(ok);
            {
                const std::shared_ptr<QSqlQuery> held = StatementCache::prepared(db, insert, &ok);
                QCOMPARE(held.get(), first);
                // Held here: a second user of the same text gets its own.
                const std::shared_ptr<QSqlQuery> other = StatementCache::prepared(db, insert, &ok);
                QVERIFY(ok);
                QVERIFY(other.get() != held.get());
            }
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
};

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
