// The push of a till that works alone: years of closed sales that never
// reached a server stay pending, and every push starts with them. For each
// number of pending sales (three lines, a cash payment and a fiscal row
// each, as the "pos" till closes them), and for none beside them, each
// case in a process of its own:
//  - push, server unreachable: three pushes on the till's core, each timed
//    (one when it takes over 10 s);
//  - push, the suite's imitated central server taking everything: the time
//    until every sale is marked with the server's id;
//  - stop: the same push asked to stop after a second (as the program's
//    end asks), the time until the pool is done;
//  - the program's start on the till (console, server unreachable): until
//    it has started, until the start's push has failed, and how long
//    SIGTERM then takes to end it; and SIGTERM sent as soon as it started.
// Beside each, the process's peak memory (VmHWM) and what it adds to the
// same case with nothing pending. Goals, printed beside the figures: peak
// memory under 100 MB more than with nothing pending, a push to an
// unreachable server under 1 s. A case that passes the memory guard (4 GB)
// or the time limit (10 minutes) is stopped and shown as such.
//
// The core's own cases drop its log lines (as bench_pos_pull does); the
// program's start writes its log as a till does.
//
// A till whose history is all pushed ("--pushed", 1 000 000 sales by
// default, and 5 pending after them), with the imitated server: the push
// of the few pending, a push with none pending, and the push after one
// more sale (each push finds what is pending in the whole history).
//
//   bench_pos_push [sizes...] [--pushed N]
//   no argument: sizes 10000 100000 and --pushed 1000000; sizes alone or
//   --pushed alone run only what they name.
#include "Baza.h"
#include "PosSync.h"
#include "ProcessStatus.h"
#include "Record.h"
#include "Shift.h"
#include "SqlScript.h"
#include "Sync.h"
#include "User.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

// A case that grows past this is stopped: the machine is shared.
const qint64 memoryGuardKb = 4LL * 1024 * 1024;
const int timeLimitMs = 10 * 60 * 1000;
const char *const unreachable = "http://127.0.0.1:1/sync";
// The sales still pending after a pushed history.
const int historyPending = 5;

// ---------------------------------------------------------------- the till

bool exec(QSqlQuery &query, const QString &text)
{
    if (query.exec(text))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(text), qPrintable(query.lastError().text()));
    return false;
}

// A "pos" till as its installer leaves it (no server, no printer), with
// the README's first item and a shift for its sales to be closed in.
bool installTill(const QString &file)
{
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = file;
    if (!Baza::instance()->database().isOpen())
        return false;
    QFile script(QStringLiteral(":/sql/sql/QSQLITE/pos.sql"));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    const QVariantMap answers{{QStringLiteral("Url za sinhronizaciju"), QString::fromLatin1(unreachable)},
                              {QStringLiteral("Url za nove verzije"), QStringLiteral("http://127.0.0.1:1/update.php")},
                              {QStringLiteral("Serijski port za fiskalni stampac"), QStringLiteral("/dev/pelkari-nema")}};
    for (const SqlScript::Variable &v : SqlScript::variables(QString::fromUtf8(script.readAll())))
        Baza::sqlVariables.insert(v.label, answers.value(v.label, v.defaultValue));
    const bool installed = Baza::instance()->runScenario(QStringLiteral("pos")).clean();
    QSqlQuery query(Baza::instance()->database());
    const bool seeded = installed
        && exec(query, "INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0)")
        && exec(query, "INSERT INTO item (id, type_id, tax_id, code, name, price, measure) "
                       "VALUES (1, 1, 1, '1001', 'Kafa', 1.50, 'kom')")
        && exec(query, "INSERT INTO shift (user_id, active_user_id, start) SELECT 1, 1, '2025-01-01 07:00:00' "
                       "WHERE NOT EXISTS (SELECT 1 FROM shift)");
    Baza::closeAllConnections();
    return seeded;
}

