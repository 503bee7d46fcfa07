#pragma once

#include <QChar>
#include <QStringView>

// Follows the quotes of a script as its text arrives in pieces, so asking
// whether the text so far ends inside a quoted string costs only the new
// text, never the whole statement again: a long script with an unterminated
// quote stays linear. Quotes inside "--" comments do not count; MySQL
// strings escape with a backslash.
class SqlQuoteTracker
{
public:
    explicit SqlQuoteTracker(bool backslashEscapes);

    void feed(QStringView text);
    bool insideQuotes() const { return !m_quote.isNull(); }
    // Forgets everything: the next text starts a new statement.
    void reset();

private:
    bool m_backslashEscapes;
    QChar m_quote;          // the open quote, null outside strings
    bool m_escaped = false; // a backslash in a string took the next character
    bool m_dash = false;    // a "-" outside strings that may start a comment
    bool m_comment = false; // inside "--" up to the line's end
};
