// Black-box runs of the built program in a temporary working directory.
#include "InstalledTill.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <csignal>

namespace {

QString program()
{
    return TestEnv::buildFile(QStringLiteral("pelkari"));
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
    QString all() const { return out + err; }
};

Run runProgram(const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.setProgram(program());
    p.setArguments(args);
    QElapsedTimer clock;
    clock.start();
    p.start();
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.elapsedMs = clock.elapsed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool sqlite(const QString &file, const QString &sql)
{
    int code = -1;
    TestEnv::runSqlite({file}, sql.toUtf8(), &code);
    return code == 0;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Waits until the running program has written a line containing text.
bool waitFor(QProcess &p, QString &log, const QString &text, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!log.contains(text) && t.elapsed() < timeoutMs) {
        p.waitForReadyRead(200);
        log += QString::fromUtf8(p.readAllStandardError());
        log += QString::fromUtf8(p.readAllStandardOutput());
        if (p.state() == QProcess::NotRunning)
            break;
    }
    return log.contains(text);
}

// A fresh SQLite database with the schema and no component.
QString emptyDatabase(const TempWorkDir &dir)
{
    const QString db = dir.filePath("pos.sqlite");
    runProgram({"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db});
    return db;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void help()
    {
        TempWorkDir dir;
        const Run r = runProgram({"--db-name", "x", "--bogus", "--help", "--no-gui"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("--db-name\n"));
        QVERIFY(r.out.contains("--help\n"));
        QVERIFY(r.out.contains("Parametri:"));
        QVERIFY(r.out.contains("  --no-gui "));
        QVERIFY(!QFile::exists("data/settings.ini"));
    }

    // A misspelt option ends the program before anything is opened.
    void unknownOption()
    {
        TempWorkDir dir;
        const Run r = runProgram({"--no-gui", "--multiple", "--db-typ", "QSQLITE"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("Nepoznata opcija: --db-typ"), qPrintable(r.all()));
        QVERIFY(!QFile::exists("data/settings.ini"));
    }

    // Closed port: the GUI program names the server and asks no root
    // questions (nobody would answer them here); it ends once its message
    // box times out.
    void unreachableServer()
    {
        TempWorkDir dir;
        const QString port = QString::number(closedPort());
        const Run r = runProgram({"--multiple", "--db-type", "qmysql", "--db-host", "127.0.0.1",
                                  "--db-port", port, "--db-password", "tajna123"}, 45000);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.all().contains("Greska povezivanja sa bazom podataka"), qPrintable(r.all().right(2000)));
        QVERIFY2(r.all().contains("Server baze podataka 127.0.0.1:" + port + " nije dostupan"), qPrintable(r.all().right(2000)));
        QVERIFY(!r.all().contains("Povezivanje sa bazom (root)"));
        QVERIFY(!r.all().contains("tajna123"));
    }

    // A server that accepts the connection and never greets: the configured
    // connect time-out ends the attempt, with no further tries.
    void silentServerTimesOut()
    {
        TempWorkDir dir;
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QVERIFY(writeFile("data/settings.ini", "[database]\nconnect_timeout=1\n"));
        const QString port = QString::number(silent.serverPort());
        const Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qmysql", "--db-host", "127.0.0.1",
                                  "--db-port", port}, 30000);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.all().contains("Server baze podataka 127.0.0.1:" + port + " nije dostupan"), qPrintable(r.all().right(2000)));
        QVERIFY2(r.elapsedMs < 15000, qPrintable(QString::number(r.elapsedMs)));
    }

    void unreadableComponentTables_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("mentioned");
        QTest::newRow("random bytes") << "random" << "";
        QTest::newRow("missing table") << "drop" << "object_connection";
    }

    // Only tables that were read and hold nothing open the installer: a
    // damaged file is named, reported and left as it was.
    void unreadableComponentTables()
    {
        QFETCH(QString, damage);
        QFETCH(QString, mentioned);
        TempWorkDir dir;
        QString db = dir.filePath("pos.sqlite");
        if (damage == "random") {
            QByteArray bytes(8192, '\0');
            QRandomGenerator random(13);
            for (char &c : bytes)
                c = char(random.bounded(256));
            QVERIFY(writeFile(db, bytes));
        } else {
            db = emptyDatabase(dir);
            QVERIFY(sqlite(db, "DROP TABLE object_connection;"));
        }
        const QByteArray before = readFile(db);

        const Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.all().contains("Greska citanja tabela komponenti"), qPrintable(r.all().right(3000)));
        QVERIFY(r.all().contains(QFileInfo(db).absoluteFilePath()));
        QVERIFY(r.all().contains(mentioned));
        QVERIFY(!r.all().contains("Greska instalacije"));
        QCOMPARE(readFile(db), before);
    }

