// Black-box runs of the built program in a temporary working directory.
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QProcess>
#include <QTcpServer>
#include <QtTest>

namespace {

QString program()
{
    return TestEnv::buildDir() + QStringLiteral("/pelkari");
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.setProgram(program());
    p.setArguments(args);
    p.start();
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool sqlite(const QString &file, const QString &sql)
{
    int code = -1;
    TestEnv::run("sqlite3", {file}, sql.toUtf8(), &code);
    return code == 0;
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

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void help()
    {
        TempWorkDir dir;
        const Run r = runProgram({"--db-name", "x", "--help", "--no-gui"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("--db-name\n"));
        QVERIFY(r.out.contains("--help\n"));
        QVERIFY(!r.out.contains("--no-gui"));
        QVERIFY(r.err.contains("Parametri: --active --qss --db-password --db-username --db-host --db-type --single --no-gui --db-init"));
        QVERIFY(!QFile::exists("data/settings.ini"));
    }

    void unreachableServer()
    {
        TempWorkDir dir;
        QTcpServer closed; // a port nobody answers on once closed
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString port = QString::number(closed.serverPort());
        closed.close();
        const Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qmysql", "--db-host", "127.0.0.1",
                                  "--db-port", port, "--db-password", "tajna123"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Greska povezivanja sa bazom podataka"), qPrintable(r.err.right(2000)));
        QVERIFY(!r.err.contains("tajna123"));
    }

    void emptyDatabaseThenComponents()
    {
        TempWorkDir dir;
        const QString db = dir.filePath("pos.sqlite");
        // A fresh file gets the schema; no component and no one to run the installer.
        Run r = runProgram({"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Greska instalacije:"), qPrintable(r.err.right(2000)));
        QVERIFY(r.err.contains("broj objekata: 0"));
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

    void secondInstance()
    {
        TempWorkDir dir;
        const QString db = dir.filePath("pos.sqlite");
        runProgram({"--no-gui", "--multiple", "--db-type", "qsqlite", "--db-name", db});
        QVERIFY(sqlite(db, "INSERT INTO object (id, path, `group`, class, name, active) VALUES (1, '/tick', 'App', 'Timer', 'Tajmer', 1);"));

        QProcess first;
        first.start(program(), {"--no-gui", "--db-type", "qsqlite", "--db-name", db});
        QString log;
        QVERIFY2(waitFor(first, log, "Kreiran objekat klase"), qPrintable(log.right(3000)));

        const Run second = runProgram({"--no-gui", "--db-type", "qsqlite", "--db-name", db});
        QCOMPARE(second.exitCode, 1);
        QVERIFY(second.err.contains("Aplikacija je vec pokrenuta"));
        QVERIFY(waitFor(first, log, "Connection accepted"));

        // Any other word, here from python, is logged and ignored.
        int code = -1;
        TestEnv::run(TestEnv::python(), {"-c",
            "import socket; s=socket.create_connection(('127.0.0.1', 11979)); s.sendall(b'zdravo'); s.close()"}, {}, &code);
        QCOMPARE(code, 0);
        QVERIFY2(waitFor(first, log, "nepoznata naredba za instancu"), qPrintable(log.right(3000)));
        first.kill();
        first.waitForFinished();
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