// That many closed sales of "RAČUN" from id `first` on, a few minutes
// apart: pending, or pushed already (each with the server's id).
bool addSales(const QString &file, int count, int first = 1, bool pushed = false)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sales"));
        db.setDatabaseName(file);
        if (!db.open())
            return false;
        db.transaction();
        QSqlQuery shift(db);
        const int shiftId = shift.exec("SELECT MIN(id) FROM shift") && shift.next() ? shift.value(0).toInt() : 0;
        shift.finish();
        QSqlQuery document(db);
        document.prepare("INSERT INTO document (id, type, type_id, number, code, shift_id, user_id, issue_date, "
                         "status, fiscal_id, remote_id, active) VALUES (?, 'invoice', 1, ?, ?, ?, 1, ?, 'ok', ?, ?, 3)");
        QSqlQuery line(db);
        line.prepare("INSERT INTO document_item (document_id, user_id, item_id, quantity, price, discount, tax_id, "
                     "tax_percent, tax_amount, total) VALUES (?, 1, 1, ?, 1.5, 0, 1, 21, ?, ?)");
        QSqlQuery payment(db);
        payment.prepare("INSERT INTO payment (document_id, payment_type_id, type, received, price) VALUES (?, 1, 0, ?, ?)");
        QSqlQuery fiscal(db);
        fiscal.prepare("INSERT INTO fiscal (id, document_id, issue_date, number, amount, fiscal_date) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
        const QDateTime start(QDate(2025, 1, 2), QTime(8, 0));
        done = true;
        for (int id = first; id < first + count && done; ++id) {
            const QString issued = start.addSecs(qint64(id) * 300).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            document.addBindValue(id);
            document.addBindValue(id);
            document.addBindValue(QStringLiteral("R-%1").arg(id));
            document.addBindValue(shiftId);
            document.addBindValue(issued);
            document.addBindValue(id);
            document.addBindValue(pushed ? QVariant(id) : QVariant(QVariant::Int));
            done = document.exec();
            double total = 0;
            for (int quantity = 1; quantity <= 3 && done; ++quantity) {
                const double amount = 1.5 * quantity;
                total += amount;
                line.addBindValue(id);
                line.addBindValue(quantity);
                line.addBindValue(amount * 21 / 121);
                line.addBindValue(amount);
                done = line.exec();
            }
            payment.addBindValue(id);
            payment.addBindValue(total);
            payment.addBindValue(total);
            fiscal.addBindValue(id);
            fiscal.addBindValue(id);
            fiscal.addBindValue(issued);
            fiscal.addBindValue(QString::number(id));
            fiscal.addBindValue(total);
            fiscal.addBindValue(issued);
            done = done && payment.exec() && fiscal.exec();
        }
        done = done && db.commit();
        if (!done)
            std::fprintf(stderr, "sales not stored: %s\n", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sales"));
    return done;
}

int pendingSales(const QString &file)
{
    int pending = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        if (db.open() && query.exec("SELECT COUNT(*) FROM document WHERE status = 'ok' AND remote_id IS NULL")
            && query.next())
            pending = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return pending;
}

// ---------------------------------------------------------------- a case in its own process

// The till's core on the file, as the program makes it, signed in as the
// imitated server's cashier.
int runCase(const QString &which, const QString &file, const QString &url)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = file;
    if (!Baza::instance()->database().isOpen())
        return 1;
    Record::loadSchema();
    Shift::instance()->loadLast();
    User *user = User::current();
    user->setId(5);
    user->setUsername(QStringLiteral("pera"));
    user->setPassword(QStringLiteral("tajna"));
    Sync::instance()->setTimeout(timeLimitMs);
    PosSync core;
    core.setObjectName(QStringLiteral("pos-sync"));
    core.setUrl(url);
    const auto waitForPush = [&core] {
        while (core.jobRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    };
    QElapsedTimer t;
    if (which == QLatin1String("unreachable")) {
        // Three for a median; one that takes minutes says enough alone.
        QStringList times;
        for (int run = 0; run < 3 && (run == 0 || t.elapsed() < 10000); ++run) {
            t.start();
            core.push(false);
            waitForPush();
            times << QString::number(t.elapsed());
        }
        std::printf("ms %s\n", qPrintable(times.join(QLatin1Char(' '))));
    } else if (which == QLatin1String("history")) {
        // The pushes of a till whose history is all pushed: the few sales
        // still pending, then none, then one more sale stored as the till
        // stores one, each push waited for.
        QStringList times;
        for (int run = 0; run < 3; ++run) {
            if (run == 2) {
                QSqlQuery next(Baza::instance()->database());
                const int id = next.exec("SELECT MAX(id) + 1 FROM document") && next.next() ? next.value(0).toInt() : 0;
                next.finish();
                if (id <= 0 || !addSales(file, 1, id))
                    return 1;
            }
            t.start();
            core.push(false);
            waitForPush();
            times << QString::number(t.elapsed());
        }
        std::printf("ms %s\n", qPrintable(times.join(QLatin1Char(' '))));
    } else if (which == QLatin1String("server")) {
        t.start();
        core.push(false);
        waitForPush();
        std::printf("ms %lld\n", t.elapsed());
    } else {
        core.push(false);
        t.start();
        while (t.elapsed() < 1000 && core.jobRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        // What the program's end does (ProgramShutdown).
        t.restart();
        Sync::abandonExchanges();
        QThreadPool::globalInstance()->waitForDone();
        std::printf("ms %lld\n", t.elapsed());
    }
    std::printf("peak %ld\n", ProcessStatus::ownKilobytes("VmHWM:"));
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------- the parent's side

struct Outcome {
    QStringList lines;  // what the child printed
    long peakKb = -1;
    QString stopped;    // why it was stopped, empty when it ended
};

// Keeps an eye on a started process: stops it past the memory guard or
// the time limit, notes its peak memory while it runs, and calls `seen`
// with each line it prints (true from `seen` ends the watch).
template<typename Seen>
void watch(QProcess &process, Outcome *outcome, Seen seen, int limitMs = timeLimitMs)
{
    QElapsedTimer t;
    t.start();
    const QString pid = QString::number(process.processId());
    QByteArray pending;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        pending += process.readAll();
        int end;
        bool done = false;
        while (!done && (end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            done = seen(line);
        }
        const long peak = ProcessStatus::kilobytes(pid, "VmHWM:");
        if (peak > 0)
            outcome->peakKb = peak;
        if (done)
            return;
        if (ProcessStatus::kilobytes(pid, "VmRSS:") > memoryGuardKb)
            outcome->stopped = QStringLiteral("stopped past %1 GB after %2 s")
                                   .arg(memoryGuardKb / 1024 / 1024)
                                   .arg(t.elapsed() / 1000);
        else if (t.elapsed() > limitMs)
            outcome->stopped = QStringLiteral("stopped after %1 s").arg(limitMs / 1000);
        if (!outcome->stopped.isEmpty()) {
            process.kill();
            process.waitForFinished(30000);
            return;
        }
    }
    pending += process.readAll();
    for (const QByteArray &line : pending.split('\n'))
        seen(QString::fromUtf8(line));
}

Outcome childCase(const QString &which, const QString &file, const QString &url)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), which, file, url});
    child.waitForStarted();
    Outcome outcome;
    watch(child, &outcome, [&outcome](const QString &line) {
        if (!line.isEmpty())
            outcome.lines << line;
        return false;
    });
    child.waitForFinished(30000);
    return outcome;
}