    // Values given empty on purpose reach the connection in place of the
    // defaults "localhost" and "pelkari".
    void emptyValuesReachConnection()
    {
        TempWorkDir dir;
        const QString db = dir.filePath("pos.sqlite");
        QVERIFY(writeFile("data/settings.ini", "[database]\nusername=\n"));
        const Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db, "--db-host", ""});
        QVERIFY2(r.all().contains("host= port=3306 user= open="), qPrintable(r.all().left(3000)));
    }

    // The test server's root has an empty password: given empty, it logs in.
    void emptyPasswordLogsIn()
    {
        REQUIRE_MYSQL();
        if (!TestEnv::mysqlPassword().isEmpty())
            QSKIP("the test server's account has a password");
        TestEnv::MysqlDatabase database("startup");
        QVERIFY(database.isValid());
        TempWorkDir dir;
        const Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qmysql", "--db-host", TestEnv::mysqlHost(),
                                  "--db-port", QString::number(TestEnv::mysqlPort()), "--db-name", database.name(),
                                  "--db-username", TestEnv::mysqlUser(), "--db-password", ""});
        QVERIFY2(r.all().contains("Konekcija otvorena za"), qPrintable(r.all().right(3000)));
        // A database without the schema: its component tables cannot be read.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.all().contains("Greska citanja tabela komponenti"));
    }

    void brokenSettingsFileIsLeftAlone()
    {
        TempWorkDir dir;
        QByteArray garbage;
        for (int i = 0; i < 600; ++i)
            garbage.append(char((i * 7919) % 256));
        QVERIFY(writeFile("data/settings.ini", garbage));
        const Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", dir.filePath("pos.sqlite")});
        QCOMPARE(r.exitCode, 1); // no component and no one for the installer
        QVERIFY2(r.all().contains("nije ispravan INI fajl"), qPrintable(r.all().left(3000)));
        QCOMPARE(readFile("data/settings.ini"), garbage);
    }

    void emptyDatabaseThenComponents()
    {
        TempWorkDir dir;
        const QString db = dir.filePath("pos.sqlite");
        // A fresh file gets the schema; no component and no one to run the installer.
        Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Greska instalacije:"), qPrintable(r.err.right(2000)));
        QVERIFY(r.err.contains("Pokrenite program ponovo i"));
        QCOMPARE(r.all().count("CREATE TABLE `object` ("), 1); // the schema is printed once
        QVERIFY(QFile::exists("data/settings.ini")); // the job centre wrote its key

        QVERIFY(sqlite(db,
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (1, '/tick', 'App', 'Timer', 'Tajmer', 1);"
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (2, '/stop', 'App', 'Timer', 'Kraj', 1);"
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (3, '/gone', 'App', 'NoSuchClass', 'X', 1);"
            "INSERT INTO object_property (object_id, name, value) VALUES (1, 'interval', '50');"
            "INSERT INTO object_property (object_id, name, value) VALUES (1, '', 'start()');"
            "INSERT INTO object_connection (emiter_id, `signal`, receiver_id, `slot`, active) VALUES ('/tick', '2timeout()', '/stop', '1start()', 1);"));

        QProcess p;
        p.start(program(), {"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db});
        QString log;
        QVERIFY2(waitFor(p, log, "property `interval` set to value `50`"), qPrintable(log.right(3000)));
        p.kill();
        p.waitForFinished();
        QVERIFY(log.contains("Kreiran objekat klase "));
        QVERIFY(log.contains("Class NoSuchClass does not exist"));
        QVERIFY(log.contains("Invoke success"));
    }

    // The console service on an installed till (the README's run command
    // without a display): what needs a display is left out with a line
    // each, the rest runs, and a signal ends it normally. The terminal gets
    // the locale's encoding.
    void consoleStartOnInstalledTill()
    {
        TempWorkDir dir;
        const QString db = dir.filePath("pos.sqlite");
        // A synchronisation server that takes the request and never answers:
        // the exchange is under way when the signal comes.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QVariantMap answers = InstalledTill::offline();
        answers.insert("Url za sinhronizaciju", QString("http://127.0.0.1:%1/sync").arg(silent.serverPort()));
        QVERIFY(InstalledTill::install(db, "pos", answers));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        p.start(program(), {"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db});
        QString log;
        // The update check comes last in path order.
        QVERIFY2(waitFor(p, log, "Server za nove verzije"), qPrintable(log.right(3000)));
        QVERIFY2(waitFor(p, log, "waiting response"), qPrintable(log.right(3000)));
        QElapsedTimer ending;
        ending.start();
        // An ended program has no pid, and kill(0) reaches the whole process group.
        QVERIFY(p.processId() > 0);
        QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);
        QVERIFY(p.waitForFinished(30000));
        // Not held for the exchange's time-out.
        QVERIFY2(ending.elapsed() < 10000, qPrintable(QString::number(ending.elapsed())));
        log += QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        for (const char *left : {"\"/tray\" klase \"SystemTrayIcon\"", "\"/gui\" klase \"MainWindow\"",
                                 "\"/gui/tab/1h/1retail\" klase \"Retail\""})
            QVERIFY2(log.contains(QString("Komponenta %1 zahtijeva graficki interfejs").arg(left)), left);
        // Their wiring goes with them, without an error line.
        QVERIFY(log.contains("Veza \"1\" nije uspostavljena"));
        QVERIFY(!log.contains("receiver object id: /tray not found"));
        // The sales core and the serial port run.
        QVERIFY(log.contains("Kreiran objekat klase  \"PosSync\""));
        QVERIFY(log.contains("DeviceNotFoundError /dev/pelkari-nema"));
        QVERIFY(log.contains(QString::fromUtf8("\"TaxModel\" Učitavanje poreza")));
        // Nothing tries to draw (status lamps) or to call what is not there.
        const int pixmap = log.indexOf("QPixmap cannot be created");
        QVERIFY2(pixmap < 0, qPrintable(log.mid(qMax(0, pixmap - 600), 800).right(700)));
        QVERIFY(!log.contains("No such method"));
    }

    void signalQuitsCleanly_data()
    {
        QTest::addColumn<bool>("console");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("console, SIGTERM") << true << int(SIGTERM);
        QTest::newRow("GUI, SIGINT") << false << int(SIGINT);
    }

    // A signal ends the run through the normal quit: exit code 0 and every
    // line the program printed is also in its log file.
    void signalQuitsCleanly()
    {
        QFETCH(bool, console);
        QFETCH(int, signalNumber);
        TempWorkDir dir;
        const QString db = emptyDatabase(dir);
        QVERIFY(sqlite(db,
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (1, '/log', 'App', 'MessageHandler', 'Log', 1);"
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (2, '/tick', 'App', 'Timer', 'Tajmer', 1);"
            "INSERT INTO object_property (object_id, name, value) VALUES (2, 'interval', '20');"
            "INSERT INTO object_property (object_id, name, value) VALUES (2, '', 'start()');"));

        QProcess p;
        QStringList args{"--multiple", "--db-type", "qsqlite", "--db-name", db};
        if (console)
            args.prepend("--no-gui");
        p.start(program(), args);
        QString log;
        QVERIFY2(waitFor(p, log, "Invoke success"), qPrintable(log.right(3000)));
        QVERIFY(p.processId() > 0);
        QCOMPARE(::kill(pid_t(p.processId()), signalNumber), 0);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        log += QString::fromUtf8(p.readAllStandardOutput());

        const QStringList files = QDir("log").entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString file = QString::fromUtf8(readFile("log/" + files.first()));
        QVERIFY(file.contains("Primljen signal " + QString::number(signalNumber)));
        const QRegularExpression line("^(DEBUG|WARN |ERROR|INFO )\\t\\d{4}-.*$", QRegularExpression::MultilineOption);
        int checked = 0;
        for (auto it = line.globalMatch(log); it.hasNext();) {
            const QString text = it.next().captured(0);
            if (!text.contains(QChar('?'))) { // a letter the locale cannot encode
                QVERIFY2(file.contains(text), qPrintable(text));
                ++checked;
            }
        }
        QVERIFY(checked > 10);
    }

    void secondInstance()
    {
        TempWorkDir dir;
        const QString db = emptyDatabase(dir);
        QVERIFY(sqlite(db, "INSERT INTO object (id, path, `group`, class, name, active) VALUES (1, '/tick', 'App', 'Timer', 'Tajmer', 1);"));

        // Another copy of the program may hold the usual port on this machine.
        const QString port = QString::number(closedPort());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELKARI_INSTANCE_PORT", port);
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program(), {"--no-gui", "--db-type", "qsqlite", "--db-name", db});
        QString log;
        QVERIFY2(waitFor(first, log, "Kreiran objekat klase"), qPrintable(log.right(3000)));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program(), {"--no-gui", "--db-type", "qsqlite", "--db-name", db});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains("Aplikacija je vec pokrenuta"));
        QVERIFY(waitFor(first, log, "Connection accepted"));

        // Any other word, here from python, is logged and ignored.
        int code = -1;
        TestEnv::run(TestEnv::python(), {"-c",
            "import socket,sys; s=socket.create_connection(('127.0.0.1', int(sys.argv[1]))); s.sendall(b'zdravo'); s.close()", port}, {}, &code);
        QCOMPARE(code, 0);
        QVERIFY2(waitFor(first, log, "nepoznata naredba za instancu"), qPrintable(log.right(3000)));
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
