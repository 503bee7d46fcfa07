#include "LineSplitter.h"

#include <QDebug>

QList<QByteArray> LineSplitter::append(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    int from = 0;
    while (from < bytes.size()) {
        const int feed = bytes.indexOf('\n', from);
        const int end = feed < 0 ? bytes.size() : feed + 1;
        if (m_skipping) {
            // The rest of an overlong line, up to its line feed.
            m_dropped += end - from;
            if (feed >= 0)
                m_skipping = false;
        } else {
            m_pending.append(bytes.constData() + from, end - from);
            if (m_pending.size() > m_maxLine) {
                qWarning() << "Linija duza od" << m_maxLine << "bajtova odbacena";
                m_dropped += m_pending.size();
                m_pending.clear();
                // Without its line feed yet, the rest of it is dropped as it comes.
                m_skipping = feed < 0;
            } else if (feed >= 0) {
                lines.append(m_pending);
                m_pending.clear();
            }
        }
        from = end;
    }
    return lines;
}
