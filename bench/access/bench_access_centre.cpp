// The access centre deciding taps of 50 checkpoint terminals at once: a site
// of 10 000 persons, 100 000 cards and 50 checkpoints (each a checkpoint
// terminal server on one web-socket server), and a past of 10 000 and then
// 1 000 000 access events (half as many closed presence documents) plus
// 2 000 persons inside. Python terminals (5 processes of 10 web sockets)
// tap random cards:
//   saturated  every terminal taps again as soon as it has its answers:
//              decisions per second and the time per decision under load;
//   paced      every terminal waits 200 ms on average between taps.
// Time stamps are taken in the centre process, from the tap message coming
// out of its web socket to the grant or deny written back; the terminals'
// round trip is printed beside it, and so is the centre thread's processor
// time for the same stretch (the rest is waiting: for the disk, the server,
// or a processor shared with the terminals). Each tap carries an id: every tap must
// be answered exactly once, by an event stored with the same decision.
// The floor is the bare SQL of one decision on the same database and
// connection: the last granted event of the subject read, one event
// inserted (one commit); back to back beside the saturated phase, and with
// the paced phase's idle gaps between decisions beside that one (waking an
// idle server and an idle processor is part of every paced tap).
// Targets: p99 <= 10 ms, p50 <= 2 ms, nothing lost or answered twice, and
// the times flat from 10 000 to 1 000 000 past events.
//
//   bench_access_centre [saturated taps per terminal] [paced taps per terminal]
//   defaults 200 and 40; SQLite (a file under TMPDIR, the program's own
//   pragmas) always, MariaDB when PELKARI_TEST_MYSQL_PORT is set (the server
//   of PELKARI_TEST_MYSQL_HOST/PORT/USER/PASSWORD, database
//   pelkari_access_bench, dropped and made again).
//   ACCESS_BENCH_HISTORY="10000 1000000" chooses the past sizes,
//   ACCESS_BENCH_ENGINES="sqlite mysql" the engines.
#include "AccessBenchData.h"

#include "AccessCenter.h"
#include "Baza.h"
#include "CheckpointServer.h"
#include "Object.h"
#include "Record.h"
#include "StoredTime.h"
#include "WebSocket.h"
#include "WebSocketServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QSocketNotifier>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

extern char **environ;

namespace {

const char *const mysqlDatabase = "pelkari_access_bench";
constexpr int clientProcesses = 5;
constexpr int pacedGapMs = 200;

QElapsedTimer g_clock;
int g_commits = 0;

// The centre thread's own processor time: beside the wall time it shows
// what is computing and what is waiting (for the disk, the server, or a
// processor shared with the terminals and other work on the machine).
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int countCommit(void *)
{
    ++g_commits;
    return 0;
}

void hookCommits()
{
    const QVariant handle = Baza::instance()->database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite3_commit_hook(*static_cast<sqlite3 *const *>(handle.data()), countCommit, nullptr);
}

double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

QString scalar(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("ERROR ") + query.lastError().text();
    return query.value(0).toString();
}

// ------------------------------------------------------------ database

bool openDatabase(bool mysql, const QString &folder, QString *error)
{
    if (!mysql) {
        Baza::dbType = QStringLiteral("QSQLITE");
        Baza::dbName = folder + QStringLiteral("/access.db");
        if (!Baza::instance()->database().isOpen()) {
            *error = QStringLiteral("SQLite file not opened");
            return false;
        }
        return true;
    }
    Baza::dbType = QStringLiteral("QMYSQL");
    Baza::dbHost = qEnvironmentVariable("PELKARI_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    Baza::dbPort = qEnvironmentVariable("PELKARI_TEST_MYSQL_PORT", QStringLiteral("3306"));
    Baza::dbUsername = qEnvironmentVariable("PELKARI_TEST_MYSQL_USER", QStringLiteral("root"));
    Baza::dbPassword = qEnvironmentVariable("PELKARI_TEST_MYSQL_PASSWORD");
    {
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("admin"));
        server.setHostName(Baza::dbHost);
        server.setPort(Baza::dbPort.toInt());
        server.setUserName(Baza::dbUsername);
        server.setPassword(Baza::dbPassword);
        if (!server.open()) {
            *error = server.lastError().text();
            return false;
        }
        QSqlQuery query(server);
        query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(mysqlDatabase)));
        if (!query.exec(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(mysqlDatabase)))) {
            *error = query.lastError().text();
            return false;
        }
        server.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    Baza::dbName = QString::fromLatin1(mysqlDatabase);
    if (!Baza::instance()->database().isOpen()
        || !Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql"))) {
        *error = QStringLiteral("schema not loaded: ") + Baza::instance()->lastError();
        return false;
    }
    return true;
}

