#pragma once

#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

// One log file fed by every thread that logs. A line is handed over by
// pushing it onto a lock-free list; the writer thread takes the whole list
// in one atomic exchange and writes it. A thread that logs never takes a
// lock the writer holds, so it never waits for the file or for a writer
// that the system has put aside, however slow the disk.
class LogSink : public QThread
{
    Q_OBJECT

public:
    // Starts the writer thread; the file's folder is made when missing.
    explicit LogSink(const QString &fileName);
    // Writes what is still queued and ends the thread.
    ~LogSink() override;

    QString fileName() const { return m_fileName; }

    // Queues one line (without its line feed).
    void post(const QString &line);
    // Returns once every line posted before the call is in the file, or
    // after timeoutMs; false on time-out.
    bool flush(int timeoutMs = 30000);

    // The sinks the message handler feeds. Registered sinks are owned by
    // the registry until removed.
    static void add(LogSink *sink);
    // Unregisters a sink; the caller owns it again. False when it was not
    // registered (stopAll has deleted it already).
    static bool remove(LogSink *sink);
    static void postToAll(const QString &line);
    static bool flushAll(int timeoutMs = 30000);
    // At the end of the run: every queued line is written, every sink
    // ended and deleted; later lines reach standard output only.
    static void stopAll();

protected:
    void run() override;

private:
    struct Node {
        QString line;
        Node *next;
    };

    const QString m_fileName;
    // Newest first; the writer reverses what it takes.
    std::atomic<Node *> m_head{nullptr};
    std::atomic<quint64> m_posted{0};
    std::atomic<bool> m_sleeping{false};
    std::atomic<bool> m_stop{false};
    QSemaphore m_wake;
    // Only flush() waits here; loggers never touch it.
    std::mutex m_flushMutex;
    std::condition_variable m_flushed;
    quint64 m_written = 0;
};
