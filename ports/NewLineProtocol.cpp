/*
 * Cuts a byte stream into lines and adds a newline to each write. read() gathers bytes in m_line
 * across calls and passes a line to Port::read() at its terminator, without it.
 */
#include "NewLineProtocol.h"

#include <QDebug>

NewLineProtocol::NewLineProtocol(QObject *parent)
    : Port(parent)
{
    m_line.reserve(256);
}

qint64 NewLineProtocol::write(const QByteArray &data)
{
    // The added newline is taken off the count: when Port::write() reports 6 for a 5-byte line,
    // the caller gets 5.
    return Port::write(data + '\n') - 1;
}

void NewLineProtocol::read(const QByteArray &data)
{
    const char *p = data.constData();
    const int n = data.size();
    int start = 0;
    // Runs one step past the last byte so that an unfinished run is stored too. For "ab\r\nc",
    // "ab" is passed on, the \n meets an empty line and is ignored, and "c" waits for the next
    // chunk.
    for (int i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && p[i] != '\r' && p[i] != '\n')
            continue;
        // [start, i) is a run of line bytes
        if (!m_discarding && i > start) {
            const int have = int(m_line.size());
            if (have + (i - start) > maxLineSize) {
                qWarning() << objectName() << "NewLineProtocol: predugacka linija odbacena, bajtova"
                           << have + (i - start);
                m_line.clear();
                m_discarding = true;
            } else if (i - start == 1) {
                m_line.push_back(p[start]);
            } else {
                m_line.insert(m_line.end(), p + start, p + i);
            }
        }
        if (end)
            break;
        // a terminator: the rest of an overlong line ends here too
        m_discarding = false;
        if (!m_line.empty()) {
            const QByteArray line(m_line.data(), int(m_line.size()));
            // Cleared before the call, so a read() triggered from within it starts with an empty
            // line.
            m_line.clear();
            Port::read(line);
        }
        start = i + 1;
    }
}
