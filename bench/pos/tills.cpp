// Several till processes, each with its own connection and till id,
// complete sales through the point-of-sale core against one MariaDB for a
// fixed time; for 1, 2, 4 and 8 tills it prints the sales per second beside
// one till's figure from the same run (the floor the others are measured
// against). Every phase starts from the same database: 1 000 000 documents
// of earlier years and 100 000 of this year, the stock and the period as
// seeded. After each phase it checks that no document number repeats, that
// the database holds exactly the sales the tills reported, and that the
// stock rows and the period's total are exactly what the stored sales say.
// Target: 8 tills reach at least 4x one till's throughput.
//
//   bench_pos_tills [seconds]      default: 30 (per till count)
// The server is the one of PELKARI_TEST_MYSQL_HOST/PORT/USER/PASSWORD.
#include "Baza.h"
#include "Document.h"
#include "PosCore.h"
#include "Record.h"
#include "SalesSetup.h"
#include "Shift.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

namespace {
const char *const databaseName = "pelkari_tills_bench";

void useServer(const QString &database)
{
    Baza::dbType = QStringLiteral("QMYSQL");
    Baza::dbHost = qEnvironmentVariable("PELKARI_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    Baza::dbPort = qEnvironmentVariable("PELKARI_TEST_MYSQL_PORT", QStringLiteral("3306"));
    Baza::dbUsername = qEnvironmentVariable("PELKARI_TEST_MYSQL_USER", QStringLiteral("root"));
    Baza::dbPassword = qEnvironmentVariable("PELKARI_TEST_MYSQL_PASSWORD");
    Baza::dbName = database;
}

QStringList rows(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    QStringList result;
    if (!query.exec(sql))
        return {QStringLiteral("ERROR ") + query.lastError().text()};
    while (query.next())
        result << query.value(0).toString();
    return result;
}

// One till: completes sales until the time is up, prints how many.
int runTill(int till, int seconds)
{
    useServer(QString::fromLatin1(databaseName));
    Shift::setTill(QStringLiteral("K%1").arg(till));
    if (!Baza::instance()->database().isOpen())
        return 2;
    Record::loadSchema();
    SalesSetup::loadModels();
    InstantFiscalizer fiscalizer;
    PosCore core;
    int completed = 0;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        std::unique_ptr<Document> sale(SalesSetup::sale());
        if (core.completeDocument(sale.get())) {
            ++completed;
        } else {
            if (failed == 0)
                std::fprintf(stderr, "till %d: first failure: %s\n", till, qPrintable(core.lastError()));
            ++failed;
        }
    }
    std::printf("%d %d\n", completed, failed);
    return 0;
}

bool prepareDatabase(QString *error)
{
    {
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("admin"));
        server.setHostName(qEnvironmentVariable("PELKARI_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1")));
        server.setPort(qEnvironmentVariableIntValue("PELKARI_TEST_MYSQL_PORT"));
        server.setUserName(qEnvironmentVariable("PELKARI_TEST_MYSQL_USER", QStringLiteral("root")));
        server.setPassword(qEnvironmentVariable("PELKARI_TEST_MYSQL_PASSWORD"));
        if (!server.open()) {
            *error = server.lastError().text();
            return false;
        }
        QSqlQuery query(server);
        query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(databaseName)));
        if (!query.exec(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(databaseName)))) {
            *error = query.lastError().text();
            return false;
        }
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    useServer(QString::fromLatin1(databaseName));
    if (!Baza::instance()->database().isOpen()
        || !Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql"))) {
        *error = QStringLiteral("schema not loaded");
        return false;
    }
    Record::loadSchema();
    if (!SalesSetup::seed(error))
        return false;
    // The history: ten earlier years of 100 000 sales each, and 100 000 of
    // this year (numbered 1 to 100 000, so this year's sales go on from
    // there).
    const int year = QDate::currentDate().year();
    QStringList history;
    for (int back = 1; back <= 10; ++back)
        history << QStringLiteral("INSERT INTO document (type_id, type, status, number, code, issue_date, supplier_id, "
                                  "company_id, shift_id) SELECT 1, 'invoice', 'ok', seq, CONCAT('P01.1.%1.', seq), "
                                  "'%1-01-01 10:00:00' + INTERVAL MOD(seq, 365) DAY, 1, 1, 1 FROM seq_1_to_100000")
                       .arg(year - back);
    history << QStringLiteral("INSERT INTO document (type_id, type, status, number, code, issue_date, supplier_id, "
                              "company_id, shift_id) SELECT 1, 'invoice', 'ok', seq, CONCAT('P01.1.%1.', seq), "
                              "'%1-01-01 00:00:01', 1, 1, 1 FROM seq_1_to_100000")
                   .arg(year);
    QSqlQuery query(Baza::instance()->database());
    for (const QString &statement : history) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

