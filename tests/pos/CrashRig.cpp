#include "CrashRig.h"

#include "Baza.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FixedClock.h"
#include "PosCore.h"
#include "PosSync.h"
#include "Record.h"
#include "Shift.h"
#include "SyncSales.h"
#include "TestEnv.h"
#include "TestFiscalizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>

namespace CrashRig {

const double initialStock = 100000;

namespace {
const QDateTime fiscalDay(QDate(2026, 3, 1), QTime(10, 0));
}

namespace {
// The till's cash withdrawals without end, each a different amount so that
// one counted twice shows in the period's sum. Reported like sales
// ("done <n>").
int withdrawals(PosCore &core)
{
    for (int i = 0;; ++i) {
        const double amount = double(100 + (i * 53) % 900) / 100;
        // A withdrawal that was not recorded is tried again, as a cashier
        // presses again; one the device may have carried out waits for the
        // settlement, which the next attempt runs first.
        while (!core.stopFiscalPeriod(amount)) {
            QThread::msleep(20);
            QCoreApplication::processEvents();
        }
        std::printf("done %d\n", i);
        std::fflush(stdout);
    }
}

// The push of "push" mode (CrashRig.h): the reply to kill at, the row of
// its marks to kill at (0: before any), and how many came so far.
int killAtReply = 0;
int killAtMark = 0;
int replies = 0;
int marks = 0;

// Dies as the chosen reply has come, or as the chosen row of its marks is
// written: the transport notes every reply as it has read it, and a row
// notes its update once the database took it. Other debug lines are
// dropped; the rest goes to the log as before.
QtMessageHandler keptHandler = nullptr;
void killAtChosenPoint(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg) {
        if (message.startsWith(QLatin1String("Response:")))
            ++replies;
        else if (replies == killAtReply && message.contains(QString::fromUtf8("Ažuriran zapis")))
            ++marks;
        else
            return;
        if (replies == killAtReply && marks == killAtMark)
            std::raise(SIGKILL);
        return;
    }
    if (keptHandler)
        keptHandler(type, context, message);
}

int pushes()
{
    SyncSales::signIn();
    PosSync core;
    core.setObjectName(QStringLiteral("till"));
    core.setUrl(qEnvironmentVariable("CRASH_SYNC_URL"));
    core.setPushBatchSize(qEnvironmentVariableIntValue("CRASH_PUSH_BATCH"));
    killAtReply = qEnvironmentVariableIntValue("CRASH_KILL_AT_REPLY");
    killAtMark = qEnvironmentVariableIntValue("CRASH_KILL_AT_MARK");
    if (killAtReply > 0) {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ndefault.debug=true\n*.info=false"));
        keptHandler = qInstallMessageHandler(killAtChosenPoint);
    }
    core.pushJob(false);
    std::printf("pushed\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

bool isTillRun(int argc, char **argv)
{
    return argc > 2 && qstrcmp(argv[1], "--till") == 0;
}

int runTill(const QString &mode)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    Baza::dbType = qEnvironmentVariable("CRASH_ENGINE");
    Baza::dbName = qEnvironmentVariable("CRASH_DATABASE");
    Baza::dbHost = qEnvironmentVariable("CRASH_HOST");
    Baza::dbPort = qEnvironmentVariable("CRASH_PORT");
    Baza::dbUsername = qEnvironmentVariable("CRASH_USER");
    Baza::dbPassword = qEnvironmentVariable("CRASH_PASSWORD");
    Baza::dbConnectTimeout = QStringLiteral("2");
    FixedClock clock(fiscalDay);
    while (!Baza::instance()->database().isOpen())
        QThread::msleep(50);
    Record::loadSchema();
    Shift::instance()->loadLast();
    if (mode == QLatin1String("push"))
        return pushes();
    TestFiscalizer fiscalizer;
    fiscalizer.journal = qEnvironmentVariable("CRASH_JOURNAL");
    PosCore core;
    core.setObjectName(QStringLiteral("till"));
    // What the last run left is settled first; the test looks at the
    // database before the till sells on.
    const bool settled = core.settlePending();
    if (settled)
        std::printf("settled\n");
    else
        std::printf("unsettled %s\n", qPrintable(core.lastError().simplified()));
    std::fflush(stdout);
    if (mode == QLatin1String("settle") || !settled)
        return settled ? 0 : 1;
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    if (mode == QLatin1String("withdraw"))
        return withdrawals(core);
    forever {
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        sale->documentItemModel()->at(1)->setItemStockId(1);
        // Saved open first, as the sales screen saves every change.
        while (!sale->dbSave())
            QThread::msleep(20);
        // A failed completion is tried again, as a cashier presses again.
        while (!core.completeDocument(sale.get())) {
            QThread::msleep(20);
            QCoreApplication::processEvents();
        }
        std::printf("done %d\n", sale->id());
        std::fflush(stdout);
    }
}

bool prepare(DocumentFixture &db)
{
    return db.exec(QString("INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES (1, 1, 1, %1)")
                       .arg(initialStock));
}

} // namespace CrashRig

// ------------------------------------------------------------ the rig

TillRig::TillRig(DocumentFixture &db, const QString &folder)
    : m_db(db)
    , m_folder(folder)
{
    // Where the fixture put the database.
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("CRASH_ENGINE", Baza::dbType);
    m_env.insert("CRASH_DATABASE", Baza::dbName);
    m_env.insert("CRASH_JOURNAL", folder + "/journal.txt");
    m_env.insert("CRASH_HOST", Baza::dbHost);
    m_env.insert("CRASH_PORT", Baza::dbPort);
    m_env.insert("CRASH_USER", Baza::dbUsername);
    m_env.insert("CRASH_PASSWORD", Baza::dbPassword);
}

TillRig::~TillRig()
{
    for (QProcess *till : m_tills)
        stop(till);
}

QProcess *TillRig::startTill(const QString &mode, const QProcessEnvironment &extra)
{
    auto *till = new QProcess;
    m_tills << till;
    QProcessEnvironment env = m_env;
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    till->setProcessEnvironment(env);
    till->setStandardErrorFile(m_folder + "/till.log", QIODevice::Append);
    till->start(QCoreApplication::applicationFilePath(), {"--till", mode});
    return till;
}

QStringList TillRig::withdrawalFaults()
{
    QStringList faults;
    if (rows("SELECT COUNT(*) FROM fiscal_pending") != QStringList{"0"})
        faults << "withdrawals left under way: " + rows("SELECT document_id FROM fiscal_pending").join(',');
    // Every closed withdrawal counts once in the periods, and nothing else.
    const QStringList sums = rows(
        "SELECT ROUND(100 * COALESCE((SELECT SUM(withdrawal) FROM fiscal_closure), 0)), "
        "ROUND(100 * COALESCE((SELECT SUM(f.amount) FROM document d JOIN fiscal f ON f.id = d.id "
        "WHERE d.status = 'ok' AND d.type_id = 10), 0))");
    const QStringList pair = sums.value(0).split('|');
    if (pair.size() != 2 || pair.at(0).toDouble() != pair.at(1).toDouble())
        faults << "the periods' withdrawals do not follow the closed withdrawal documents (period|documents): "
                      + sums.join(',');
    if (rows("SELECT COUNT(*) FROM document WHERE type_id = 10 AND status <> 'ok' AND number IS NOT NULL")
        != QStringList{"0"})
        faults << "numbered withdrawals not closed";
    if (rows("SELECT COUNT(*) FROM document WHERE type_id = 10 AND status = 'ok' AND number IS NULL")
        != QStringList{"0"})
        faults << "closed withdrawals without a number";
    return faults;
}

bool TillRig::waitSettled(QProcess *till, QString *why)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 120000) {
        if (!till->waitForReadyRead(100) && till->state() == QProcess::NotRunning)
            break;
        while (till->canReadLine()) {
            const QByteArray line = readLine(till->readLine());
            if (line == "settled")
                return true;
            if (line.startsWith("unsettled")) {
                *why = QString::fromUtf8(line);
                return false;
            }
        }
    }
    *why = QStringLiteral("the till did not start");
    return false;
}

