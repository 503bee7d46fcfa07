#pragma once

#include "PagedResult.h"
#include "PagedRows.h"

#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <memory>

// A QSqlTableModel (or one of its kinds) that reads its rows in pages
// (PagedRows): a select reads the first page, and a view scrolling on reads
// the next ones. Its sort column and its primary key order the pages; the
// filter and the sort are the query's, over every row of the table. Editing
// is Qt's own: an edited row is written by its primary key and read again
// by selectRow.
template<class Model>
class PagedTable : public Model
{
public:
    using Model::Model;

    // Reads the first page. Qt's own select runs the statement with no row
    // to read (LIMIT 0): it empties the model's edit cache and finds the
    // result's columns (a relation's by their aliases), by which the pages
    // are then ordered.
    bool select() override
    {
        m_probe = true;
        const bool probed = Model::select();
        m_probe = false;
        if (!probed)
            return false;
        const QSqlDatabase db = this->database();
        auto rows = std::make_unique<PagedRows>(db, Model::selectStatement(), m_values, order(), 0, m_condition);
        auto *result = new PagedResult(db.driver(), std::move(rows));
        result->start();
        this->setQuery(QSqlQuery(result));
        return !this->lastError().isValid();
    }

    void setSort(int column, Qt::SortOrder order) override
    {
        m_sortColumn = column;
        m_sortOrder = order;
        Model::setSort(column, order);
    }

    // A further condition on the rows over the result's columns, written
    // `paged`.`column`, whose values come in bound (what a user types). It
    // applies from the next select.
    void setPagedCondition(const QString &condition, const PagedRows::Bindings &values)
    {
        m_condition = condition;
        m_values = values;
    }
    QString pagedCondition() const { return m_condition; }

protected:
    // The pages set the order themselves.
    QString orderByClause() const override { return QString(); }

    QString selectStatement() const override
    {
        const QString statement = Model::selectStatement();
        if (!m_probe || statement.isEmpty())
            return statement;
        return PagedRows(this->database(), statement, {}, {}).pageStatement(true, 0);
    }

private:
    // The sort column, then the primary key in the same direction. A table
    // without a primary key is small (settings, links): read whole.
    QVector<PagedRows::Term> order() const
    {
        QVector<PagedRows::Term> terms;
        const QSqlIndex key = this->primaryKey();
        if (key.isEmpty())
            return terms;
        const QString sorted = m_sortColumn >= 0 ? this->record().fieldName(m_sortColumn) : QString();
        if (!sorted.isEmpty() && !key.contains(sorted))
            terms.append({sorted, m_sortOrder});
        const Qt::SortOrder keyOrder = sorted.isEmpty() ? Qt::AscendingOrder : m_sortOrder;
        for (int i = 0; i < key.count(); ++i)
            terms.append({key.fieldName(i), keyOrder});
        return terms;
    }

    bool m_probe = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_condition;
    PagedRows::Bindings m_values;
};