// Puts the database back where every phase starts: the history alone, the
// stock and the period as seeded, no counters.
bool resetPhase(int lastHistoryId, QString *error)
{
    const QStringList statements{
        QStringLiteral("DELETE FROM fiscal_pending"),
        QStringLiteral("DELETE FROM fiscal WHERE id > %1").arg(lastHistoryId),
        QStringLiteral("DELETE FROM document WHERE id > %1").arg(lastHistoryId),
        QStringLiteral("DELETE FROM document_number"),
        QStringLiteral("UPDATE item_stock SET quantity = 1000000"),
        QStringLiteral("UPDATE fiscal_closure SET total = 0"),
    };
    QSqlQuery query(Baza::instance()->database());
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *error = statement + QStringLiteral(": ") + query.lastError().text();
            return false;
        }
    }
    return true;
}

// Stock rows and the period total that differ from what the phase's
// stored sales say.
QStringList mismatches(int lastHistoryId)
{
    QStringList found = rows(QStringLiteral(
        "SELECT CONCAT('stock row ', s.id, ': ', s.quantity, ' instead of ', 1000000 - COALESCE((SELECT SUM(i.quantity) "
        "FROM document_item i JOIN document d ON d.id = i.document_id WHERE d.status = 'ok' AND d.id > %1 AND "
        "i.item_stock_id = s.id), 0)) FROM item_stock s WHERE ABS(s.quantity - (1000000 - COALESCE((SELECT "
        "SUM(i.quantity) FROM document_item i JOIN document d ON d.id = i.document_id WHERE d.status = 'ok' AND "
        "d.id > %1 AND i.item_stock_id = s.id), 0))) > 0.0005")
                                 .arg(lastHistoryId));
    found << rows(QStringLiteral(
        "SELECT CONCAT('period total ', c.total, ' instead of ', COALESCE((SELECT SUM(p.price) FROM payment p JOIN "
        "document d ON d.id = p.document_id WHERE d.status = 'ok' AND d.id > %1), 0)) FROM fiscal_closure c WHERE "
        "c.id = 1 AND ABS(c.total - COALESCE((SELECT SUM(p.price) FROM payment p JOIN document d ON d.id = "
        "p.document_id WHERE d.status = 'ok' AND d.id > %1), 0)) > 0.005")
                      .arg(lastHistoryId));
    return found;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
    const QStringList args = app.arguments();
    if (args.size() > 3 && args.at(1) == QLatin1String("--till"))
        return runTill(args.at(2).toInt(), args.at(3).toInt());
    const int seconds = args.size() > 1 ? args.at(1).toInt() : 30;

    QString error;
    if (!prepareDatabase(&error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    const int lastHistoryId = rows(QStringLiteral("SELECT MAX(id) FROM document")).value(0).toInt();
    std::printf("history: %s documents\n", qPrintable(rows(QStringLiteral("SELECT COUNT(*) FROM document")).value(0)));
    double oneTill = 0;
    bool clean = true;
    for (int tills : {1, 2, 4, 8}) {
        if (!resetPhase(lastHistoryId, &error)) {
            std::fprintf(stderr, "reset: %s\n", qPrintable(error));
            return 1;
        }
        const int before = rows(QStringLiteral("SELECT COUNT(*) FROM document WHERE status = 'ok'")).value(0).toInt();
        QList<QProcess *> processes;
        for (int t = 1; t <= tills; ++t) {
            auto *p = new QProcess;
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(app.applicationFilePath(),
                     {QStringLiteral("--till"), QString::number(t), QString::number(seconds)});
            processes << p;
        }
        int reported = 0;
        int failed = 0;
        for (QProcess *p : processes) {
            p->waitForFinished(seconds * 1000 + 120000);
            const QList<QByteArray> fields = p->readAllStandardOutput().trimmed().split(' ');
            reported += fields.value(0).toInt();
            failed += fields.value(1).toInt();
            delete p;
        }
        const int stored =
            rows(QStringLiteral("SELECT COUNT(*) FROM document WHERE status = 'ok'")).value(0).toInt() - before;
        const QStringList duplicates = rows(QStringLiteral(
            "SELECT number FROM document WHERE status = 'ok' AND id > %1 GROUP BY number HAVING COUNT(*) > 1")
                                                .arg(lastHistoryId));
        const QStringList wrong = mismatches(lastHistoryId);
        const double rate = double(reported) / seconds;
        if (tills == 1)
            oneTill = rate;
        const bool ok = stored == reported && duplicates.isEmpty() && failed == 0 && wrong.isEmpty();
        clean = clean && ok;
        std::printf("tills %d: %.1f sales/s (%.2fx one till's %.1f/s)  reported %d, stored %d, lost %d, failed %d, "
                    "duplicate numbers %d, stock and period %s  %s\n",
                    tills, rate, oneTill > 0 ? rate / oneTill : 0.0, oneTill, reported, stored,
                    qMax(0, reported - stored), failed, int(duplicates.size()), wrong.isEmpty() ? "exact" : "WRONG",
                    ok ? "ok" : "MISMATCH");
        for (const QString &line : wrong)
            std::printf("  %s\n", qPrintable(line));
        if (tills == 8)
            std::printf("target: 8 tills >= 4x one till: %s\n", rate >= 4 * oneTill ? "met" : "NOT met");
    }
    return clean ? 0 : 1;
}
