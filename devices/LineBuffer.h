#pragma once

#include <QByteArray>
#include <QList>

// Collects a device's byte stream into lines across chunks. Any of the
// terminator bytes ends a line; the terminators are not part of it. A line
// that grows past the bound is dropped whole: its bytes up to the next
// terminator are discarded, and the stream goes on after it.
class LineBuffer
{
public:
    LineBuffer(const QByteArray &terminators, int maxLineSize);

    // The lines the chunk completes, in order (empty ones included). Adds
    // to *dropped the number of overlong lines the chunk ended or began.
    QList<QByteArray> feed(const QByteArray &chunk, int *dropped = nullptr);

    // Bytes of the unfinished line.
    QByteArray pending() const { return m_line; }
    int maxLineSize() const { return m_maxLineSize; }

private:
    QByteArray m_terminators;
    int m_maxLineSize;
    QByteArray m_line;
    bool m_discarding = false;
};