void TillRig::go(QProcess *till)
{
    till->write("go\n");
    till->waitForBytesWritten(5000);
}

void TillRig::drain(QProcess *till)
{
    while (till->canReadLine())
        readLine(till->readLine());
}

void TillRig::stop(QProcess *till)
{
    m_tills.removeAll(till);
    // A till that already ended has no pid: kill(0) would reach the whole
    // process group, the test and ctest with it.
    if (till->processId() > 0)
        ::kill(pid_t(till->processId()), SIGKILL);
    till->waitForFinished(30000);
    for (const QByteArray &line : till->readAllStandardOutput().split('\n'))
        readLine(line);
    delete till;
}

bool TillRig::settle(QString *why, const QProcessEnvironment &extra)
{
    const Run run = runToEnd(QStringLiteral("settle"), extra);
    *why = run.output;
    return run.ended && !run.killed && run.exitCode == 0;
}

TillRig::Run TillRig::runToEnd(const QString &mode, const QProcessEnvironment &extra)
{
    QProcess till;
    QProcessEnvironment env = m_env;
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    till.setProcessEnvironment(env);
    till.setStandardErrorFile(m_folder + "/till.log", QIODevice::Append);
    till.start(QCoreApplication::applicationFilePath(), {"--till", mode});
    Run run;
    run.ended = till.waitForFinished(120000);
    if (!run.ended) {
        till.kill();
        till.waitForFinished(30000);
    }
    run.killed = till.exitStatus() == QProcess::CrashExit;
    run.exitCode = till.exitCode();
    run.output = QString::fromUtf8(till.readAllStandardOutput());
    return run;
}

