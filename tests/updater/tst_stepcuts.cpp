// The built-in upgrade steps on MariaDB, each cut after each of its
// statements and started again: the session ended from another one, or the
// process killed. A MariaDB table change commits by itself, so a cut step
// has done a part of its work; it is not recorded, and the next start runs
// it again from its start. It must then end with the same tables, layout
// and rows as a run that was never cut.
//
// The database starts at the layout the first step starts from, with rows
// for every step that changes rows (tests/updater/base/QMYSQL-2017.sql), and
// the chain runs over it step by step. Each CTest entry takes a part of the
// chain and one kind of cut (PELKARI_STEP_CUTS names it), so that the
// entries run side by side.
#include "Baza.h"
#include "DbFixture.h"
#include "LogCapture.h"
#include "MariadbClient.h"
#include "SchemaUpgrade.h"
#include "SqlScriptRunner.h"
#include "StepCutRig.h"
#include "TempWorkDir.h"
#include "Updater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

namespace {

enum class Cut { Session, Process };

struct Slice {
    const char *name;
    Cut cut;
    const char *first;
    const char *last;
};

// The chain in parts of about the same number of statements: some forty
// cuts each, which a loaded machine still runs in a few minutes.
const Slice slices[] = {
    {"inline1-session", Cut::Session, "20170710170324", "20180905174217"},
    {"inline1-process", Cut::Process, "20170710170324", "20180905174217"},
    {"inline2-session", Cut::Session, "20180918123519", "20190614055457"},
    {"inline2-process", Cut::Process, "20180918123519", "20190614055457"},
    {"patches1-session", Cut::Session, "20190621104158", "20200610094722"},
    {"patches1-process", Cut::Process, "20190621104158", "20200610094722"},
    {"patches2-session", Cut::Session, "20200611003923", "20210409230732"},
    {"patches2-process", Cut::Process, "20200611003923", "20210409230732"},
    {"late1-session", Cut::Session, "20210527120533", "20211221123943"},
    {"late1-process", Cut::Process, "20210527120533", "20211221123943"},
    {"late2-session", Cut::Session, "20220208160546", "99999999999999"},
    {"late2-process", Cut::Process, "20220208160546", "99999999999999"},
};

// Rows that a step acts on and the older layout could not hold yet: put in
// just before that step.
struct Seed {
    const char *before;
    QStringList tables;
    QStringList statements;
};

const QList<Seed> &seeds()
{
    static const QList<Seed> list = {
        // Passages in the table the step before made, for the later steps
        // that change its columns and keys.
        {"20180321173515", {"access"},
         {"INSERT INTO access (id, subject_id, gate_id, access_time) VALUES (1, 1, 3, '2018-03-01 10:00:00'),"
          " (2, 4, 5, '2018-03-02 11:30:00')"}},
        // Payments once their due date has come: the step that adds it
        // gives the rows there the time it runs.
        {"20190614055457", {"payment"},
         {"INSERT INTO payment (id, document_id, payment_type_id, type, price, due_date) VALUES"
          " (1, 1, 1, 1, 18, '2017-06-01 10:00:00'), (2, 2, 3, 1, 15, '2017-06-01 11:00:00')"}},
        // Stock rows of one id, which the key on `id` finds two of.
        {"20221020093000", {"item_stock"},
         {"INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (7, 1, 4, 4), (7, 1, 4, 5), (8, 2, 4, 1)"}},
    };
    return list;
}

// Points the program's connection at another database; the rig's own
// connection stays.
void useDatabase(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    DbFixture::useMysqlServer(name, TestEnv::mysqlUser(), TestEnv::mysqlPassword());
}

bool seed(StepCutRig &rig, const QString &version, bool save)
{
    for (const Seed &s : seeds()) {
        if (version == QLatin1String(s.before))
            return rig.exec(s.statements) && (!save || rig.save(s.tables));
    }
    return true;
}

QByteArray olderLayout()
{
    QFile file(TestEnv::sourceFile(QStringLiteral("tests/updater/base/QMYSQL-2017.sql")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process run of a cut: the program's start on the database, killed
// after the given statement of the first step it runs.
int runKilledUpgrade(const QString &database, int statement)
{
    DbFixture::useMysqlServer(database, TestEnv::mysqlUser(), TestEnv::mysqlPassword());
    int count = 0;
    SqlScriptRunner::setStatementObserver([&count, statement](const QSqlDatabase &, const QString &) {
        if (++count == statement)
            ::raise(SIGKILL);
    });
    Updater updater;
    // Not killed: the step had fewer statements than the cut asked for.
    return 3;
}

} // namespace

class TestStepCuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Thousands of statements: only what a failure needs is kept.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    }

    void stepsCutAndStartedAgain()
    {
        REQUIRE_MYSQL();
        const QString chosen = qEnvironmentVariable("PELKARI_STEP_CUTS", QStringLiteral("inline1-session"));
        const Slice *slice = nullptr;
        for (const Slice &s : slices) {
            if (chosen == QLatin1String(s.name))
                slice = &s;
        }
        QVERIFY2(slice, qPrintable("no such part of the chain: " + chosen));
        TempWorkDir dir;
        StepCutRig rig(olderLayout());
        QVERIFY(rig.isValid());

        // The updater is made on a database that is up to date, so that
        // making it runs nothing; the steps then run one at a time.
        QVERIFY(rig.exec({"CREATE TABLE " + rig.savedName() + ".migration (version VARCHAR(180) PRIMARY KEY, apply_time BIGINT)",
                          "INSERT INTO " + rig.savedName() + ".migration VALUES ('" + Updater::latestDbVersion + "', 1)"}));
        useDatabase(rig.savedName());
        Updater updater;
        QVERIFY(rig.exec({"DROP TABLE " + rig.savedName() + ".migration"}));
        useDatabase(rig.name());
        const auto leave = qScopeGuard([] {
            SqlScriptRunner::setStatementObserver({});
            useDatabase(QString());
        });
        updater.loadMigrations();

        // Up to the part under test, uncut; every step of the chain runs
        // cleanly over the older layout.
        const QList<SchemaStep> &chain = SchemaStep::chain();
        int index = 0;
        for (; index < chain.size() && chain.at(index).version < QLatin1String(slice->first); ++index) {
            const SchemaStep &step = chain.at(index);
            QVERIFY(seed(rig, step.version, false));
            LogCapture log;
            log.setQuiet(true);
            QVERIFY2(SchemaUpgrade(&updater, {step}).run(), qPrintable(step.version + "\n" + log.dump()));
            QVERIFY2(!log.contains(QtCriticalMsg, "Error executing query"), qPrintable(step.version + "\n" + log.dump()));
        }
        QVERIFY(rig.save(rig.state().keys()));

        int cuts = 0;
        for (; index < chain.size() && chain.at(index).version <= QLatin1String(slice->last); ++index) {
            const SchemaStep &step = chain.at(index);
            QElapsedTimer clock;
            clock.start();
            QVERIFY(seed(rig, step.version, true));
            const QMap<QString, QString> before = rig.state();

            // The run that is never cut, counting its statements.
            int statements = 0;
            SqlScriptRunner::setStatementObserver([&statements](const QSqlDatabase &, const QString &) { ++statements; });
            {
                LogCapture log;
                log.setQuiet(true);
                QVERIFY2(SchemaUpgrade(&updater, {step}).run(), qPrintable(step.version + "\n" + log.dump()));
                QVERIFY2(!log.contains(QtCriticalMsg, "Error executing query"), qPrintable(step.version + "\n" + log.dump()));
            }
            const QMap<QString, QString> uncut = rig.state();
            const QStringList touched = StepCutRig::changed(before, uncut);
            QVERIFY2(touched.contains("migration"), qPrintable(step.version));

            for (int cut = 1; cut <= statements; ++cut) {
                const QString where = QStringLiteral("step %1, cut after statement %2 of %3").arg(step.version).arg(cut).arg(statements);
                QVERIFY2(rig.restore(touched), qPrintable(where));
                updater.loadMigrations();
                QVERIFY2(!updater.migrations().contains(step.version), qPrintable(where));
                LogCapture log;
                log.setQuiet(true);
                if (slice->cut == Cut::Session) {
                    bool killed = false;
                    int count = 0;
                    SqlScriptRunner::setStatementObserver([&](const QSqlDatabase &db, const QString &) {
                        if (++count == cut)
                            killed = rig.kill(MariadbClient::serverConnection(MariadbClient::connection(db)));
                    });
                    const bool through = SchemaUpgrade(&updater, {step}).run();
                    SqlScriptRunner::setStatementObserver({});
                    QVERIFY2(killed, qPrintable(where));
                    // Cut before its last statement, the step stops there;
                    // after it, it went through and is recorded.
                    QVERIFY2(through == (cut == statements), qPrintable(where + "\n" + log.dump()));
                    QCOMPARE(log.contains(QtCriticalMsg, "Skripta prekinuta"), cut < statements);
                } else {
                    QProcess upgrade;
                    upgrade.setProgram(QCoreApplication::applicationFilePath());
                    upgrade.setArguments({"--cut", rig.name(), QString::number(cut)});
                    upgrade.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                    upgrade.setStandardOutputFile(QProcess::nullDevice());
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                    env.insert("QT_LOGGING_RULES", "*.debug=false;*.warning=false;*.critical=false;*.info=false");
                    upgrade.setProcessEnvironment(env);
                    upgrade.start();
                    // Its start and a step's few statements take seconds at
                    // most, however busy the machine.
                    if (!upgrade.waitForFinished(60000))
                        QFAIL(qPrintable(where + (upgrade.state() == QProcess::NotRunning
                                                      ? ": the process did not start: " + upgrade.errorString()
                                                      : QStringLiteral(": the process still ran after 60 s"))));
                    QVERIFY2(upgrade.exitStatus() == QProcess::CrashExit, qPrintable(where + ": the process was not killed"));
                }
                updater.loadMigrations();
                if (cut < statements && step.local != SchemaStep::StoredTimeForm)
                    QVERIFY2(!updater.migrations().contains(step.version), qPrintable(where + ": recorded though cut"));

                // The next start runs the step again, from its start and
                // without a failed statement.
                SqlScriptRunner::setStatementObserver({});
                log.clear();
                QVERIFY2(SchemaUpgrade(&updater, {step}).run(), qPrintable(where + "\n" + log.dump()));
                QVERIFY2(!log.contains(QtCriticalMsg, "Error executing query"), qPrintable(where + "\n" + log.dump()));
                QVERIFY2(updater.migrations().contains(step.version), qPrintable(where));
                const QMap<QString, QString> again = rig.state();
                QVERIFY2(again == uncut, qPrintable(where + "\n" + StepCutRig::difference(again, uncut)));
                ++cuts;
            }
            QVERIFY(rig.save(touched));
            qInfo().noquote() << step.version << statements << "statements," << touched.size() << "tables,"
                              << clock.elapsed() << "ms";
        }
        QVERIFY(cuts > 0);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--cut") == 0)
        return runKilledUpgrade(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    // A part is one test function of some forty cuts, each a restore of the
    // step's tables, a killed process that loads the whole test program or a
    // killed session, the step again and a compare of every table: work of
    // this process, its children and the shared server, with nothing to wait
    // for but the processor and the disk. Its time follows the machine's
    // load. Parts of twice the size took under a minute on an idle machine, a
    // minute and a half in the whole suite, and five to nine minutes in the
    // whole suite beside other builds with a load of twice the cores, where
    // Qt Test's usual five minutes for one function cut them short. CTest
    // gives each part ten minutes; the function's own limit stays below
    // that, so that a part that does hang is ended by Qt Test, which says
    // where it was.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "540000");
    TestStepCuts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stepcuts.moc"
