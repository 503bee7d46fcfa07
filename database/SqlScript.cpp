/*
 * Works on script text alone and keeps no state between calls. variables() and substitute() share
 * one pattern and labelOf(), so a label found by the first is the one replaced by the second.
 * pieces() only cuts: each piece carries the delimiter in force, with which neighbours can be
 * joined again where endsInsideQuotes() shows that a cut fell inside a string. isSecretLabel()
 * judges labels, while masked() works on the values themselves.
 */
#include "SqlScript.h"

#include "SqlQuoteTracker.h"

#include <QMap>
#include <QRegularExpression>

namespace {

const QRegularExpression &variablePattern()
{
    // The shortest text between the braces on one line.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{(.*?)\\}\\}"));
    return pattern;
}

QString labelOf(const QString &inner) { return inner.section(QLatin1Char('~'), 0, 0); }

} // namespace

QList<SqlScript::Variable> SqlScript::variables(const QString &text)
{
    QList<Variable> result;
    QMap<QString, int> index;
    auto it = variablePattern().globalMatch(text);
    while (it.hasNext()) {
        const QString inner = it.next().captured(1);
        const QString label = labelOf(inner);
        // "{{year~2000}}" gives label year and default 2000; without a "~" the default is empty.
        const QString defaultValue = inner.section(QLatin1Char('~'), 1, 1);
        if (index.contains(label)) {
            // The last occurrence wins even when it has no default: "{{a~1}} {{a}}" gives one
            // entry with an empty default.
            result[index.value(label)].defaultValue = defaultValue;
        } else {
            index.insert(label, result.size());
            result.append({label, defaultValue});
        }
    }
    return result;
}

QString SqlScript::substitute(const QString &text, const QMap<QString, QString> &values)
{
    QString out;
    out.reserve(text.size());
    int from = 0;
    auto it = variablePattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString label = labelOf(m.captured(1));
        // from stays where it is, so the unknown variable is copied out unchanged, braces
        // included, with the next stretch of text.
        if (!values.contains(label))
            continue;
        out += text.midRef(from, m.capturedStart() - from);
        out += values.value(label);
        from = m.capturedEnd();
    }
    out += text.midRef(from);
    return out;
}

QList<SqlScript::Piece> SqlScript::pieces(const QString &text, const QString &delimiter)
{
    QList<Piece> result;
    auto split = [&result](const QString &part, const QString &delim) {
        // Splitting by an empty string would cut between all characters, so without a delimiter
        // the part stays whole.
        if (delim.isEmpty()) {
            result.append({part, delim});
            return;
        }
        const QStringList list = part.split(delim);
        for (const QString &p : list)
            result.append({p, delim});
    };
    const QStringList parts = text.split(QStringLiteral("DELIMITER"));
    // Text before the first DELIMITER word is cut with the caller's delimiter.
    split(parts.first(), delimiter);
    for (int i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        QString delim;
        // The first line with any text after the word names the new delimiter. From " $$\nA$$B" it
        // is "$$", and because the declaration is itself part of the text being split, the pieces
        // are a blank one, "\nA" and "B".
        const QStringList lines = part.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.trimmed().isEmpty()) {
                delim = line.trimmed();
                break;
            }
        }
        split(part, delim);
    }
    return result;
}

bool SqlScript::endsInsideQuotes(const QString &statement, bool backslashEscapes)
{
    SqlQuoteTracker tracker(backslashEscapes);
    tracker.feed(statement);
    return tracker.insideQuotes();
}

bool SqlScript::isSecretLabel(const QString &label)
{
    if (label.startsWith(QLatin1Char('*')))
        return true;
    // Most words match anywhere in a label, but "pin" and "key" only as whole words, so "Shipping"
    // is not taken for a secret.
    static const QRegularExpression secretWords(
        QStringLiteral("pass|lozink|pwd|pwh|\\bpin\\b|token|secret|\\bkey\\b|kljuc|ključ"),
        QRegularExpression::CaseInsensitiveOption);
    return secretWords.match(label).hasMatch();
}

QString SqlScript::masked(QString text, const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        // Replacing an empty string would put the mask between all characters of the text.
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    }
    return text;
}
