#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

#include <utility>

// The rows of a SELECT read a page at a time, each page by a statement that
// is read to its end and finished before the read returns.
//
// A statement left reading holds its SQLite connection's read snapshot: once
// another connection commits, the till can no longer write. Reading a whole
// result instead costs seconds and gigabytes on a shop's years of documents,
// and MariaDB's client reads every result whole. So a window asks for its
// rows a page at a time: the source statement is wrapped as
//
//     SELECT * FROM (source) paged WHERE <after the last row> ORDER BY <order> LIMIT n
//
// where <order> is the window's sort column followed by a unique key, and
// <after the last row> compares those columns with the last row read
// (keyset pages). A row written by another connection between two pages
// moves no row of the next page onto one already shown, and a page costs an
// index seek, wherever it is in the table.
class PagedRows
{
public:
    // One column of the order, by its name in the source's result.
    struct Term
    {
        QString column;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    using Bindings = QVector<std::pair<QString, QVariant>>;

    static constexpr int defaultPageSize = 256;

    // The source is a SELECT without ORDER BY or LIMIT whose values come in
    // as the named placeholders in `bound`. The last term of `order` must be
    // unique among the rows; without any term the rows are read in one
    // statement. `condition` is an extra condition over the result's
    // columns, written as `paged`.`column`, with its own named placeholders
    // in `bound`. The last `hidden` columns of the result are read for the
    // order only and are not in record().
    PagedRows(const QSqlDatabase &db, const QString &source, const Bindings &bound, const QVector<Term> &order,
              int hidden = 0, const QString &condition = QString(), int pageSize = defaultPageSize);

    // Reads the next page onto the rows read so far. False, with lastError,
    // when its statement failed; the rows read before stay.
    bool readPage();
    bool atEnd() const { return m_atEnd; }
    int count() const { return m_rows.size(); }
    const QVector<QVariant> &row(int index) const { return m_rows.at(index); }
    // The result's columns without the hidden ones (empty before a page was read).
    QSqlRecord record() const { return m_record; }
    QSqlError lastError() const { return m_error; }

    // The statement of the next page and its bound values, for the log and
    // for a probe of the result's columns.
    QString pageStatement(bool first, int limit) const;

private:
    QString afterLastRow(Bindings *values) const;

    QSqlDatabase m_db;
    QString m_source;
    Bindings m_bound;
    QVector<Term> m_order;
    int m_hidden = 0;
    QString m_condition;
    int m_pageSize = defaultPageSize;

    QVector<QVector<QVariant>> m_rows;
    QVector<int> m_orderColumns;
    QSqlRecord m_record;
    QSqlError m_error;
    bool m_atEnd = false;
};
