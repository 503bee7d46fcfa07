#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private CUPS server on 127.0.0.1 with one raw queue whose backend
// appends every job to a file. It needs cupsd and lpadmin and root (the
// backend runs as root so it can write into this sandbox); without them
// isValid() is false and whyNot() says what was missing.
class CupsQueue
{
public:
    explicit CupsQueue(const QString &queue = QStringLiteral("Ticket"));
    ~CupsQueue();
    CupsQueue(const CupsQueue &) = delete;
    CupsQueue &operator=(const CupsQueue &) = delete;

    bool isValid() const { return m_valid; }
    QString whyNot() const { return m_whyNot; }
    QString queue() const { return m_queue; }
    // Everything the queue's backend has written so far.
    QByteArray printed() const;
    // Waits until the backend has written `size` bytes in all.
    bool waitForPrinted(int size, int timeoutMs = 20000) const;

private:
    bool start();

    QString m_queue;
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    int m_port = 0;
    bool m_valid = false;
    QString m_whyNot;
};
