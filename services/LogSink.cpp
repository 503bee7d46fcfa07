#include "LogSink.h"

#include "LogFileWriter.h"

#include <QReadWriteLock>
#include <QVector>

#include <chrono>

namespace {

// Loggers only read the list; it changes when a log is turned on or off.
// Both are never destroyed: a message raised while the process tears down
// its statics (a window's model going away) still reads them.
QReadWriteLock &lockOfRegistry()
{
    static auto *lock = new QReadWriteLock;
    return *lock;
}

QVector<LogSink *> &sinkRegistry()
{
    static auto *sinks = new QVector<LogSink *>;
    return *sinks;
}

} // namespace

LogSink::LogSink(const QString &fileName)
    : m_fileName(fileName)
{
    start(QThread::InheritPriority);
}

LogSink::~LogSink()
{
    m_stop.store(true);
    m_wake.release();
    wait();
}

void LogSink::post(const QString &line)
{
    auto *node = new Node{line, m_head.load(std::memory_order_relaxed)};
    while (!m_head.compare_exchange_weak(node->next, node)) {
    }
    m_posted.fetch_add(1);
    // Only the first line after the writer fell asleep pays the wake-up.
    if (m_sleeping.exchange(false))
        m_wake.release();
}

bool LogSink::flush(int timeoutMs)
{
    const quint64 target = m_posted.load();
    std::unique_lock<std::mutex> lock(m_flushMutex);
    return m_flushed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this, target] { return m_written >= target; });
}

void LogSink::run()
{
    // The writer belongs to this thread; its own failure messages come back
    // through the handler into this very list and are written next round.
    LogFileWriter writer;
    writer.setLogFile(m_fileName);
    QString text;
    for (;;) {
        Node *taken = m_head.exchange(nullptr);
        if (!taken) {
            if (m_stop.load())
                break;
            // Announce the sleep, then look once more: a line pushed in
            // between is either seen here or wakes the semaphore.
            m_sleeping.store(true);
            if (!m_head.load() && !m_stop.load())
                m_wake.acquire();
            m_sleeping.store(false);
            continue;
        }
        Node *ordered = nullptr;
        int size = 0;
        quint64 count = 0;
        while (taken) {
            Node *next = taken->next;
            taken->next = ordered;
            ordered = taken;
            size += taken->line.size() + 1;
            ++count;
            taken = next;
        }
        text.clear();
        text.reserve(size);
        while (ordered) {
            Node *next = ordered->next;
            text += ordered->line;
            text += QLatin1Char('\n');
            delete ordered;
            ordered = next;
        }
        writer.write(text);
        {
            std::lock_guard<std::mutex> lock(m_flushMutex);
            m_written += count;
        }
        m_flushed.notify_all();
    }
}

void LogSink::add(LogSink *sink)
{
    QWriteLocker lock(&lockOfRegistry());
    if (!sinkRegistry().contains(sink))
        sinkRegistry().append(sink);
}

bool LogSink::remove(LogSink *sink)
{
    QWriteLocker lock(&lockOfRegistry());
    return sinkRegistry().removeAll(sink) > 0;
}

void LogSink::postToAll(const QString &line)
{
    QReadLocker lock(&lockOfRegistry());
    for (LogSink *sink : qAsConst(sinkRegistry()))
        sink->post(line);
}

bool LogSink::flushAll(int timeoutMs)
{
    QVector<LogSink *> sinks;
    {
        QReadLocker lock(&lockOfRegistry());
        sinks = sinkRegistry();
    }
    // Waited for outside the lock: a writer that logs while it writes must
    // not queue behind someone waiting to change the list.
    bool all = true;
    for (LogSink *sink : qAsConst(sinks))
        all = sink->flush(timeoutMs) && all;
    return all;
}

void LogSink::stopAll()
{
    QVector<LogSink *> sinks;
    {
        QWriteLocker lock(&lockOfRegistry());
        sinks.swap(sinkRegistry());
    }
    // Outside the lock: a writer's last messages must not wait for it.
    qDeleteAll(sinks);
}
