#pragma once

#include "PagedRows.h"

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>
#include <QVector>

// A list of a statement's rows read in pages (PagedRows): the first page
// when the statement runs, the next ones as a view scrolls to them. A click
// on a column's header orders the statement by that column, over every
// row, not the rows read so far.
class PagedQueryModel : public QSqlQueryModel
{
public:
    explicit PagedQueryModel(QObject *parent = nullptr);

    // The source statement (a SELECT without ORDER BY and LIMIT), the columns
    // of its result that make a row unique, and how many of them close the
    // result only to order it (they are not shown).
    void setSource(const QString &source, const QStringList &key, int hidden = 0,
                   const QSqlDatabase &db = QSqlDatabase());
    // The order before any sort is asked for: a column's name in the result.
    void setDefaultOrder(const QString &column, Qt::SortOrder order);
    // Runs the statement with these values for its named placeholders and
    // reads its first page.
    bool select(const PagedRows::Bindings &values);
    // Runs it again with the same values.
    bool select();

    void sort(int column, Qt::SortOrder order) override;

    // The connection its pages are read on.
    // The connection its statements run on: the program's own until a
    // source names another.
    QSqlDatabase database() const;

private:
    QVector<PagedRows::Term> order() const;
    QString columnName(int column) const;

    QSqlDatabase m_db;
    QString m_source;
    QStringList m_key;
    int m_hidden = 0;
    QString m_sortColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_sortIndex = -1;
    PagedRows::Bindings m_values;
    bool m_ran = false;
    // Whether the rows shown were read in the order m_sortColumn and
    // m_sortOrder name.
    bool m_listed = false;
};
