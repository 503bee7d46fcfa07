/*
 * Turns a short selection text into an SqlCondition by taking it apart instead of passing it on.
 * Outer parentheses go first, the rest is split at AND, and each term must match one of three
 * patterns and name a known column before it joins the result. The caller's condition is written
 * on success, the error on refusal.
 */
#include "DocumentCondition.h"

#include "Record.h"

#include <QRegularExpression>

bool DocumentCondition::parse(const QString &text, SqlCondition *condition, QString *error)
{
    QString body = text.trimmed();
    while (body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')')))
        body = body.mid(1, body.size() - 2).trimmed();

    static const QRegularExpression andJoin(QStringLiteral("\\s+and\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression always(QStringLiteral("^1\\s*=\\s*1$"));
    // At most nine digits, so the largest value, 999999999, fits an int and toInt() cannot
    // overflow. The column name must be in lower case here.
    static const QRegularExpression equals(QStringLiteral("^([a-z_]+)\\s*=\\s*(-?\\d{1,9})$"));
    static const QRegularExpression isNull(QStringLiteral("^([a-z_]+)\\s+is\\s+null$"),
                                           QRegularExpression::CaseInsensitiveOption);

    SqlCondition result;
    const QStringList terms = body.split(andJoin);
    for (QString term : terms) {
        term = term.trimmed();
        while (term.startsWith(QLatin1Char('(')) && term.endsWith(QLatin1Char(')')))
            term = term.mid(1, term.size() - 2).trimmed();
        SqlCondition part;
        QString column;
        // A 1=1 term restricts nothing and is dropped.
        if (always.match(term).hasMatch())
            continue;
        if (const auto m = equals.match(term); m.hasMatch()) {
            column = m.captured(1);
            part = SqlCondition(column, SqlCondition::Equal, m.captured(2).toInt());
        } else if (const auto n = isNull.match(term); n.hasMatch()) {
            column = n.captured(1);
            part = SqlCondition(column, SqlCondition::IsNull, true);
        } else {
            *error = QStringLiteral("nedozvoljen uslov: ") + text;
            return false;
        }
        // The patterns check just the shape of a name; this checks that the column exists.
        if (!Record::hasColumn(QStringLiteral("document"), column)) {
            *error = QStringLiteral("nepoznata kolona: ") + column;
            return false;
        }
        result = result && part;
    }
    *condition = result;
    return true;
}
