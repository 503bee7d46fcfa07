#include "PagedQueryModel.h"

#include "Baza.h"
#include "PagedResult.h"
#include "SqlQuery.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

PagedQueryModel::PagedQueryModel(QObject *parent)
    : QSqlQueryModel(parent)
{
}

void PagedQueryModel::setSource(const QString &source, const QStringList &key, int hidden, const QSqlDatabase &db)
{
    m_source = source;
    m_key = key;
    m_hidden = hidden;
    m_db = db.isValid() ? db : Baza::instance()->database();
    m_listed = false;
}

QSqlDatabase PagedQueryModel::database() const
{
    return m_db.isValid() ? m_db : Baza::instance()->database();
}

void PagedQueryModel::setDefaultOrder(const QString &column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
}

bool PagedQueryModel::select(const PagedRows::Bindings &values)
{
    m_values = values;
    m_ran = true;
    return select();
}

bool PagedQueryModel::select()
{
    if (m_sortIndex >= 0) {
        m_sortColumn = columnName(m_sortIndex);
        m_sortIndex = -1;
    }
    auto rows = std::make_unique<PagedRows>(m_db, m_source, m_values, order(), m_hidden);
    auto *result = new PagedResult(m_db.driver(), std::move(rows));
    result->start();
    setQuery(QSqlQuery(result));
    const bool selected = !lastError().isValid();
    m_listed = selected;
    return selected;
}

void PagedQueryModel::sort(int column, Qt::SortOrder order)
{
    // A view sorts as soon as it is given the model, before the statement
    // first ran: the column is named once its result is known.
    if (!m_ran) {
        m_sortOrder = order;
        m_sortColumn.clear();
        m_sortIndex = column;
        return;
    }
    const QString name = record().fieldName(column);
    if (name.isEmpty())
        return;
    // A view with sorting enabled asks twice for one sortByColumn (through
    // its header's indicator, then once more itself). Over a year of lines
    // an order by a computed column has no index to walk and costs the
    // year's reading each time: rows already listed in that order stay.
    if (m_listed && m_sortIndex < 0 && name == m_sortColumn && order == m_sortOrder)
        return;
    m_sortOrder = order;
    m_sortColumn = name;
    m_sortIndex = -1;
    select();
}

QString PagedQueryModel::columnName(int column) const
{
    QSqlQuery probe = sqlQuery(m_db);
    const PagedRows rows(m_db, m_source, {}, {});
    if (!probe.prepare(rows.pageStatement(true, 0)))
        return QString();
    for (const auto &value : m_values)
        probe.bindValue(value.first, value.second);
    if (!execQuery(probe))
        return QString();
    const QString name = probe.record().fieldName(column);
    probe.finish();
    return name;
}

QVector<PagedRows::Term> PagedQueryModel::order() const
{
    QVector<PagedRows::Term> terms;
    if (!m_sortColumn.isEmpty() && !(m_key.size() == 1 && m_key.first() == m_sortColumn))
        terms.append({m_sortColumn, m_sortOrder});
    const Qt::SortOrder keyOrder = m_sortColumn.isEmpty() ? Qt::AscendingOrder : m_sortOrder;
    for (const QString &column : m_key)
        terms.append({column, keyOrder});
    return terms;
}
