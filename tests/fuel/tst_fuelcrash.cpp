// A till killed while it takes a dispensing. The test executable runs as
// a till ("--till <stop>") that polls an imitated logger holding one
// dispensing and is killed by the test with SIGKILL: once after the
// dispensing arrived and before its order was stored, once right after
// the order was stored. Started again, the till must list that dispensing
// as exactly one order.
#include "Baza.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "FuelSetup.h"
#include "KomKon.h"
#include "LoggerImitator.h"
#include "OrderDocumentModel.h"
#include "PosCore.h"
#include "Record.h"
#include "Shift.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Lets one executable play two parts: main runs it as a till when the first argument is "--till",
// otherwise as the test. The test starts the till as a child process, passes the database through
// the environment and reads marker lines from its standard output. At the chosen marker the till
// stops itself inside report and waits to be killed, so the moment of death is fixed and not left
// to timing. A second till with the stop "none" then runs to its end on the same database. stopAt
// holds the chosen stop for the message handler, which can take no argument of its own.
QString stopAt;

// Holds the till where the test kills it: nothing after this line runs.
[[noreturn]] void report(const char *what)
{
    std::printf("%s\n", what);
    // Output to a pipe is buffered in blocks; without the flush the marker would stay in this
    // process and the test would wait for it in vain.
    std::fflush(stdout);
    // pause returns after a handled signal, so it is repeated; the function must never return.
    for (;;)
        pause();
}

// The handler runs inside the logging call itself, so blocking here freezes the till at exactly
// that statement, before the code after it can store the order.
void tillMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // The dispensing is in; its order is not stored yet.
    if (stopAt == QLatin1String("before") && message.contains(QLatin1String(" Tocenje ")))
        report("dispensing");
}

