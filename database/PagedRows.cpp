/*
 * Builds the SQL of each page and gathers the rows read into one growing list. readPage takes the
 * text from pageStatement and the key values from afterLastRow, and binds them beside the source's
 * own values. The positions of the order columns are found on the first page and pick the keys out
 * of the last row held for each later one.
 */
#include "PagedRows.h"

#include "SqlQuery.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Qualified by the alias pageStatement gives the wrapped source, so the name means a column of its
// result.
QString pagedColumn(const QSqlDatabase &db, const QString &column)
{
    const QString quoted = db.driver() ? db.driver()->escapeIdentifier(column, QSqlDriver::FieldName) : column;
    return QStringLiteral("paged.") + quoted;
}

} // namespace

// A page size of zero or less falls back to the default: with a size of 0 no read could come out
// shorter than its page, and the end would never be noticed.
PagedRows::PagedRows(const QSqlDatabase &db, const QString &source, const Bindings &bound, const QVector<Term> &order,
                     int hidden, const QString &condition, int pageSize)
    : m_db(db)
    , m_source(source)
    , m_bound(bound)
    , m_order(order)
    , m_hidden(hidden)
    , m_condition(condition)
    , m_pageSize(pageSize > 0 ? pageSize : defaultPageSize)
{
}

// A negative limit leaves LIMIT out; 0 gives the result's columns with no rows.
QString PagedRows::pageStatement(bool first, int limit) const
{
    // Only the placeholder names matter here. Numbering starts from an empty list, as it does in
    // readPage, so both calls produce the same names.
    Bindings unused;
    QStringList conditions;
    // Bracketed, since an OR inside would otherwise bind looser than the AND joining the
    // conditions.
    if (!m_condition.isEmpty())
        conditions << QLatin1Char('(') + m_condition + QLatin1Char(')');
    if (!first && !m_order.isEmpty())
        conditions << QLatin1Char('(') + afterLastRow(&unused) + QLatin1Char(')');
    QString text = QStringLiteral("SELECT * FROM (") + m_source + QStringLiteral(") paged");
    if (!conditions.isEmpty())
        text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QStringList terms;
    for (const Term &term : m_order)
        terms << pagedColumn(m_db, term.column)
                + (term.order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (!terms.isEmpty())
        text += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    if (limit >= 0)
        text += QStringLiteral(" LIMIT ") + QString::number(limit);
    return text;
}

// The rows after the last one read, in the order of the terms. Both engines
// put NULL first in an ascending order and last in a descending one.
QString PagedRows::afterLastRow(Bindings *values) const
{
    // Needs a row already read. For an order of a, id ascending and a last row of 5, 12 the
    // condition amounts to (a > 5) OR (a = 5 AND id > 12), with placeholders for the values.
    const QVector<QVariant> &last = m_rows.last();
    QStringList alternatives;
    QStringList equalBefore;
    for (int i = 0; i < m_order.size(); ++i) {
        const QString column = pagedColumn(m_db, m_order.at(i).column);
        const QVariant value = last.value(m_orderColumns.value(i));
        const QString placeholder = QStringLiteral(":paged") + QString::number(values->size());
        const bool descending = m_order.at(i).order == Qt::DescendingOrder;
        QString after;
        // A comparison with NULL is never true in SQL, so a null needs its own test. In a
        // descending order nothing follows it, and the term adds no alternative.
        if (value.isNull())
            after = descending ? QString() : column + QStringLiteral(" IS NOT NULL");
        else if (descending)
            after = QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(column, placeholder);
        else
            after = column + QStringLiteral(" > ") + placeholder;
        if (!value.isNull())
            values->append({placeholder, value});
        if (!after.isEmpty()) {
            QStringList both = equalBefore;
            both << after;
            alternatives << QLatin1Char('(') + both.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        }
        if (value.isNull()) {
            equalBefore << column + QStringLiteral(" IS NULL");
        } else {
            const QString equal = QStringLiteral(":paged") + QString::number(values->size());
            values->append({equal, value});
            equalBefore << column + QStringLiteral(" = ") + equal;
        }
    }
    return alternatives.isEmpty() ? QStringLiteral("1 = 0") : alternatives.join(QStringLiteral(" OR "));
}

bool PagedRows::readPage()
{
    if (m_atEnd)
        return true;
    const bool first = m_rows.isEmpty();
    const bool paged = !m_order.isEmpty();
    Bindings values = m_bound;
    QString text;
    {
        Bindings keys;
        if (!first && paged)
            afterLastRow(&keys);
        text = pageStatement(first, paged ? m_pageSize : -1);
        values += keys;
    }
    QSqlQuery query = sqlQuery(m_db);
    // Read once, front to back: no copy of the rows in the query's cache.
    query.setForwardOnly(true);
    bool ran = query.prepare(text);
    if (ran) {
        for (const auto &value : qAsConst(values))
            query.bindValue(value.first, value.second);
        ran = execQuery(query);
    }
    if (!ran) {
        m_error = query.lastError();
        qCritical().noquote() << "Greska citanja stranice:" << m_error.text() << text;
        query.finish();
        return false;
    }
    m_error = QSqlError();
    QSqlRecord columns = query.record();
    if (first) {
        m_orderColumns.clear();
        for (const Term &term : qAsConst(m_order)) {
            const int column = columns.indexOf(term.column);
            if (column < 0) {
                m_error = QSqlError(QStringLiteral("No column %1 to order the pages by").arg(term.column), QString(),
                                    QSqlError::StatementError);
                qCritical().noquote() << "Greska citanja stranice:" << m_error.text() << text;
                query.finish();
                return false;
            }
            m_orderColumns << column;
        }
        // Dropped only after the order columns were located, as a hidden column may be one of
        // them. The rows keep its value for the next page's condition.
        for (int i = 0; i < m_hidden && columns.count() > 0; ++i)
            columns.remove(columns.count() - 1);
        m_record = columns;
    }
    const int width = query.record().count();
    int read = 0;
    while (query.next()) {
        QVector<QVariant> row(width);
        for (int i = 0; i < width; ++i)
            row[i] = query.value(i);
        m_rows.append(row);
        ++read;
    }
    // Finished before the next event: the statement holds no snapshot.
    query.finish();
    // A full page may still be the last: 512 rows in pages of 256 take a third read, which finds
    // none.
    m_atEnd = !paged || read < m_pageSize;
    return true;
}
