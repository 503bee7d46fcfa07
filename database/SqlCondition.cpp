/*
 * Keeps a condition as a tree: a leaf holds a field, an operator and a value, while a group holds
 * two children and a join, 1 for AND and 2 for OR. The operators build the tree, toSql() walks it
 * into text and bindValues() walks it again in the same order to supply the values. The two walks
 * have to agree on every placeholder, so a change to what one does for an operator needs the same
 * change in the other. A caller renders, prepares the statement and then binds.
 */
#include "SqlCondition.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

SqlCondition::SqlCondition(const QString &field, int op, const QVariant &value)
    : m_field(field)
    , m_op(op)
    , m_value(value)
{
}

SqlCondition SqlCondition::group(int join, const SqlCondition &a, const SqlCondition &b)
{
    // A group's own operator stays None, so its nonzero join is what keeps isAlwaysTrue() and
    // isAlwaysFalse() from taking it for a constant.
    SqlCondition g;
    g.m_join = join;
    g.m_children = {a, b};
    return g;
}

SqlCondition SqlCondition::operator!() const
{
    SqlCondition n = *this;
    n.m_negated = !m_negated;
    // A group is negated as a whole: its flag makes toSql() put NOT (...) around the joined
    // children, which stay unchanged.
    if (!m_children.isEmpty())
        return n;
    // Comparisons and null tests negate by swapping the operator, so their
    // own flag stays as it was.
    switch (m_op) {
    // The flag is put back because it was flipped above, and the swapped operator already carries
    // the negation: !(price > 5) becomes price <= 5, and negating that gives price > 5 again.
    case Equal: n.m_op = NotEqual; n.m_negated = m_negated; break;
    case NotEqual: n.m_op = Equal; n.m_negated = m_negated; break;
    case Greater: n.m_op = LessOrEqual; n.m_negated = m_negated; break;
    case LessOrEqual: n.m_op = Greater; n.m_negated = m_negated; break;
    case Less: n.m_op = GreaterOrEqual; n.m_negated = m_negated; break;
    case GreaterOrEqual: n.m_op = Less; n.m_negated = m_negated; break;
    // The direction of a null test lives in its value: true renders IS NULL, false renders IS NOT
    // NULL.
    case IsNull: n.m_value = !m_value.toBool(); n.m_negated = m_negated; break;
    // These keep the flipped flag, which toSql() turns into "1 = 0", NOT LIKE or NOT IN.
    case None: case StartsWith: case EndsWith: case Contains: case In: break;
    // An operator outside the enum renders as empty text, just as None does, so its negation
    // becomes a negated None: "1 = 0".
    default: n.m_op = None; break;
    }
    return n;
}

SqlCondition operator&&(const SqlCondition &a, const SqlCondition &b)
{
    // Constants are folded away instead of being grouped. An always true condition renders as
    // empty text, and joining it would leave an AND with nothing on one side.
    if (a.isAlwaysTrue())
        return b;
    if (a.isAlwaysFalse())
        return a;
    if (b.isAlwaysFalse())
        return b;
    if (b.isAlwaysTrue())
        return a;
    return SqlCondition::group(1, a, b);
}

SqlCondition operator||(const SqlCondition &a, const SqlCondition &b)
{
    // The mirror image of AND: always true decides the result alone, and always false drops out in
    // favour of the other side.
    if (a.isAlwaysTrue())
        return a;
    if (a.isAlwaysFalse())
        return b;
    if (b.isAlwaysTrue())
        return b;
    if (b.isAlwaysFalse())
        return a;
    return SqlCondition::group(2, a, b);
}

QString SqlCondition::toSql(const QSqlDatabase &db) const
{
    if (!m_children.isEmpty()) {
        if (m_join != 1 && m_join != 2)
            return QString();
        QStringList parts;
        for (const SqlCondition &child : m_children) {
            const QString text = child.toSql(db);
            // Nested groups need their parentheses because AND binds tighter than OR: without them
            // (a OR b) AND c would be read as a OR (b AND c).
            parts << (child.m_children.isEmpty() ? text : QStringLiteral("(%1)").arg(text));
        }
        const QString joined = parts.join(m_join == 1 ? QLatin1String(" AND ") : QLatin1String(" OR "));
        return m_negated ? QStringLiteral("NOT (%1)").arg(joined) : joined;
    }
    switch (m_op) {
    case None:
        // An expression no row satisfies, so a restricted statement touches nothing.
        return m_negated ? QStringLiteral("1 = 0") : QString();
    case Equal: return m_field + QLatin1String(" = ?");
    case NotEqual: return m_field + QLatin1String(" != ?");
    case Greater: return m_field + QLatin1String(" > ?");
    case Less: return m_field + QLatin1String(" < ?");
    case GreaterOrEqual: return m_field + QLatin1String(" >= ?");
    case LessOrEqual: return m_field + QLatin1String(" <= ?");
    case StartsWith:
    case EndsWith:
    case Contains: {
        const QString driver = db.driverName();
        // SQLite has no LIKE escape character unless the statement names one.
        const bool sqlite = driver == QLatin1String("QSQLITE") || driver == QLatin1String("QSQLITE2");
        return m_field + QLatin1Char(' ') + (m_negated ? QLatin1String("NOT LIKE") : QLatin1String("LIKE"))
            + (sqlite ? QLatin1String(" ? ESCAPE '\\'") : QLatin1String(" ?"));
    }
    case In: {
        // One mark per element, so three values give "IN (?, ?, ?)"; bindValues() goes through the
        // same list and supplies exactly as many.
        const int count = m_value.toList().size();
        QStringList marks;
        for (int i = 0; i < count; ++i)
            marks << QStringLiteral("?");
        return m_field + (m_negated ? QLatin1String(" NOT IN ") : QLatin1String(" IN ")) + QLatin1Char('(')
            + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    case IsNull:
        return m_field + (m_value.toBool() ? QLatin1String(" IS NULL") : QLatin1String(" IS NOT NULL"));
    default:
        return QString();
    }
}

QString SqlCondition::likePattern(int op, const QVariant &value)
{
    QString text = value.toString();
    // The value's own wildcards are escaped before the pattern's are added, otherwise those would
    // be escaped too. Contains with "5%" first becomes "5\%" and then "%5\%%", which finds a
    // literal "5%".
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    if (op == StartsWith)
        return text + QLatin1Char('%');
    if (op == EndsWith)
        return QLatin1Char('%') + text;
    return QLatin1Char('%') + text + QLatin1Char('%');
}

void SqlCondition::bindValues(QSqlQuery &query) const
{
    if (!m_children.isEmpty()) {
        for (const SqlCondition &child : m_children)
            child.bindValues(query);
        return;
    }
    switch (m_op) {
    case None:
    case IsNull:
        return;
    case In: {
        const QVariantList list = m_value.toList();
        for (const QVariant &v : list)
            query.addBindValue(v);
        return;
    }
    case StartsWith:
    case EndsWith:
    case Contains:
        query.addBindValue(likePattern(m_op, m_value));
        return;
    default:
        // Operators numbered above IsNull have no placeholder in toSql(); a value bound for one
        // would shift all that follow it.
        if (m_op > IsNull)
            return;
        query.addBindValue(m_value);
        return;
    }
}