// ------------------------------------------------------------ floor

struct Floor
{
    double p50 = 0, p99 = 0, rate = 0;
};

// One decision's SQL alone: the subject's last granted event read (the
// centre's own query text), one refused event inserted; random subjects.
Floor floorRun(int samples, int gapMs = 0)
{
    QSqlDatabase db = Baza::instance()->database();
    const QString before = scalar(QStringLiteral("SELECT MAX(id) FROM access"));
    QSqlQuery read(db);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO access (subject_id, checkpoint_id, enter_area_id, access_time, granted, "
                                  "card_type, card_code, card_id) VALUES (?, ?, ?, ?, 0, 'mifare', ?, ?)"));
    QRandomGenerator random(7);
    std::vector<double> times;
    QElapsedTimer all;
    all.start();
    qint64 slept = 0;
    for (int i = 0; i < samples; ++i) {
        const int subject = random.bounded(1, AccessBenchData::persons + 1);
        if (gapMs > 0) {
            // As idle as the centre between paced taps: the same mean gap
            // per tap as 50 terminals make together.
            const double gap = -std::log(1.0 - random.generateDouble()) * gapMs * 1000.0;
            QElapsedTimer pause;
            pause.start();
            QThread::usleep(static_cast<unsigned long>(gap));
            slept += pause.elapsed();
        }
        QElapsedTimer timer;
        timer.start();
        read.exec(QStringLiteral(" SELECT * from access where id = (SELECT max(id) FROM access where granted = true "
                                 "and subject_id = ") + QString::number(subject) + QLatin1Char(')'));
        int seen = 0;
        while (read.next())
            seen += read.value(0).toInt() > 0 ? 1 : 0;
        read.finish();
        insert.addBindValue(subject);
        insert.addBindValue(AccessBenchData::firstCheckpoint);
        insert.addBindValue(AccessBenchData::firstArea);
        insert.addBindValue(StoredTime::bound(db, QDateTime::currentDateTime()));
        insert.addBindValue(AccessBenchData::cardCode(subject));
        insert.addBindValue(subject);
        if (!insert.exec()) {
            std::fprintf(stderr, "floor insert: %s\n", qPrintable(insert.lastError().text()));
            break;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(seen)
    }
    Floor f;
    f.p50 = percentile(times, 0.5);
    f.p99 = percentile(times, 0.99);
    f.rate = times.size() * 1000.0 / qMax<qint64>(1, all.elapsed() - slept);
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM access WHERE id > ") + before);
    return f;
}

// ------------------------------------------------------------ the site

// What the centre saw of one tap: from the message out of the socket to the
// grant or deny and to the event written back.
struct CentreTap
{
    qint64 received = 0;
    qint64 answered = -1;
    qint64 cpuReceived = 0;
    qint64 cpuAnswered = 0;
    int grants = 0;
    int events = 0;
    QByteArray message;
};

