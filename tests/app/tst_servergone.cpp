// Black-box run of the built program on a MariaDB server that goes away
// while the start-up's schema step runs, and stays away: the start ends
// as one that finds no server, with the message naming the server and exit
// code 1, and reads nothing from the closed connection on the way.
#include "Baza.h"
#include "DbFixture.h"
#include "InstalledTill.h"
#include "OwnServer.h"
#include "SecondSession.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "Updater.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestServerGone : public QObject
{
    Q_OBJECT

private slots:
    void serverGoneUnderASchemaStep()
    {
        REQUIRE_MYSQL();
        TempWorkDir dir;
        QTemporaryDir serverFolder;
        OwnServer server(serverFolder.path());
        if (!server.start()) {
            QFile log(serverFolder.filePath("server.log"));
            log.open(QIODevice::ReadOnly);
            QFAIL(qPrintable("own MariaDB server did not start\n" + QString::fromUtf8(log.readAll().right(3000))));
        }
        ServerOverride useOwn(server.port());
        QString database;
        {
            DbFixture db(DbFixture::Mysql);
            QVERIFY(db.isValid());
            database = db.name();
            QVERIFY(InstalledTill::installHere("pos", InstalledTill::offline()));
            // The installed till one version behind: its last step, which
            // alters `access`, runs at the start.
            QCOMPARE(db.clientRows(QStringLiteral("DELETE FROM migration WHERE version = '%1'; SELECT COUNT(*) FROM migration "
                                                  "WHERE version = '%1';")
                                       .arg(QString::fromLatin1(Updater::latestDbVersion))),
                     QStringList{"0"});

            // A reader holds the table, so that the step waits on it.
            SecondSession reader(database);
            QVERIFY(reader.exec("START TRANSACTION") && reader.exec("SELECT COUNT(*) FROM access"));

            QProcess program;
            program.setProgram(TestEnv::buildFile("pelkari"));
            program.setArguments({"--no-gui", "--multiple", "--db-type", "QMYSQL", "--db-host", "127.0.0.1", "--db-port",
                                  QString::number(server.port()), "--db-name", database, "--db-username", "root",
                                  "--db-password", ""});
            program.setProcessChannelMode(QProcess::MergedChannels);
            program.start();
            QVERIFY(program.waitForStarted());
            const qint64 step = reader.waitForStatement("ALTER TABLE IF EXISTS `access`%", "Waiting for table metadata lock", 60000);
            QVERIFY2(step != 0, qPrintable(QString::fromUtf8(program.readAll()).right(3000)));
            server.kill();

            QVERIFY(program.waitForFinished(60000));
            const QString log = QString::fromUtf8(program.readAll());
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 1);
            QVERIFY2(log.contains("Greska povezivanja sa bazom podataka"), qPrintable(log.right(3000)));
            QVERIFY2(log.contains(QStringLiteral("Server baze podataka 127.0.0.1:%1 nije dostupan").arg(server.port())),
                     qPrintable(log.right(3000)));
            // The step stopped with its session, and no component after the
            // updater was made.
            QVERIFY(log.contains("Korak azuriranja baze nije uspio"));
            QVERIFY(log.contains("Kreiran objekat klase  \"Updater\""));
            QVERIFY(!log.contains("Kreiran objekat klase  \"SerialPort\""));
        }
    }
};

QTEST_MAIN(TestServerGone)
#include "tst_servergone.moc"
