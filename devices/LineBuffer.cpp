/*
 * Splits a byte stream into lines, keeping the unfinished line and the discarding state between
 * calls.
 */
#include "LineBuffer.h"

LineBuffer::LineBuffer(const QByteArray &terminators, int maxLineSize)
    : m_terminators(terminators)
    , m_maxLineSize(maxLineSize)
{
}

QList<QByteArray> LineBuffer::feed(const QByteArray &chunk, int *dropped)
{
    QList<QByteArray> lines;
    const char *p = chunk.constData();
    const int n = chunk.size();
    int start = 0;
    // i runs one past the last byte so that the run after the last terminator is stored too: with
    // CR as terminator, "ab", CR, "c" yields "ab" and leaves "c" in m_line.
    for (int i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && !m_terminators.contains(p[i]))
            continue;
        // [start, i) is a run of line bytes: appended as one piece.
        if (!m_discarding && i > start) {
            // With a bound of 4, "abcd" still fits and a fifth byte drops the line.
            if (m_line.size() + (i - start) > m_maxLineSize) {
                m_line.clear();
                m_discarding = true;
                if (dropped)
                    ++*dropped;
            } else {
                m_line.append(p + start, i - start);
            }
        }
        if (end)
            break;
        // The terminator after a dropped line only ends the discarding and yields no line.
        if (m_discarding)
            m_discarding = false;
        else
            lines.append(m_line);
        m_line.clear();
        start = i + 1;
    }
    return lines;
}