class Site
{
public:
    Site()
    {
        m_center = new AccessCenter;
        m_server = new WebSocketServer;
        for (int k = 0; k < AccessBenchData::checkpoints; ++k) {
            const QString path = QStringLiteral("/cp%1").arg(k + 1);
            auto *port = new WebSocket;
            port->setObjectName(path.mid(1));
            Object::registerObject(path, port);
            m_server->wait(path);
            m_paths << path;
            // Before the checkpoint's own connection: this slot runs first.
            QObject::connect(port, &Port::received, port, [this, k](const QByteArray &data) { heard(k, data); });
            QObject::connect(port, &Port::sent, port, [this, k](const QByteArray &data) { told(k, data); });
            auto *checkpoint = new CheckpointServer;
            checkpoint->setCheckpointId(AccessBenchData::firstCheckpoint + k);
            if (AccessBenchData::isEntry(k))
                checkpoint->setEnterAreaId(AccessBenchData::areaOf(k));
            else
                checkpoint->setLeaveAreaId(AccessBenchData::areaOf(k));
            checkpoint->setPort(path);
            m_ports << port;
            m_checkpoints << checkpoint;
            m_current << -1;
        }
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    ~Site()
    {
        delete m_server;
        qDeleteAll(m_checkpoints);
        qDeleteAll(m_ports);
        delete m_center;
    }

    int port() const { return m_server->serverPort(); }
    QStringList paths() const { return m_paths; }
    std::vector<CentreTap> &taps() { return m_taps; }
    void clear()
    {
        m_taps.clear();
        for (int &c : m_current)
            c = -1;
    }

private:
    void heard(int k, const QByteArray &data)
    {
        const qint64 now = g_clock.nsecsElapsed();
        if (!data.contains("\"code\""))
            return;
        CentreTap tap;
        tap.received = now;
        tap.cpuReceived = threadCpuNs();
        tap.message = data;
        m_taps.push_back(tap);
        m_current[k] = int(m_taps.size()) - 1;
    }

    void told(int k, const QByteArray &data)
    {
        const qint64 now = g_clock.nsecsElapsed();
        if (m_current.at(k) < 0)
            return;
        CentreTap &tap = m_taps[size_t(m_current.at(k))];
        if (data.contains("\"access\"")) {
            ++tap.events;
        } else if (data.contains("\"granted\"")) {
            if (tap.grants++ == 0) {
                tap.answered = now;
                tap.cpuAnswered = threadCpuNs();
            }
        }
    }

    AccessCenter *m_center = nullptr;
    WebSocketServer *m_server = nullptr;
    QList<WebSocket *> m_ports;
    QList<CheckpointServer *> m_checkpoints;
    QStringList m_paths;
    QList<int> m_current;
    std::vector<CentreTap> m_taps;
};

// ------------------------------------------------------------ one phase

struct ClientTap
{
    bool granted = false;
    int eventGranted = 0;
    int eventId = 0;
    bool codeOk = false;
    double rtt = 0;
};

struct Phase
{
    QString name;
    int expected = 0;
    double rate = 0;
    double p50 = 0, p99 = 0, max = 0;
    double rtt50 = 0, rtt99 = 0;
    double cpu50 = 0, cpu99 = 0;
    int granted = 0, denied = 0, lost = 0, twice = 0, mismatched = 0, errors = 0;
    double commitsPerTap = 0;
};

// One terminal process. It is started by posix_spawn, which does not copy
// this process's page tables: after a fork every page of the loaded centre
// would stay copy-on-write until the child replaced itself, and the
// centre's first write to each page afterwards (a reference count taken on
// a card's code) would cost a page fault inside the measured taps, which a
// centre that starts no processes never pays.
class Terminal
{
public:
    std::function<void(const QByteArray &)> output;
    std::function<void()> finished;

    ~Terminal()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        closeFds();
    }

    bool start(const QString &program, const QStringList &arguments)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return false;
        if (pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        QList<QByteArray> words{program.toLocal8Bit()};
        for (const QString &argument : arguments)
            words << argument.toLocal8Bit();
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        if (failed != 0) {
            m_pid = -1;
            closeFds();
            return false;
        }
        fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
        m_notifier.reset(new QSocketNotifier(m_out, QSocketNotifier::Read));
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readable(); });
        return true;
    }

    void write(const QByteArray &data)
    {
        if (m_in >= 0 && ::write(m_in, data.constData(), size_t(data.size())) != data.size())
            std::fprintf(stderr, "terminal: write failed\n");
    }

    bool running() const { return m_pid > 0; }

