/*
 * Runs statements through the SQL form as a user would, by filling the text box and clicking the
 * button, then reads the answer from the label under it. One body serves both engines: it prepares
 * the connection, replaces the tax table with four known rows, and tries an update, a misspelt
 * statement and a delete in turn. The steps share that table, so each expected count depends on
 * those before it.
 */
#include "AdminRight.h"
#include "Baza.h"
#include "DbFixture.h"
#include "SQLForm.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlError>
#include <QtTest>

// The form on the test MariaDB and on an SQLite file.
class TestSQLForm : public QObject
{
    Q_OBJECT

private slots:
    // The form is for administrators and does not stay visible without the right, so the right is
    // granted before a form exists.
    void initTestCase() { AdminRight::setGranted(true); }
    void runs_data();
    void runs();
};

void TestSQLForm::runs_data()
{
    QTest::addColumn<bool>("mysql");
    QTest::newRow("sqlite") << false;
    QTest::newRow("mysql") << true;
}

void TestSQLForm::runs()
{
    // Each data row sets up its own database, a named one on the server or a file in the temporary
    // directory. The choice is made before the first call to Baza::instance(), which hands out the
    // connection. Both owners are declared at the top, so they outlive the form and the queries.
    QFETCH(bool, mysql);
    TempWorkDir dir;
    QScopedPointer<TestEnv::MysqlDatabase> server;
    if (mysql) {
        REQUIRE_MYSQL();
        server.reset(new TestEnv::MysqlDatabase(QStringLiteral("sqlform")));
        QVERIFY(server->isValid());
        DbFixture::useMysqlServer(server->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
    } else {
        Baza::dbType = QStringLiteral("QSQLITE");
        Baza::dbName = dir.filePath(QStringLiteral("form.db"));
    }
    {
        // The query lives in a block of its own, so it is gone before the form starts to work on
        // the same table.
        QSqlQuery q(Baza::instance()->database());
        // A new SQLite file has the program's own tax table: a simpler one
        // takes its place.
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tax")));
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE tax (id INTEGER PRIMARY KEY, name VARCHAR(20), percent INTEGER)")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tax VALUES (1, 'A', 0), (2, 'B', 7), (3, 'C', 21), (4, 'D', 21)")));
    }

    SQLForm form;
    QCOMPARE(form.objectName(), QStringLiteral("SQLForm"));
    auto *sql = form.findChild<QPlainTextEdit *>(QStringLiteral("sql"));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *response = form.findChild<QLabel *>(QStringLiteral("response"));
    QVERIFY(sql && button && response);
    QCOMPARE(button->text(), QString::fromUtf8("Izvrši upit"));
    QVERIFY(response->text().isEmpty());
    form.show();

    sql->setPlainText(QStringLiteral("UPDATE tax SET percent = percent + 1 WHERE id > 1"));
    button->click();
    QCOMPARE(response->text(), QString::fromUtf8("Upit izvršen za 3 zapisa"));
    QSqlQuery check(QStringLiteral("SELECT SUM(percent) FROM tax"), Baza::instance()->database());
    QVERIFY(check.next());
    // The percents 0, 7, 21 and 21 add up to 49; three rows gained 1 each, which makes 52.
    QCOMPARE(check.value(0).toInt(), 52);

    sql->setPlainText(QStringLiteral("UPDTE tax SET percent = 0"));
    button->click();
    QVERIFY2(response->text().startsWith(QStringLiteral("Greska: ")), qPrintable(response->text()));
    // The engine's own message must be part of the answer, and the two engines word it
    // differently.
    QVERIFY(response->text().contains(mysql ? QStringLiteral("SQL syntax") : QStringLiteral("syntax error")));

    sql->setPlainText(QStringLiteral("DELETE FROM tax WHERE id = 1"));
    button->click();
    // A correct statement after the failed one replaces the error text, and the count is that of
    // this statement alone.
    QCOMPARE(response->text(), QString::fromUtf8("Upit izvršen za 1 zapisa"));

    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        // The second argument keeps database() from opening a closed connection just to close it.
        // The connections go so that the next data row does not meet those of this one.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QTEST_MAIN(TestSQLForm)
#include "tst_sqlform.moc"