QString value(const Outcome &o, const QString &key)
{
    for (const QString &line : o.lines) {
        if (line.startsWith(key + QLatin1Char(' ')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

// The imitated central server, started afresh for each case that uses it.
class ImitatedServer
{
public:
    ImitatedServer()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(PELKARI_SOURCE_DIR "/tests/pos/central_server.py"), QStringLiteral("--fixtures"),
                         QStringLiteral(PELKARI_SOURCE_DIR "/tests/pos/fixtures/central.json"), QStringLiteral("--quiet")});
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~ImitatedServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/sync").arg(m_port); }
    bool isRunning() const { return m_port > 0; }

private:
    QProcess m_process;
    int m_port = 0;
};

// The program's start on the till, in a working folder of its own.
struct Start {
    qint64 startedMs = -1;
    qint64 pushFailedMs = -1;
    qint64 termMs = -1;
    Outcome outcome;
};

Start programStart(const QString &file, const QString &folder, bool termAtStart)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(folder);
    QElapsedTimer t;
    t.start();
    program.start(QStringLiteral(PELKARI_BUILD_DIR "/pelkari"),
                  {QStringLiteral("--no-gui"), QStringLiteral("--multiple"), QStringLiteral("--db-type"),
                   QStringLiteral("qsqlite"), QStringLiteral("--db-name"), file});
    program.waitForStarted();
    Start start;
    watch(program, &start.outcome, [&](const QString &line) {
        if (start.startedMs < 0 && line.contains(QLatin1String("Server za nove verzije")))
            start.startedMs = t.elapsed();
        if (start.pushFailedMs < 0 && line.contains(QLatin1String("\"Sync\" \"NetworkError")))
            start.pushFailedMs = t.elapsed();
        return start.startedMs >= 0 && (termAtStart || start.pushFailedMs >= 0);
    });
    if (program.state() == QProcess::NotRunning)
        return start;
    t.restart();
    ::kill(pid_t(program.processId()), SIGTERM);
    Outcome ending;
    watch(program, &ending, [](const QString &) { return false; });
    start.termMs = ending.stopped.isEmpty() ? t.elapsed() : -1;
    // What the program held while it was ending counts too.
    start.outcome.peakKb = qMax(start.outcome.peakKb, ending.peakKb);
    if (!ending.stopped.isEmpty())
        start.outcome.stopped = QStringLiteral("SIGTERM: ") + ending.stopped;
    return start;
}

QString megabytes(long kb)
{
    return kb < 0 ? QStringLiteral("-") : QString::number(double(kb) / 1024, 'f', 1) + QStringLiteral(" MB");
}

QString added(long kb, long noneKb)
{
    if (kb < 0 || noneKb < 0)
        return QStringLiteral("-");
    const double mb = double(kb - noneKb) / 1024;
    return QStringLiteral("%1%2 MB (%3)")
        .arg(mb >= 0 ? QStringLiteral("+") : QString())
        .arg(mb, 0, 'f', 1)
        .arg(mb < 100 ? QStringLiteral("goal met") : QStringLiteral("GOAL MISSED"));
}

QString ms(qint64 value)
{
    return value < 0 ? QStringLiteral("-") : QString::number(value) + QStringLiteral(" ms");
}

struct Figures {
    Outcome unreachable;
    Outcome server;
    int leftUnsent = -1;
    Outcome stop;
    Start start;
    Start termAtStart;
};

Figures measure(const QString &base, const QString &dir, int count)
{
    Figures f;
    const QString sales = dir + QStringLiteral("/sales-%1.sqlite").arg(count);
    QFile::copy(base, sales);
    if (count > 0 && !addSales(sales, count))
        return f;
    const auto copy = [&](const QString &name) {
        const QString path = dir + QStringLiteral("/%1-%2.sqlite").arg(name).arg(count);
        QFile::remove(path);
        QFile::copy(sales, path);
        return path;
    };
    f.unreachable = childCase(QStringLiteral("unreachable"), copy(QStringLiteral("unreachable")),
                              QString::fromLatin1(unreachable));
    {
        ImitatedServer server;
        const QString file = copy(QStringLiteral("server"));
        f.server = childCase(QStringLiteral("server"), file, server.url());
        f.leftUnsent = pendingSales(file);
    }
    {
        ImitatedServer server;
        f.stop = childCase(QStringLiteral("stop"), copy(QStringLiteral("stop")), server.url());
    }
    for (bool term : {false, true}) {
        const QString folder = dir + QStringLiteral("/program-%1-%2").arg(count).arg(term);
        QDir().mkpath(folder);
        (term ? f.termAtStart : f.start) = programStart(copy(QStringLiteral("program-%1").arg(term)), folder, term);
    }
    return f;
}

// A till with `pushed` sales the server already holds and `few` after them
// still pending: the history case on a copy, with the imitated server.
struct History {
    Outcome pushes;
    int leftUnsent = -1;
};

History measureHistory(const QString &base, const QString &dir, int pushed, int few)
{
    History h;
    const QString file = dir + QStringLiteral("/history-%1.sqlite").arg(pushed);
    QFile::copy(base, file);
    if (!addSales(file, pushed, 1, true) || !addSales(file, few, pushed + 1))
        return h;
    ImitatedServer server;
    h.pushes = childCase(QStringLiteral("history"), file, server.url());
    h.leftUnsent = pendingSales(file);
    return h;
}

QString medianOf(const QString &times)
{
    QList<qint64> values;
    for (const QString &v : times.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        values << v.toLongLong();
    if (values.isEmpty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QString::number(values.at(values.size() / 2));
}

void report(int count, const Figures &f, const Figures &none)
{
    const QString unreachableMs = medianOf(value(f.unreachable, QStringLiteral("ms")));
    std::printf("\n%d pending sales\n", count);
    std::printf("  push, server unreachable: %s ms (runs: %s; goal under 1000 ms: %s), peak %s, %s%s\n",
                qPrintable(unreachableMs), qPrintable(value(f.unreachable, QStringLiteral("ms"))),
                unreachableMs != QLatin1String("-") && unreachableMs.toLongLong() < 1000 ? "met" : "MISSED",
                qPrintable(megabytes(f.unreachable.peakKb)),
                qPrintable(added(f.unreachable.peakKb, none.unreachable.peakKb)),
                qPrintable(f.unreachable.stopped.isEmpty() ? QString() : QStringLiteral(", ") + f.unreachable.stopped));
    std::printf("  push, imitated server: %s ms, unsent after it %d of %d, peak %s, %s%s\n",
                qPrintable(value(f.server, QStringLiteral("ms"))), f.leftUnsent, count,
                qPrintable(megabytes(f.server.peakKb)), qPrintable(added(f.server.peakKb, none.server.peakKb)),
                qPrintable(f.server.stopped.isEmpty() ? QString() : QStringLiteral(", ") + f.server.stopped));
    std::printf("  push, imitated server, stopped after 1 s as the program ends: the pool done %s ms later%s\n",
                qPrintable(value(f.stop, QStringLiteral("ms"))),
                qPrintable(f.stop.stopped.isEmpty() ? QString() : QStringLiteral(", ") + f.stop.stopped));
    std::printf("  program start (server unreachable): started %s, start's push failed %s, peak %s, %s; "
                "SIGTERM then %s%s\n",
                qPrintable(ms(f.start.startedMs)), qPrintable(ms(f.start.pushFailedMs)),
                qPrintable(megabytes(f.start.outcome.peakKb)),
                qPrintable(added(f.start.outcome.peakKb, none.start.outcome.peakKb)), qPrintable(ms(f.start.termMs)),
                qPrintable(f.start.outcome.stopped.isEmpty() ? QString() : QStringLiteral(", ") + f.start.outcome.stopped));
    std::printf("  program start, SIGTERM once started: started %s, ended %s after SIGTERM, peak %s%s\n",
                qPrintable(ms(f.termAtStart.startedMs)), qPrintable(ms(f.termAtStart.termMs)),
                qPrintable(megabytes(f.termAtStart.outcome.peakKb)),
                qPrintable(f.termAtStart.outcome.stopped.isEmpty() ? QString()
                                                                   : QStringLiteral(", ") + f.termAtStart.outcome.stopped));
    std::fflush(stdout);
}

void reportHistory(int pushed, int few, const History &h)
{
    const QStringList times = value(h.pushes, QStringLiteral("ms")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto time = [&times](int i) { return i < times.size() ? times.at(i) + QStringLiteral(" ms") : QStringLiteral("-"); };
    std::printf("\n%d sales pushed already, %d pending after them (imitated server)\n", pushed, few);
    std::printf("  push of the %d pending: %s; push with none pending: %s; a sale's push: %s; unsent after them %d; "
                "peak %s%s\n",
                few, qPrintable(time(0)), qPrintable(time(1)), qPrintable(time(2)), h.leftUnsent,
                qPrintable(megabytes(h.pushes.peakKb)),
                qPrintable(h.pushes.stopped.isEmpty() ? QString() : QStringLiteral(", ") + h.pushes.stopped));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 4 && qstrcmp(argv[1], "--case") == 0)
        return runCase(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    // No argument: the default sizes and the pushed history; sizes alone or
    // --pushed alone run only what they name.
    QList<int> sizes;
    int pushed = argc == 1 ? 1000000 : 0;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--pushed") == 0 && i + 1 < argc)
            pushed = QByteArray(argv[++i]).toInt();
        else
            sizes << QByteArray(argv[i]).toInt();
    }
    if (argc == 1)
        sizes = {10000, 100000};

    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.sqlite"));
    if (!installTill(base)) {
        std::fprintf(stderr, "the till could not be installed\n");
        return 1;
    }
    if (!ImitatedServer().isRunning()) {
        std::fprintf(stderr, "the imitated central server did not start\n");
        return 1;
    }
    std::printf("push of pending sales (3 lines, a payment, a fiscal row each); goals: peak memory under 100 MB "
                "more than with none pending, a push to an unreachable server under 1000 ms\n");
    bool met = true;
    if (pushed > 0)
        reportHistory(pushed, historyPending, measureHistory(base, dir.path(), pushed, historyPending));
    if (sizes.isEmpty())
        return met ? 0 : 2;
    const Figures none = measure(base, dir.path(), 0);
    report(0, none, none);
    for (int count : qAsConst(sizes)) {
        const Figures f = measure(base, dir.path(), count);
        report(count, f, none);
        const long unreachableMs = medianOf(value(f.unreachable, QStringLiteral("ms"))).toLong();
        met = met && f.leftUnsent == 0 && unreachableMs < 1000
              && f.unreachable.peakKb - none.unreachable.peakKb < 100 * 1024
              && f.server.peakKb - none.server.peakKb < 100 * 1024
              && f.start.outcome.peakKb - none.start.outcome.peakKb < 100 * 1024;
    }
    return met ? 0 : 2;
}