private:
    void readable()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(m_out, buffer, sizeof buffer);
            if (got > 0) {
                if (output)
                    output(QByteArray(buffer, int(got)));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            // End of its output: the process is done.
            m_notifier.reset();
            closeFds();
            if (m_pid > 0)
                ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            if (finished)
                finished();
            return;
        }
    }

    void closeFds()
    {
        m_notifier.reset();
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
        m_in = m_out = -1;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Runs the terminals; the centre answers from this thread's event loop
// meanwhile.
bool runTerminals(Site &site, int taps, int gapMs, int seedBase, QStringList *lines, qint64 *goAt)
{
    const QStringList paths = site.paths();
    const int perProcess = (paths.size() + clientProcesses - 1) / clientProcesses;
    std::vector<std::unique_ptr<Terminal>> terminals;
    QEventLoop loop;
    int ready = 0, finished = 0;
    for (int p = 0; p < clientProcesses; ++p) {
        terminals.emplace_back(new Terminal);
        Terminal *terminal = terminals.back().get();
        QStringList arguments{QStringLiteral(PELKARI_SOURCE_DIR "/bench/access/terminals.py"),
                              QString::number(site.port()),
                              QString::number(taps),
                              QString::number(gapMs),
                              QString::number(seedBase + p + 1),
                              QString::number(AccessBenchData::cards)};
        arguments += paths.mid(p * perProcess, perProcess);
        auto pending = std::make_shared<QByteArray>();
        terminal->output = [&, pending](const QByteArray &data) {
            *pending += data;
            int cut;
            while ((cut = pending->indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending->left(cut));
                pending->remove(0, cut + 1);
                if (line == QLatin1String("ready")) {
                    if (++ready == clientProcesses) {
                        *goAt = g_clock.nsecsElapsed();
                        for (const auto &each : terminals)
                            each->write("go\n");
                    }
                } else if (line != QLatin1String("done")) {
                    lines->append(line);
                }
            }
        };
        terminal->finished = [&] {
            if (++finished == clientProcesses)
                loop.quit();
        };
        if (!terminal->start(qEnvironmentVariable("ACCESS_BENCH_PYTHON", QStringLiteral("/usr/bin/python3")), arguments)) {
            std::fprintf(stderr, "terminal not started\n");
            return false;
        }
    }
    QTimer::singleShot(900000, &loop, &QEventLoop::quit);
    loop.exec();
    return finished == clientProcesses;
}

Phase runPhase(Site &site, const QString &name, int taps, int gapMs, int seedBase)
{
    Phase phase;
    phase.name = name;
    phase.expected = taps * AccessBenchData::checkpoints;
    site.clear();
    const int before = scalar(QStringLiteral("SELECT MAX(id) FROM access")).toInt();
    g_commits = 0;
    qint64 start = g_clock.nsecsElapsed();
    QStringList lines;
    if (!runTerminals(site, taps, gapMs, seedBase, &lines, &start))
        ++phase.errors;

    // The terminals' side, by tap id.
    QHash<QString, ClientTap> client;
    std::vector<double> rtts;
    for (const QString &line : qAsConst(lines)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.value(0) == QLatin1String("tap") && f.size() == 9) {
            if (client.contains(f.at(1))) {
                ++phase.twice;
                continue;
            }
            ClientTap t;
            t.granted = f.at(3) == QLatin1String("1");
            t.eventGranted = f.at(4).toInt();
            t.eventId = f.at(5).toInt();
            t.codeOk = f.at(6) == QLatin1String("1");
            t.rtt = f.at(7).toDouble() / 1000.0;
            client.insert(f.at(1), t);
            rtts.push_back(t.rtt);
        } else if (f.value(0) == QLatin1String("lost")) {
            ++phase.lost;
        } else if (f.value(0) == QLatin1String("extra")) {
            ++phase.twice;
        } else {
            ++phase.errors;
            std::printf("  terminal: %s\n", qPrintable(line));
        }
    }

    // The centre's side, by tap id.
    std::vector<double> times;
    std::vector<double> cpu;
    QSet<QString> seen;
    qint64 last = start;
    for (const CentreTap &tap : site.taps()) {
        const QString id = QJsonDocument::fromJson(tap.message).object().value(QStringLiteral("tap")).toString();
        if (seen.contains(id) || tap.grants > 1 || tap.events > 1)
            ++phase.twice;
        seen.insert(id);
        if (tap.grants == 0 || tap.events == 0 || !client.contains(id))
            continue;
        times.push_back((tap.answered - tap.received) / 1e6);
        cpu.push_back((tap.cpuAnswered - tap.cpuReceived) / 1e6);
        last = qMax(last, tap.answered);
    }
    phase.lost = qMax(phase.lost, phase.expected - int(times.size()));

    // What is stored: one event per tap, with the decision the terminal got.
    QHash<int, int> stored;
    QSqlQuery query(Baza::instance()->database());
    if (query.exec(QStringLiteral("SELECT id, granted FROM access WHERE id > %1").arg(before)))
        while (query.next())
            stored.insert(query.value(0).toInt(), query.value(1).toInt());
    QSet<int> events;
    for (auto it = client.constBegin(); it != client.constEnd(); ++it) {
        const ClientTap &t = it.value();
        const bool same = t.codeOk && stored.contains(t.eventId) && stored.value(t.eventId) == int(t.granted)
                          && t.eventGranted == int(t.granted) && !events.contains(t.eventId);
        events.insert(t.eventId);
        if (!same)
            ++phase.mismatched;
        if (t.granted)
            ++phase.granted;
        else
            ++phase.denied;
    }
    if (stored.size() != client.size())
        phase.mismatched += qAbs(stored.size() - client.size());

    phase.p50 = percentile(times, 0.5);
    phase.p99 = percentile(times, 0.99);
    phase.max = percentile(times, 1.0);
    phase.cpu50 = percentile(cpu, 0.5);
    phase.cpu99 = percentile(cpu, 0.99);
    phase.rtt50 = percentile(rtts, 0.5);
    phase.rtt99 = percentile(rtts, 0.99);
    phase.rate = times.size() * 1e9 / qMax<qint64>(1, last - start);
    phase.commitsPerTap = double(g_commits) / qMax<size_t>(1, times.size());
    return phase;
}

