// First start against a MariaDB server that does not know the configured
// user: the root login, creation of database, schema, user and grants.
#include "Baza.h"
#include "DbFixture.h"
#include "DialogAnswerer.h"
#include "LogCapture.h"

#include <QApplication>
#include <QInputDialog>
#include <QSqlDriver>
#include <QSqlField>
#include <QtTest>

namespace {

QByteArray asRoot(const QString &sql, int *code = nullptr)
{
    return TestEnv::run("mariadb", TestEnv::mariadbClientArgs(), sql.toUtf8(), code);
}

// Returns one grant per list entry. Backticks inside the name are doubled because the name is
// quoted with backticks.
QStringList grantsOf(const QString &user)
{
    QString quoted = user;
    quoted.replace("`", "``");
    return QString::fromUtf8(asRoot("SHOW GRANTS FOR `" + quoted + "`@`localhost`;")).split('\n', Qt::SkipEmptyParts);
}

// A user and database name unique to this run, dropped at the end.
struct Names {
    // Tag, process id and counter keep names apart between runs and tests: tag "new" in process
    // 4711 gives pk_db_new_4711_1 if it is the first. The quote in the user name, and the quote,
    // backslash and semicolon in the password, make every test exercise the escaping.
    explicit Names(const QString &tag)
    {
        static int counter = 0;
        const QString unique = QString("%1_%2_%3").arg(tag).arg(QCoreApplication::applicationPid()).arg(++counter);
        database = "pk_db_" + unique;
        user = "pk'u_" + unique;
        password = "p'w\\;x" + unique;
    }
    // A failed QCOMPARE or QVERIFY returns from the test function, so the cleanup sits in the
    // destructor. IF EXISTS covers tests that end before anything was created.
    ~Names()
    {
        QString quoted = user;
        asRoot("DROP USER IF EXISTS `" + quoted.replace("`", "``") + "`@`localhost`; DROP DATABASE IF EXISTS `" + database + "`;");
        DbFixture::dropConnections();
    }
    QString database, user, password;
};

// Plays the answers to the next modal dialogs in order.
void answerDialogs(QList<std::function<void(QInputDialog *)>> steps)
{
    // These answers come from here, not from the unattended rejection.
    DialogAnswerer::instance()->setRejectUnanswered(false);
    // A modal dialog blocks its caller in a nested event loop, and the timer keeps firing inside
    // that loop. This is why the answers must be queued before the call that opens the dialogs.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The timer outlives this function, so the lambda shares ownership of the remaining steps.
    auto remaining = std::make_shared<QList<std::function<void(QInputDialog *)>>>(steps);
    QObject::connect(timer, &QTimer::timeout, [timer, remaining] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // No dialog yet means trying again at the next tick. The visibility check also keeps a
        // step from landing on a dialog that accept() or reject() has just hidden.
        if (!dialog || !dialog->isVisible())
            return;
        remaining->takeFirst()(dialog);
        if (remaining->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Logs in with the command line client instead of Baza, so the account is proved to work on its
// own. The root arguments are reused with user and password swapped; they must contain "-u"
// followed by the user name.
bool userCanLogIn(const Names &names, QString *rows)
{
    QStringList args = TestEnv::mariadbClientArgs(names.database);
    const int u = args.indexOf("-u");
    args[u + 1] = names.user;
    args.removeAll("--password=" + TestEnv::mysqlPassword());
    args << ("--password=" + names.password);
    // Starts as a failure, so only a reported exit code of 0 counts as a login.
    int code = -1;
    *rows = QString::fromUtf8(TestEnv::run("mariadb", args, "SELECT version, apply_time FROM migration;", &code)).trimmed();
    return code == 0;
}

} // namespace

// The tests share the Baza and DialogAnswerer singletons and the process environment. Each test
// that logs in through Baza therefore drops the old connections first and then points it at its
// own names, so that database() has to connect anew.
class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // With these variables unset the root login has to ask through dialogs; a test that wants
        // none sets them itself.
        qunsetenv(Baza::rootUserVariable);
        qunsetenv(Baza::rootPasswordVariable);
        DialogAnswerer::instance()->clear();
        DialogAnswerer::instance()->setRejectUnanswered(true);
    }

    void createsDatabaseUserAndGrants()
    {
        REQUIRE_MYSQL();
        Names names("new");
        DbFixture::dropConnections();
        DbFixture::useMysqlServer(names.database, names.user, names.password);
        QStringList asked;
        answerDialogs({[&](QInputDialog *d) {
                           asked << d->labelText() << d->textValue();
                           d->setTextValue(TestEnv::mysqlUser());
                           d->accept();
                       },
                       [&](QInputDialog *d) {
                           asked << d->labelText() << QString::number(d->textEchoMode());
                           d->setTextValue(TestEnv::mysqlPassword());
                           d->accept();
                       }});
        LogCapture log;
        log.setQuiet(true);
        // This one call runs the whole setup, both dialogs included.
        QSqlDatabase db = Baza::instance()->database();
        QVERIFY2(db.isOpen(), qPrintable(log.dump().right(2000)));
        QCOMPARE(db.userName(), names.user);
        // The name dialog comes prefilled with "root", and the second one masks its input.
        QCOMPARE(asked, (QStringList{"Unesi korisnicko ime", "root", "Unesi loziknu", QString::number(QLineEdit::Password)}));
        QVERIFY(log.contains("Kreiran korisnik i dodijeljena prava"));
        // The password never reaches the log.
        QVERIFY(!log.contains(names.password));

        QString rows;
        QVERIFY(userCanLogIn(names, &rows));
        QCOMPARE(rows, QString("20230210090000\tNULL"));

        const QStringList grants = grantsOf(names.user);
        // The user gets full rights on its own database only: nothing global, and no right to pass
        // grants on.
        QVERIFY2(grants.filter("GRANT ALL PRIVILEGES ON `" + names.database + "`.*").size() == 1, qPrintable(grants.join('\n')));
        QVERIFY2(grants.filter("ALL PRIVILEGES ON *.*").isEmpty(), qPrintable(grants.join('\n')));
        QVERIFY2(grants.filter("GRANT OPTION").isEmpty(), qPrintable(grants.join('\n')));
    }

    // Unattended: credentials from the environment, no dialog. What is there
    // already is kept: the database is not initialised again and the user
    // is not dropped.
    void keepsExistingDatabaseAndUser()
    {
        REQUIRE_MYSQL();
        Names names("old");
        TestEnv::MysqlDatabase other(QStringLiteral("other"));
        QString quoted = names.user;
        quoted.replace("`", "``");
        int code = -1;
        // The password is written out as an SQL literal: after C++ and SQL unescaping,
        // 'p''w\\\\;x' is the six characters p'w\;x. mid(6) skips those six and supplies the
        // unique rest for %3.
        asRoot(QString("CREATE DATABASE `%1`; CREATE TABLE `%1`.marker (id INT); INSERT INTO `%1`.marker VALUES (42);"
                       "CREATE USER `%2`@`localhost` IDENTIFIED BY 'p''w\\\\;x%3'; GRANT SELECT ON `%4`.* TO `%2`@`localhost`;")
                   .arg(names.database, quoted, names.password.mid(6), other.name()),
               &code);
        QCOMPARE(code, 0);
        DbFixture::dropConnections();
        DbFixture::useMysqlServer(names.database, names.user, names.password);
        qputenv(Baza::rootUserVariable, TestEnv::mysqlUser().toUtf8());
        qputenv(Baza::rootPasswordVariable, TestEnv::mysqlPassword().toUtf8());
        // Compared again after connecting, to show that no dialog was answered in between.
        const int dialogs = DialogAnswerer::instance()->answered().size();
        LogCapture log;
        log.setQuiet(true);
        QSqlDatabase db = Baza::instance()->database();
        QVERIFY2(db.isOpen(), qPrintable(log.dump().right(2000)));
        QCOMPARE(DialogAnswerer::instance()->answered().size(), dialogs);
        QSqlQuery q(db);
        // The marker row shows the database was not recreated, and the absent migration table
        // shows the schema was not loaded into it.
        QVERIFY(q.exec("SELECT id FROM marker") && q.next());
        QCOMPARE(q.value(0).toInt(), 42);
        QVERIFY(!db.tables().contains("migration"));
        const QStringList grants = grantsOf(names.user);
        // The earlier grant on the other database would be gone if the user had been dropped and
        // created again. The new grant is added beside it.
        QCOMPARE(grants.filter("GRANT SELECT ON `" + other.name() + "`.*").size(), 1);
        QCOMPARE(grants.filter("GRANT ALL PRIVILEGES ON `" + names.database + "`.*").size(), 1);
    }

    // Servers without the hash form get the password as a literal escaped
    // by the driver: it must read back unchanged.
    void passwordLiteralRoundTrips()
    {
        REQUIRE_MYSQL();
        DbFixture fx(DbFixture::Mysql);
        QVERIFY(fx.isValid());
        const QString password = "p'w\\;x\"--";
        QSqlField field("password", QVariant::String);
        field.setValue(password);
        QSqlQuery q(fx.db());
        QVERIFY(q.exec("SELECT " + fx.db().driver()->formatValue(field)) && q.next());
        QCOMPARE(q.value(0).toString(), password);
    }

    void cancelledLoginFails()
    {
        REQUIRE_MYSQL();
        Names names("cancel");
        DbFixture::dropConnections();
        DbFixture::useMysqlServer(names.database, names.user, names.password);
        QString secondName;
        // Three steps: a name, a wrong password, then cancelling the name dialog that comes back
        // after the refused login.
        answerDialogs({[](QInputDialog *d) {
                           d->setTextValue("root");
                           d->accept();
                       },
                       [](QInputDialog *d) {
                           d->setTextValue("certainly-wrong");
                           d->accept();
                       },
                       [&](QInputDialog *d) {
                           secondName = d->textValue();
                           d->reject();
                       }});
        LogCapture log;
        log.setQuiet(true);
        QVERIFY(!Baza::instance()->createThreadConnection());
        QCOMPARE(secondName, QString("root"));
        QVERIFY(log.contains(QtCriticalMsg, "Greska povezivanja sa serverom"));

        DbFixture::dropConnections();
        // answerDialogs switched the rejection off, so it is restored before the second round,
        // which uses a scripted answer instead of the timer.
        DialogAnswerer::instance()->setRejectUnanswered(true);
        DialogAnswerer::instance()->answer("RootLogin", "odustani");
        QVERIFY(!Baza::instance()->database().isOpen());
        // Nothing pending means the login dialog really appeared and used up the answer.
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        // Neither cancelled attempt may leave a database behind.
        QVERIFY(asRoot("SHOW DATABASES LIKE '" + names.database + "';").trimmed().isEmpty());
    }
};

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
