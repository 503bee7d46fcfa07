// Dropping the installation ends the program, so it has a test program of
// its own: after the first drop no event loop would run here again.
#include "AdminRight.h"
#include "Baza.h"
#include "DbFixture.h"

#include <QSqlQuery>
#include <QtTest>

class TestDrop : public QObject
{
    Q_OBJECT

private slots:
    // The right is global to the program, and the drops below count on it being granted.
    void initTestCase() { AdminRight::setGranted(true); }

    void refusedWithoutTheRight()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        AdminRight::setGranted(false);
        QVERIFY(!Baza::instance()->dbDrop());
        AdminRight::setGranted(true);
        QVERIFY(QFile::exists(fx.name()));
    }

    // Two accounts share one user name on different hosts, to show that the drop picks by host as
    // well as by name. The process id in the names keeps parallel runs apart.
    void dropsMysqlDatabaseAndUser()
    {
        REQUIRE_MYSQL();
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString database = "pk_drop_" + suffix;
        const QString user = "pk_drop_u" + suffix;
        int code = -1;
        TestEnv::run("mariadb", TestEnv::mariadbClientArgs(),
                     QString("CREATE DATABASE `%1`; CREATE USER `%2`@`localhost`; CREATE USER `%2`@`elsewhere`;")
                         .arg(database, user).toUtf8(),
                     &code);
        QCOMPARE(code, 0);
        DbFixture::dropConnections();
        DbFixture::useMysqlServer(database, user, QString());
        // The server account for the drop is passed through the environment, so it must be set
        // before dbDrop() is called.
        qputenv(Baza::rootUserVariable, TestEnv::mysqlUser().toUtf8());
        qputenv(Baza::rootPasswordVariable, TestEnv::mysqlPassword().toUtf8());
        // The result is false here just as in the refused case, so it says nothing about success.
        // The server itself is asked below.
        QVERIFY(!Baza::instance()->dbDrop());
        qunsetenv(Baza::rootUserVariable);
        // Prints one host for each account left, then the database name if it still exists.
        const QString left = QString::fromUtf8(TestEnv::run(
            "mariadb", TestEnv::mariadbClientArgs(),
            QString("SELECT host FROM mysql.user WHERE user = '%1'; SHOW DATABASES LIKE '%2';").arg(user, database).toUtf8()));
        // Removed before the comparison, so that a failing check does not leave the account on the
        // server.
        TestEnv::run("mariadb", TestEnv::mariadbClientArgs(), QString("DROP USER IF EXISTS `%1`@`elsewhere`;").arg(user).toUtf8());
        // Only the local account of the installation goes, with its database.
        QCOMPARE(left.trimmed(), QString("elsewhere"));
        DbFixture::dropConnections();
    }

    void dropsSqliteFile()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        QVERIFY(QFile::exists(fx.name()));
        // A write leaves the write-ahead log beside the open file.
        QSqlQuery query(fx.db());
        QVERIFY(query.exec("CREATE TABLE drop_probe (id INTEGER)"));
        QVERIFY(query.exec("INSERT INTO drop_probe VALUES (1)"));
        QVERIFY(QFile::exists(fx.name() + "-wal"));
        QVERIFY(!Baza::instance()->dbDrop());
        QVERIFY(!QFile::exists(fx.name()));
        QVERIFY(!QFile::exists(fx.name() + "-wal"));
        QVERIFY(!QFile::exists(fx.name() + "-shm"));
    }
};

QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