// The body of the till process. It returns 2 when the database does not open and 0 after all
// ticks; with the stops "before" and "after" it is meant to hang in report instead.
int runTill(const QString &stop)
{
    // Set before the handler is installed, because the handler compares against it from the first
    // message on.
    stopAt = stop;
    qInstallMessageHandler(tillMessages);
    // The connection values are static fields and must be in place before the first call of
    // Baza::instance().
    Baza::dbType = qEnvironmentVariable("FUEL_ENGINE");
    Baza::dbName = qEnvironmentVariable("FUEL_DATABASE");
    Baza::dbHost = qEnvironmentVariable("FUEL_HOST");
    Baza::dbPort = qEnvironmentVariable("FUEL_PORT");
    Baza::dbUsername = qEnvironmentVariable("FUEL_USER");
    Baza::dbPassword = qEnvironmentVariable("FUEL_PASSWORD");
    if (!Baza::instance()->database().isOpen())
        return 2;
    Record::loadSchema();
    PosCore core;
    std::printf("listed %d\n", core.orders()->rowCount());
    std::fflush(stdout);
    if (stop == QLatin1String("after")) {
        // Connected only after PosCore has been built and its rows counted, so a reset during the
        // first loading of the list is not taken for a stored order.
        QObject::connect(core.orders(), &QAbstractItemModel::modelReset, [] { report("stored"); });
    }
    LoggerImitator imitator(0x11);
    // Every till gets the same dispensing again: nozzle 1, 2500 hundredths. A restarted till that
    // had already stored it must therefore recognise it as read.
    imitator.dispense({1, 2500, 100000});
    KomKon controller;
    QObject::connect(&controller, &KomKon::sent, &imitator, &LoggerImitator::receive);
    QObject::connect(&imitator, &LoggerImitator::reply, &controller, &KomKon::read, Qt::QueuedConnection);
    for (int tick = 0; tick < 30; ++tick) {
        controller.tick();
        // Replies arrive over a queued connection, so without this call no reply would reach the
        // controller.
        QCoreApplication::processEvents();
    }
    std::printf("listed %d\n", core.orders()->rowCount());
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestFuelCrash : public QObject
{
    Q_OBJECT

private:
    QProcess *startTill(const QString &stop)
    {
        auto *till = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FUEL_ENGINE", Baza::dbType);
        env.insert("FUEL_DATABASE", Baza::dbName);
        env.insert("FUEL_HOST", Baza::dbHost);
        env.insert("FUEL_PORT", Baza::dbPort);
        env.insert("FUEL_USER", Baza::dbUsername);
        env.insert("FUEL_PASSWORD", Baza::dbPassword);
        till->setProcessEnvironment(env);
        // The till must share the working directory, because the configuration is found by a
        // relative path.
        till->setWorkingDirectory(QDir::currentPath());
        till->start(QCoreApplication::applicationFilePath(), {"--till", stop});
        return till;
    }

    // The lines the till wrote until it wrote `until` (or ended).
    QStringList readUntil(QProcess *till, const QString &until)
    {
        QStringList lines;
        QByteArray pending;
        while (!lines.contains(until)) {
            // False means 30 seconds without output or an ended process. The lines so far are
            // still returned, so the caller has to check that the marker is among them.
            if (!till->waitForReadyRead(30000))
                break;
            pending += till->readAllStandardOutput();
            // A read may stop in the middle of a line. From "listed 0\ndispen" one line is taken
            // and "dispen" waits for the next read.
            while (pending.contains('\n')) {
                const int end = pending.indexOf('\n');
                lines << QString::fromLatin1(pending.left(end));
                pending.remove(0, end + 1);
            }
        }
        return lines;
    }

    void kill(QProcess *till)
    {
        till->kill();
        QVERIFY(till->waitForFinished(30000));
        // CrashExit shows that the signal ended the till; a normal exit would mean it had run past
        // the stopping point.
        QCOMPARE(till->exitStatus(), QProcess::CrashExit);
    }

private slots:
    void killedWhileTakingDispensing_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("ordersAfterKill");
        // Each engine gets both stops. The expected counts are text because they are compared with
        // query output and built into the "listed" lines.
        for (const int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *name = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s: before the order is stored", name) << engine << "before" << "0";
            QTest::addRow("%s: after the order is stored", name) << engine << "after" << "1";
        }
    }

    void killedWhileTakingDispensing()
    {
        QFETCH(int, engine);
        QFETCH(QString, stop);
        QFETCH(QString, ordersAfterKill);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        using namespace FuelSetup;
        QVERIFY(writeConfig({{"tank", tanks()},
                             {"logger", QJsonArray{logger(1, 0x11, "L1", {nozzle(11, 1, 100, 1)})}}}));

        QProcess *till = startTill(stop);
        const QStringList first = readUntil(till, stop == "before" ? "dispensing" : "stored");
        QVERIFY2(first.contains(stop == "before" ? "dispensing" : "stored"), qPrintable(first.join('|')));
        kill(till);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE type_id = 11"), QStringList{ordersAfterKill});

        // "none" matches neither stop, so this till goes through all its ticks and exits by
        // itself.
        QProcess *again = startTill("none");
        QVERIFY(again->waitForFinished(60000));
        const QStringList lines = QString::fromLatin1(again->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(again->exitCode(), 0);
        // The first line counts the orders found at start, the second those after polling: 0 then
        // 1 if the kill came before storing, 1 and 1 if it came after.
        QCOMPARE(lines, (QStringList{"listed " + ordersAfterKill, "listed 1"}));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE type_id = 11"), QStringList{"1"});
        // 2500 units with factor 100 are 25.00, and times 100 that is 2500 again. A single row
        // also shows that the order has exactly one item.
        QCOMPARE(db.cli("SELECT " + db.master().whole("i.quantity * 100") +
                        " FROM document d JOIN document_item i ON i.document_id = d.id"),
                 QStringList{"2500"});
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Decided before the test object exists, since QTest would otherwise try to read "--till" as
    // one of its own options.
    if (argc > 2 && qstrcmp(argv[1], "--till") == 0)
        return runTill(QString::fromLatin1(argv[2]));
    TestFuelCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fuelcrash.moc"
