#pragma once

#include <QByteArray>
#include <QList>

// Cuts a byte stream into lines, each with its line feed. Bytes after the
// last line feed wait for the rest of their line. A line that grows past
// `maxLine` without its line feed is dropped (the stream goes on after it).
class LineSplitter
{
public:
    explicit LineSplitter(int maxLine = 64 * 1024)
        : m_maxLine(maxLine)
    {
    }

    // The complete lines the new bytes finish, in order.
    QList<QByteArray> append(const QByteArray &bytes);
    QByteArray pending() const { return m_pending; }
    // Bytes dropped so far as parts of overlong lines.
    qint64 dropped() const { return m_dropped; }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
    int m_maxLine;
    qint64 m_dropped = 0;
    bool m_skipping = false;
};
