#include "NewLineProtocol.h"

#include <QDebug>

NewLineProtocol::NewLineProtocol(QObject *parent)
    : Port(parent)
{
    m_line.reserve(256);
}

qint64 NewLineProtocol::write(const QByteArray &data)
{
    return Port::write(data + '\n') - 1;
}

void NewLineProtocol::read(const QByteArray &data)
{
    const char *p = data.constData();
    const int n = data.size();
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && p[i] != '\r' && p[i] != '\n')
            continue;
        // [start, i) is a run of line bytes
        if (!m_discarding && i > start) {
            if (m_line.size() + (i - start) > maxLineSize) {
                qWarning() << objectName() << "NewLineProtocol: predugacka linija odbacena, bajtova"
                           << m_line.size() + (i - start);
                m_line.truncate(0);
                m_discarding = true;
            } else {
                m_line.append(p + start, i - start);
            }
        }
        if (end)
            break;
        // a terminator: the rest of an overlong line ends here too
        m_discarding = false;
        if (!m_line.isEmpty()) {
            // a deep copy leaves the buffer unshared, so it keeps its block
            const QByteArray line(m_line.constData(), m_line.size());
            m_line.truncate(0);
            Port::read(line);
        }
        start = i + 1;
    }
}