const char *mark(bool met)
{
    return met ? "met" : "NOT met";
}

// One engine and one size of the past, in a process of its own (the
// centre and the models are process-wide).
int runConfiguration(bool mysql, int history, int saturatedTaps, int pacedTaps)
{
    const char *engine = mysql ? "MariaDB" : "SQLite";
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/bench_access_centre"));
    QString error;
    if (!openDatabase(mysql, folder.path(), &error)) {
        std::fprintf(stderr, "%s: %s\n", engine, qPrintable(error));
        return 1;
    }
    Record::loadSchema();
    QElapsedTimer seeding;
    seeding.start();
    if (!AccessBenchData::seed(Baza::instance()->database(), history, &error)) {
        std::fprintf(stderr, "%s seed: %s\n", engine, qPrintable(error));
        return 1;
    }
    std::printf("\n== %s, %d past access events, %s presence documents (%s open), seeded in %.1f s\n", engine, history,
                qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM document"))),
                qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM document WHERE status = 'open'"))),
                seeding.elapsed() / 1000.0);
    if (!mysql) {
        std::printf("   SQLite file %s: journal_mode %s, synchronous %s (2 = FULL)\n", qPrintable(folder.path()),
                    qPrintable(scalar(QStringLiteral("PRAGMA journal_mode"))),
                    qPrintable(scalar(QStringLiteral("PRAGMA synchronous"))));
    }
    std::fflush(stdout);
    hookCommits();
    const Floor busyFloor = floorRun(2000);
    const Floor pacedFloor = floorRun(500, pacedGapMs / AccessBenchData::checkpoints);

    QElapsedTimer starting;
    starting.start();
    Site site;
    std::printf("   centre and 50 checkpoints up in %.1f s, web socket on 127.0.0.1:%d\n", starting.elapsed() / 1000.0,
                site.port());
    std::fflush(stdout);

    bool clean = true;
    const QList<QPair<QString, QPair<int, int>>> phases{
        {QStringLiteral("saturated"), {saturatedTaps, 0}},
        {QStringLiteral("paced %1 ms").arg(pacedGapMs), {pacedTaps, pacedGapMs}}};
    int seedBase = 0;
    for (const auto &p : phases) {
        const Phase r = runPhase(site, p.first, p.second.first, p.second.second, seedBase);
        const Floor &floor = p.second.second > 0 ? pacedFloor : busyFloor;
        seedBase += 100;
        const bool exact = r.lost == 0 && r.twice == 0 && r.mismatched == 0 && r.errors == 0;
        clean = clean && exact;
        std::printf("   %s: %d taps by 50 terminals, %d granted, %d refused\n"
                    "     %s %8.1f        floor (bare SQL, one connection) %8.1f/s\n"
                    "     centre p50       %8.2f ms     target <= 2 ms: %-8s floor p50 %.2f ms\n"
                    "     centre p99       %8.2f ms     target <= 10 ms: %-7s floor p99 %.2f ms\n"
                    "     centre max       %8.2f ms\n"
                    "     centre thread processor time per tap p50 %.2f ms, p99 %.2f ms\n"
                    "     terminal round trip p50 %.2f ms, p99 %.2f ms\n"
                    "     %s\n"
                    "     lost %d, answered twice %d, answer differs from stored event %d, terminal errors %d: %s\n",
                    qPrintable(r.name), r.expected, r.granted, r.denied,
                    p.second.second > 0 ? "answered/s (paced)" : "decisions/s      ", r.rate, floor.rate, r.p50, mark(r.p50 <= 2.0),
                    floor.p50, r.p99, mark(r.p99 <= 10.0), floor.p99, r.max, r.cpu50, r.cpu99, r.rtt50, r.rtt99,
                    qPrintable(mysql ? QStringLiteral("(commits not counted on MariaDB)")
                                     : QStringLiteral("commits per tap  %1        floor 1").arg(r.commitsPerTap, 8, 'f', 2)),
                    r.lost, r.twice, r.mismatched, r.errors, exact ? "exact" : "WRONG");
        std::printf("RESULT %s %d %s %.1f %.3f %.3f %.3f %.3f %.3f %.3f %d\n", engine, history,
                    qPrintable(QString(r.name).replace(QLatin1Char(' '), QLatin1Char('_'))), r.rate, r.p50, r.p99,
                    r.rtt50, r.rtt99, floor.p50, floor.p99, exact ? 1 : 0);
        std::fflush(stdout);
    }
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    g_clock.start();
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
    const QStringList args = app.arguments();
    if (args.size() > 5 && args.at(1) == QLatin1String("--run"))
        return runConfiguration(args.at(2) == QLatin1String("mysql"), args.at(3).toInt(), args.at(4).toInt(),
                                args.at(5).toInt());

    const QString saturated = args.value(1, QStringLiteral("200"));
    const QString paced = args.value(2, QStringLiteral("40"));
    QStringList engines{QStringLiteral("sqlite")};
    if (!qEnvironmentVariableIsEmpty("PELKARI_TEST_MYSQL_PORT"))
        engines << QStringLiteral("mysql");
    if (qEnvironmentVariableIsSet("ACCESS_BENCH_ENGINES"))
        engines = qEnvironmentVariable("ACCESS_BENCH_ENGINES").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList sizes = qEnvironmentVariable("ACCESS_BENCH_HISTORY", QStringLiteral("10000 1000000"))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList results;
    bool clean = true;
    for (const QString &engine : engines) {
        for (const QString &size : sizes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(), {QStringLiteral("--run"), engine, size, saturated, paced});
            child.waitForFinished(-1);
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                if (line.startsWith("RESULT "))
                    results << QString::fromUtf8(line.mid(7));
                else if (!line.isEmpty())
                    std::printf("%s\n", line.constData());
            }
            clean = clean && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        }
    }

    // The same phase on both sizes of the past, side by side.
    std::printf("\nGrowth with the past (centre p50 / p99 ms; decisions/s):\n");
    QMap<QString, QStringList> byPhase;
    for (const QString &line : qAsConst(results)) {
        const QStringList f = line.split(QLatin1Char(' '));
        byPhase[f.at(0) + QLatin1Char(' ') + f.at(2)] << QStringLiteral("%1 events: %2 / %3 ms, %4/s (floor %5 / %6 ms)")
                                                             .arg(f.at(1), f.at(4), f.at(5), f.at(3), f.at(8), f.at(9));
    }
    for (auto it = byPhase.constBegin(); it != byPhase.constEnd(); ++it)
        std::printf("  %-22s %s\n", qPrintable(it.key()), qPrintable(it.value().join(QStringLiteral("  |  "))));
    std::printf("%s\n", clean ? "every tap answered once, as stored" : "SOME CHECK FAILED (see above)");
    return clean ? 0 : 1;
}
