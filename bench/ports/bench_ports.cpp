// Throughput of the stream parsers: 1 MB of device traffic fed to the
// tilde, bisync, newline and multiplexer parsers in 1-, 7- and 4096-byte
// chunks, through their read slots, with the frames they deliver counted.
// Prints MB/s and heap allocations per KB of input. Two reference lines:
// a bare port nobody listens to, and a bare port handing every chunk on to
// one device, the least any layer that passes each chunk upward can cost.
//
// Usage: bench_ports [parser [chunk [passes]]], parser one of floor, tilde,
// bisync, newline, mux.

#include "Bisync.h"
#include "NewLineProtocol.h"
#include "Object.h"
#include "PortMUX.h"
#include "TildeProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <functional>

// Every heap allocation of the process (Qt's included) goes through here,
// so the figures show what the parsers allocate.
static std::atomic<quint64> g_allocations{0};
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void *realloc(void *p, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
extern "C" void *calloc(size_t n, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

namespace {

const int TrafficSize = 1 << 20;
// Delivering a frame may take an allocation (its bytes); the shortest
// frames of the traffic are a little over this long.
const int MaxBytesPerAllocation = 16;

// A device above a layer: counts what it is given.
class Sink : public QObject
{
    Q_OBJECT
public:
    qint64 frames = 0;
    qint64 bytes = 0;
signals:
    void sent(QByteArray data);
public slots:
    void read(const QByteArray &data)
    {
        ++frames;
        bytes += data.size();
    }
};

QByteArray randomPayload(QRandomGenerator &rng, int minSize, int maxSize, bool binary)
{
    const int size = rng.bounded(minSize, maxSize + 1);
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = binary ? char(rng.bounded(256)) : char(rng.bounded(32, 127));
    return b;
}

QByteArray tildeTraffic(qint64 *frames)
{
    QRandomGenerator rng(7);
    QByteArray out;
    while (out.size() < TrafficSize) {
        QByteArray payload = TildeProtocol::escape(randomPayload(rng, 8, 120, false));
        const bool checked = rng.bounded(2);
        QByteArray frame = (checked ? "AW1" : "A") + QByteArray(" ") + payload;
        if (checked)
            frame.append(TildeProtocol::checkCharacter(frame));
        out += "~" + frame + "\r";
        ++*frames;
    }
    return out;
}

QByteArray bisyncTraffic(qint64 *frames)
{
    QRandomGenerator rng(11);
    Bisync writer(nullptr);
    QByteArray out;
    QObject::connect(&writer, &Bisync::sent, [&out](QByteArray f) { out += f; });
    while (out.size() < TrafficSize) {
        // runs of 0x00/0xFF would be compressed by a real peer; keep them out
        QByteArray payload = randomPayload(rng, 8, 200, true);
        payload.replace('\0', '\x01').replace('\xFF', '\xFE');
        writer.write(payload);
        ++*frames;
    }
    return out;
}

QByteArray lineTraffic(qint64 *frames)
{
    QRandomGenerator rng(13);
    QByteArray out;
    while (out.size() < TrafficSize) {
        out += randomPayload(rng, 10, 100, false) + "\r\n";
        ++*frames;
    }
    return out;
}

QByteArray muxTraffic(qint64 *frames)
{
    QRandomGenerator rng(17);
    QByteArray out;
    while (out.size() < TrafficSize) {
        out += PortMUX::frame(randomPayload(rng, 4, 60, false), char('0' + rng.bounded(4)));
        ++*frames;
    }
    return out;
}

QList<QByteArray> cut(const QByteArray &traffic, int chunk)
{
    QList<QByteArray> chunks;
    chunks.reserve(traffic.size() / chunk + 1);
    for (int i = 0; i < traffic.size(); i += chunk)
        chunks.append(traffic.mid(i, chunk));
    return chunks;
}

struct Figures
{
    double mbPerSecond;
    double allocationsPerKb;
    double wallMbPerSecond;
};

// CPU time of this thread: on a shared, oversubscribed machine wall time
// mostly measures the neighbours.
qint64 threadCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int g_repeats = 3;

// The best of a few passes: the machine is shared, the parser is not.
// `feed` must leave the parser ready for the next pass (whole frames only).
Figures measure(const QList<QByteArray> &chunks, qint64 total, const std::function<void(const QByteArray &)> &feed,
                const std::function<void()> &resetCounters)
{
    Figures best{0, 0, 0};
    const double mb = double(total) / (1024.0 * 1024.0);
    for (int pass = 0; pass < g_repeats; ++pass) {
        resetCounters();
        QElapsedTimer timer;
        const quint64 before = g_allocations.load();
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        for (const QByteArray &chunk : chunks)
            feed(chunk);
        const qint64 cpuNs = threadCpuNs() - cpuStart;
        const qint64 wallNs = timer.nsecsElapsed();
        const quint64 allocations = g_allocations.load() - before;
        const double mbs = mb / (double(cpuNs) / 1e9);
        if (mbs > best.mbPerSecond)
            best = {mbs, double(allocations) / (double(total) / 1024.0), mb / (double(wallNs) / 1e9)};
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "parser     chunk  CPU MB/s  wall MB/s   allocs/KB   frames\n"
        << "(target: >= 50 MB/s of CPU time, and no allocation per byte: at most one per "
        << MaxBytesPerAllocation << " bytes, i.e. per frame)\n";

    Sink plc, rfid;
    Object::registerObject("/bench-plc", &plc);
    Object::registerObject("/bench-rfid", &rfid);

    bool allFast = true;
    bool noneAllocatesPerByte = true;
    auto row = [&](const char *name, int chunk, const Figures &f) {
        return QString("%1 %2 %3 %4 %5")
            .arg(QString::fromLatin1(name), -9)
            .arg(chunk, 6)
            .arg(f.mbPerSecond, 9, 'f', 1)
            .arg(f.wallMbPerSecond, 10, 'f', 1)
            .arg(f.allocationsPerKb, 11, 'f', 2);
    };
    auto report = [&](const char *name, int chunk, const Figures &f, qint64 frames, qint64 expected) {
        const bool fast = f.mbPerSecond >= 50;
        const bool lean = f.allocationsPerKb <= 1024.0 / MaxBytesPerAllocation;
        out << row(name, chunk, f) << QString(" %1").arg(frames, 8) << (frames == expected ? "" : "   FRAMES LOST")
            << (fast ? "" : "   BELOW TARGET") << (lean ? "" : "   ALLOCATES PER BYTE") << "\n";
        out.flush();
        allFast = allFast && fast && frames == expected;
        noneAllocatesPerByte = noneAllocatesPerByte && lean;
    };

    qint64 tildeFrames = 0, bisyncFrames = 0, lineFrames = 0, muxFrames = 0;
    const QByteArray tilde = tildeTraffic(&tildeFrames);
    const QByteArray bisync = bisyncTraffic(&bisyncFrames);
    const QByteArray lines = lineTraffic(&lineFrames);
    const QByteArray mux = muxTraffic(&muxFrames);
    Q_UNUSED(muxFrames)

    // optional: one parser and one chunk size, for profiling
    const QStringList args = app.arguments();
    const QString only = args.value(1);
    QList<int> sizes{1, 7, 4096};
    if (args.size() > 2)
        sizes = {args.at(2).toInt()};
    if (args.size() > 3)
        g_repeats = qMax(1, args.at(3).toInt());
    auto wanted = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };

    for (int chunk : sizes) {
        if (wanted("floor")) {
            // a bare pass-through port nobody listens to: what handing a
            // chunk to a `read(QByteArray)` slot costs before any parsing
            Port bare;
            const auto chunks = cut(lines, chunk);
            out << row("(floor)", chunk, measure(chunks, lines.size(), [&](const QByteArray &c) { bare.read(c); }, [] {}))
                << "\n";
            // the same port handing every chunk on to one device, wired as a
            // connection row wires it: the least a layer that passes each
            // chunk upward (the multiplexer) can cost
            Port relay;
            Sink device;
            QObject::connect(&relay, SIGNAL(received(QByteArray)), &device, SLOT(read(QByteArray)));
            out << row("(relay)", chunk,
                       measure(chunks, lines.size(), [&](const QByteArray &c) { relay.read(c); }, [] {}))
                << "\n";
        }
        if (wanted("tilde")) {
            TildeProtocol layer;
            layer.setMaster("/bench-plc~A");
            layer.setMaster("/bench-rfid~AW1#");
            const auto chunks = cut(tilde, chunk);
            const Figures f = measure(chunks, tilde.size(), [&](const QByteArray &c) { layer.read(c); },
                                      [&] { plc.frames = rfid.frames = 0; });
            report("tilde", chunk, f, plc.frames + rfid.frames, tildeFrames);
        }
        if (wanted("bisync")) {
            Bisync layer(nullptr);
            qint64 frames = 0;
            QObject::connect(&layer, &Bisync::received, [&frames](const QByteArray &) { ++frames; });
            const auto chunks = cut(bisync, chunk);
            const Figures f = measure(chunks, bisync.size(), [&](const QByteArray &c) { layer.read(c); },
                                      [&] { frames = 0; });
            report("bisync", chunk, f, frames, bisyncFrames);
        }
        if (wanted("newline")) {
            NewLineProtocol layer;
            qint64 frames = 0;
            QObject::connect(&layer, &Port::received, [&frames](const QByteArray &) { ++frames; });
            const auto chunks = cut(lines, chunk);
            const Figures f = measure(chunks, lines.size(), [&](const QByteArray &c) { layer.read(c); },
                                      [&] { frames = 0; });
            report("newline", chunk, f, frames, lineFrames);
        }
        if (wanted("mux")) {
            // devices wired as connection rows wire them: receivedN to read
            PortMUX layer;
            Sink devices[4];
            for (int k = 0; k < 4; ++k) {
                const QByteArray signal = QByteArray("2received") + char('0' + k) + "(QByteArray)";
                QObject::connect(&layer, signal.constData(), &devices[k], SLOT(read(QByteArray)));
            }
            const auto chunks = cut(mux, chunk);
            const Figures f = measure(chunks, mux.size(), [&](const QByteArray &c) { layer.read(c); }, [&] {
                for (Sink &d : devices)
                    d.bytes = 0;
            });
            // the multiplexer has no frames: count its payload bytes instead,
            // per channel, against the whole traffic read in one piece
            qint64 bytes = 0, expectedBytes = 0;
            bool channelsMatch = true;
            {
                PortMUX check;
                qint64 perChannel[4] = {0, 0, 0, 0};
                QObject::connect(&check, qOverload<const QByteArray &, char>(&PortMUX::received),
                                 [&perChannel](const QByteArray &b, char c) { perChannel[c - '0'] += b.size(); });
                check.read(mux);
                for (int k = 0; k < 4; ++k) {
                    bytes += devices[k].bytes;
                    expectedBytes += perChannel[k];
                    channelsMatch = channelsMatch && devices[k].bytes == perChannel[k];
                }
            }
            report("mux", chunk, f, channelsMatch ? bytes : -1, expectedBytes);
        }
    }
    out << (allFast ? "all parsers meet the speed target\n" : "some parser misses the speed target\n")
        << (noneAllocatesPerByte ? "no parser allocates per byte\n" : "some parser allocates per byte\n");
    return allFast && noneAllocatesPerByte ? 0 : 1;
}

#include "bench_ports.moc"