int TillRig::closed()
{
    return rows("SELECT COUNT(*) FROM document WHERE status = 'ok'").value(0).toInt();
}

QStringList TillRig::rows(const QString &sql)
{
    // The test's own connection: no client process per question. A
    // connection the killed server dropped answers again on a retry.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlQuery query(Baza::instance()->database());
        if (query.exec(sql)) {
            QStringList result;
            while (query.next()) {
                QStringList columns;
                for (int i = 0; i < query.record().count(); ++i)
                    columns << query.value(i).toString();
                result << columns.join('|');
            }
            return result;
        }
        QThread::msleep(200);
    }
    return {QStringLiteral("query failed: ") + sql};
}

QByteArray TillRig::readLine(const QByteArray &raw)
{
    const QByteArray line = raw.trimmed();
    if (line.startsWith("done "))
        m_reported << line.mid(5).toInt();
    return line;
}

QString TillRig::journalEnd() const
{
    QFile file(m_folder + "/journal.txt");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QString::fromUtf8(file.readAll().right(600));
}

QStringList TillRig::faults()
{
    QStringList faults;
    if (rows("SELECT COUNT(*) FROM fiscal_pending") != QStringList{"0"})
        faults << "sales left under way: " + rows("SELECT document_id FROM fiscal_pending").join(',');

    // Closed sales, by number: every one fiscalized or marked as not.
    QMap<int, QString> signatureOf;
    QList<int> numbers;
    for (const QString &row : rows("SELECT d.id, d.number, COALESCE(f.signature, ''), COALESCE(f.error, '') "
                                       "FROM document d LEFT JOIN fiscal f ON f.id = d.id "
                                       "WHERE d.status = 'ok' ORDER BY d.number")) {
        const QStringList f = row.split('|');
        numbers << f.value(1).toInt();
        signatureOf.insert(f.value(0).toInt(), f.value(2));
        if (f.value(2).isEmpty() == !f.value(3).startsWith("NIJE FISKALIZOVAN"))
            faults << "closed sale neither fiscalized nor marked: " + row;
    }
    for (int i = 0; i < numbers.size(); ++i) {
        if (numbers.at(i) != i + 1) {
            faults << QString("numbers repeat or leave a gap at %1: %2").arg(i + 1).arg(numbers.at(i));
            break;
        }
    }
    if (rows("SELECT COUNT(*) FROM document WHERE status <> 'ok' AND number IS NOT NULL") != QStringList{"0"})
        faults << "numbered sales not closed";
    if (rows("SELECT COUNT(*) FROM document d WHERE d.status = 'ok' AND ((SELECT COUNT(*) FROM document_item i "
                 "WHERE i.document_id = d.id) <> 2 OR (SELECT COUNT(*) FROM payment p WHERE p.document_id = d.id) <> 1)")
        != QStringList{"0"})
        faults << "half-stored sales among the closed ones";

    // Every receipt issued belongs to exactly one closed sale.
    QSet<int> issued;
    QStringList unread;
    const int before = faults.size();
    for (const TestFiscalizer::Issued &receipt : TestFiscalizer::readJournal(m_folder + "/journal.txt", &unread)) {
        if (issued.contains(receipt.documentId))
            faults << QString("second receipt for sale %1").arg(receipt.documentId);
        issued << receipt.documentId;
        if (signatureOf.value(receipt.documentId) != receipt.signature)
            faults << QString("receipt %1 of sale %2 not in a closed sale").arg(receipt.signature).arg(receipt.documentId);
    }
    for (auto it = signatureOf.constBegin(); it != signatureOf.constEnd(); ++it) {
        if (!it.value().isEmpty() && !issued.contains(it.key()))
            // Named with its rows, to tell where it came from.
            faults << QString("sale %1 carries a receipt nobody issued: %2 (code, fiscal row: %3)")
                          .arg(it.key())
                          .arg(it.value())
                          .arg(rows(QString("SELECT d.code, f.id, f.document_id FROM document d LEFT JOIN fiscal f "
                                            "ON f.document_id = d.id WHERE d.id = %1")
                                        .arg(it.key()))
                                   .join(';'));
    }
    // Lines cut by kills are read as never issued; one that held a receipt
    // after all shows here, with the journal's end.
    if (faults.size() > before)
        faults << QString("journal lines not read as receipts (%1):\n%2\njournal ends: %3")
                      .arg(unread.size())
                      .arg(unread.isEmpty() ? QStringLiteral("none") : unread.join('\n'))
                      .arg(journalEnd());

    // Stock and the period's total follow the closed sales.
    const QStringList stock = rows(
        "SELECT ROUND(s.quantity + COALESCE((SELECT SUM(i.quantity) FROM document_item i JOIN document d "
        "ON d.id = i.document_id WHERE d.status = 'ok' AND i.item_stock_id = 1), 0)) FROM item_stock s WHERE s.id = 1");
    if (stock.value(0).toDouble() != CrashRig::initialStock)
        faults << "stock does not follow the closed sales: " + stock.join(',');
    const QStringList period = rows(
        "SELECT ROUND(100 * (c.total - COALESCE((SELECT SUM(p.price) FROM payment p JOIN document d ON "
        "d.id = p.document_id WHERE d.status = 'ok' AND p.payment_type_id = 1), 0))) FROM fiscal_closure c "
        "WHERE c.id = 1");
    if (period.value(0).toDouble() != 0)
        faults << "the period's total does not follow the closed sales: " + period.join(',');

    for (int id : qAsConst(m_reported)) {
        if (!signatureOf.contains(id))
            faults << QString("sale %1 reported complete is not closed").arg(id);
    }
    return faults;
}
