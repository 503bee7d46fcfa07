/*
 * Reads text one character at a time and keeps its state in members between calls, so a "--" or a
 * backslash and the character it escapes may be split across two pieces.
 */
#include "SqlQuoteTracker.h"

SqlQuoteTracker::SqlQuoteTracker(bool backslashEscapes)
    : m_backslashEscapes(backslashEscapes)
{
}

void SqlQuoteTracker::reset()
{
    m_quote = QChar();
    m_escaped = false;
    m_dash = false;
    m_comment = false;
}

void SqlQuoteTracker::feed(QStringView text)
{
    for (const QChar c : text) {
        if (m_comment) {
            if (c == QLatin1Char('\n'))
                m_comment = false;
            continue;
        }
        // Only the quote that opened the string closes it, so an apostrophe inside double quotes
        // is plain text. A doubled quote closes and reopens at once, ending in the same state.
        if (!m_quote.isNull()) {
            if (m_escaped)
                m_escaped = false;
            else if (m_backslashEscapes && c == QLatin1Char('\\'))
                m_escaped = true;
            else if (c == m_quote)
                m_quote = QChar();
            continue;
        }
        // A single dash is forgotten at the next character, which is still examined below: in -'x
        // the quote opens a string.
        if (m_dash) {
            m_dash = false;
            if (c == QLatin1Char('-')) {
                m_comment = true;
                continue;
            }
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            m_quote = c;
        else if (c == QLatin1Char('-'))
            m_dash = true;
    }
}
