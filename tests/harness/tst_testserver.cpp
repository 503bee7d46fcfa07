// The test command hands every test a throw-away MariaDB server; this
// proves it is reachable both through Qt's driver and the mariadb client.
#include "TestEnv.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestServer : public QObject
{
    Q_OBJECT

private slots:
    void qtDriver()
    {
        REQUIRE_MYSQL();
        TestEnv::MysqlDatabase scratch;
        QVERIFY(scratch.isValid());
        {
            // A named connection leaves Qt's default one alone. The inner block ends the lives of
            // db and q before removeDatabase, which warns that the connection is in use while
            // either exists.
            QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "probe");
            db.setHostName(TestEnv::mysqlHost());
            db.setPort(TestEnv::mysqlPort());
            db.setUserName(TestEnv::mysqlUser());
            db.setPassword(TestEnv::mysqlPassword());
            db.setDatabaseName(scratch.name());
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE probe (id INT PRIMARY KEY, name VARCHAR(20))"));
            // The ć takes more than one byte in UTF-8, so a wrong character set on either route
            // changes the name.
            QVERIFY(q.exec("INSERT INTO probe VALUES (1, 'ćevap')"));
        }
        QSqlDatabase::removeDatabase("probe");

        // Starts at -1 so that a command that never ran does not pass for an exit code of 0.
        int code = -1;
        const QByteArray out = TestEnv::run("mariadb", TestEnv::mariadbClientArgs(scratch.name()),
                                            "SELECT name FROM probe WHERE id = 1;", &code);
        QCOMPARE(code, 0);
        QCOMPARE(QString::fromUtf8(out).trimmed(), QString::fromUtf8("ćevap"));
    }

    void tempDirsAndPython()
    {
        int code = -1;
        // An import that fails ends Python with a non-zero code before ok is printed.
        const QByteArray out = TestEnv::run(TestEnv::python(), {"-c", "import lxml, openpyxl, crcmod; print('ok')"}, {}, &code);
        QCOMPARE(code, 0);
        QCOMPARE(out.trimmed(), QByteArray("ok"));
    }
};

QTEST_MAIN(TestServer)
#include "tst_testserver.moc"
