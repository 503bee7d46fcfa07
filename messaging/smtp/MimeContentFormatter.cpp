#include "MimeContentFormatter.h"

MimeContentFormatter::MimeContentFormatter(int maxLength)
    : m_maxLength(maxLength)
{
}

QString MimeContentFormatter::format(const QString &content, bool quotedPrintable) const
{
    QString out;
    out.reserve(content.size() + content.size() / qMax(1, m_maxLength) * 3 + 3);
    int chars = 0;
    for (const QChar c : content) {
        ++chars;
        if (!quotedPrintable) {
            if (chars > m_maxLength) {
                out.append(QLatin1String("\r\n"));
                chars = 1;
            }
        } else {
            if (c == QLatin1Char('\n')) {
                out.append(c);
                chars = 0;
                continue;
            }
            // The break leaves room for its own "="; an escape that would not
            // fit whole before it moves to the next line.
            if (chars >= m_maxLength || (c == QLatin1Char('=') && chars >= m_maxLength - 2)) {
                out.append(QLatin1String("=\r\n"));
                chars = 1;
            }
        }
        out.append(c);
    }
    return out;
}
