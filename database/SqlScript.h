#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text rules of SQL scripts: variables written as "{{label~default}}",
// "DELIMITER" switches and the check for a statement cut inside quotes.
class SqlScript
{
public:
    struct Variable {
        QString label;
        QString defaultValue;
    };

    // Labels in order of first appearance; a label keeps the default of its
    // last occurrence.
    static QList<Variable> variables(const QString &text);
    // Every occurrence of a variable, with or without default, replaced by
    // its value in one pass, so a value is never searched for variables.
    static QString substitute(const QString &text, const QMap<QString, QString> &values);

    // One script split into statement pieces; a piece cut inside quotes is
    // glued back to the next with the delimiter that cut it.
    struct Piece {
        QString text;
        QString delimiter;
    };
    static QList<Piece> pieces(const QString &text, const QString &delimiter);

    // True when the statement ends inside a quoted string. Quotes inside
    // "--" comments do not count; MySQL strings escape with a backslash.
    static bool endsInsideQuotes(const QString &statement, bool backslashEscapes);

    // Labels whose values never reach the log.
    static bool isSecretLabel(const QString &label);
    // The text with every secret value written as "***".
    static QString masked(QString text, const QStringList &secrets);
};
