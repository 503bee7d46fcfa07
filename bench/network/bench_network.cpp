// The HTTP server under keep-alive load on loopback: 64 clients send small
// GET requests one after the other on their connections until 100 000 have
// been answered. Prints requests/s, p50/p99 latency and the resident memory
// after 10 000 and after 100 000 requests, beside a floor measured in the
// same run: a bare QTcpServer that answers every request with the same
// fixed reply and does nothing else.
//
// The clients run in a thread of their own (plain sockets and poll), the
// server in the main thread's event loop. Log output is switched off, as a
// till's log file would not be the HTTP server's bottleneck either.
//
// Usage: bench_network [requests [clients]]

#include "HttpServer.h"
#include "HttpSocket.h"
#include "Object.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\r\nok";
const std::string request = "GET /bench HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: bench\r\n\r\n";

long residentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Answers each request on the connection it came on and keeps it open.
class BenchHandler : public HttpSocket
{
public:
    qint64 handled = 0;
    void processRequest(QByteArray, QStringList) override
    {
        ++handled;
        socket()->write(reply);
    }
};

// The floor: a bare QTcpServer that answers every complete request header
// with the fixed reply.
class FloorServer : public QTcpServer
{
public:
    qint64 handled = 0;
    FloorServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    QByteArray &buffer = m_buffers[s];
                    buffer += s->readAll();
                    int end;
                    while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
                        buffer.remove(0, end + 4);
                        ++handled;
                        s->write(reply);
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    m_buffers.remove(s);
                    s->deleteLater();
                });
            }
        });
    }

private:
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

struct Result {
    double seconds = 0;
    std::vector<double> latencies; // milliseconds
    long rssAt10k = 0;
    long rssAtEnd = 0;
    bool ok = true;
};

// Runs the clients against the port until `total` answers have come back.
void runClients(int port, int clients, int total, Result *result)
{
    using clock = std::chrono::steady_clock;
    struct Client {
        int fd = -1;
        std::string in;
        clock::time_point sent;
    };
    std::vector<Client> all(clients);
    std::vector<pollfd> fds(clients);
    for (int i = 0; i < clients; ++i) {
        all[i].fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(all[i].fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            result->ok = false;
            return;
        }
        int one = 1;
        setsockopt(all[i].fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fds[i] = {all[i].fd, POLLIN, 0};
    }
    result->latencies.reserve(size_t(total));
    int sent = 0;
    int done = 0;
    const auto start = clock::now();
    for (Client &c : all) {
        c.sent = clock::now();
        ::send(c.fd, request.data(), request.size(), 0);
        ++sent;
    }
    char buffer[4096];
    while (done < total) {
        if (::poll(fds.data(), fds.size(), 10000) <= 0) {
            result->ok = false;
            break;
        }
        for (int i = 0; i < clients; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            Client &c = all[i];
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                result->ok = false;
                fds[i].fd = -1;
                continue;
            }
            c.in.append(buffer, size_t(n));
            // Every answer has the same size: the fixed reply.
            while (c.in.size() >= size_t(reply.size())) {
                c.in.erase(0, size_t(reply.size()));
                result->latencies.push_back(std::chrono::duration<double, std::milli>(clock::now() - c.sent).count());
                ++done;
                if (done == 10000)
                    result->rssAt10k = residentKb();
                if (sent < total) {
                    c.sent = clock::now();
                    ::send(c.fd, request.data(), request.size(), 0);
                    ++sent;
                }
            }
        }
    }
    result->seconds = std::chrono::duration<double>(clock::now() - start).count();
    result->rssAtEnd = residentKb();
    for (Client &c : all)
        ::close(c.fd);
}

Result measure(QTcpServer &server, int clients, int total)
{
    Result result;
    std::thread thread([&] {
        runClients(server.serverPort(), clients, total, &result);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    thread.join();
    // Let the server see the clients leave.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return result;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void print(const char *name, const Result &r, int total)
{
    std::printf("%-22s %10.0f req/s   p50 %6.3f ms   p99 %6.3f ms   RSS %6ld kB at 10k, %6ld kB at %dk (%+ld kB)%s\n", name,
                double(r.latencies.size()) / r.seconds, percentile(r.latencies, 0.50), percentile(r.latencies, 0.99),
                r.rssAt10k, r.rssAtEnd, total / 1000, r.rssAtEnd - r.rssAt10k, r.ok ? "" : "   (FAILED)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 64;
    std::printf("%d keep-alive clients, %d small GET requests each run, loopback\n", clients, total);

    FloorServer floor;
    floor.listen(QHostAddress::LocalHost);
    const Result floorResult = measure(floor, clients, total);
    floor.close();

    HttpServer server;
    BenchHandler handler;
    Object::registerObject(QStringLiteral("/bench"), &handler);
    server.setListenAddress(QStringLiteral("127.0.0.1"));
    server.setPort(0);
    server.wait(QStringLiteral("/bench"), QStringLiteral("/bench"));
    const Result serverResult = measure(server, clients, total);

    print("floor (bare QTcpServer)", floorResult, total);
    print("HttpServer + handler", serverResult, total);
    std::printf("answered: floor %lld, server %lld (each should be %d)\n", static_cast<long long>(floor.handled),
                static_cast<long long>(handler.handled), total);
    const double ratio = (double(serverResult.latencies.size()) / serverResult.seconds)
                         / (double(floorResult.latencies.size()) / floorResult.seconds);
    std::printf("server/floor throughput: %.2f (target >= 0.50), p99 %.3f ms (target <= 5 ms)\n", ratio,
                percentile(serverResult.latencies, 0.99));
    return floorResult.ok && serverResult.ok ? 0 : 1;
}
