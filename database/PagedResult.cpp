/*
 * Presents the growing row list of PagedRows as a result a Qt model can move about in. start must
 * run first, as it reads the first page and makes the result active; later pages are read when a
 * fetch asks for a row beyond those held.
 */
#include "PagedResult.h"

#include <QSqlRecord>

PagedResult::PagedResult(const QSqlDriver *driver, std::unique_ptr<PagedRows> rows)
    : QSqlResult(driver)
    , m_rows(std::move(rows))
{
    setSelect(true);
    setForwardOnly(false);
}

bool PagedResult::start()
{
    setAt(QSql::BeforeFirstRow);
    if (!m_rows->readPage()) {
        setLastError(m_rows->lastError());
        setActive(false);
        return false;
    }
    setActive(true);
    return true;
}

QVariant PagedResult::data(int field)
{
    // The position is negative before the first row and after the last.
    if (at() < 0 || at() >= m_rows->count())
        return QVariant();
    return m_rows->row(at()).value(field);
}

bool PagedResult::isNull(int field)
{
    return data(field).isNull();
}

bool PagedResult::reset(const QString &)
{
    // Its rows come from PagedRows only.
    return false;
}

bool PagedResult::fetch(int index)
{
    if (index < 0)
        return false;
    // With 256 rows held, a fetch of index 600 reads two more full pages.
    while (index >= m_rows->count() && !m_rows->atEnd()) {
        if (!m_rows->readPage()) {
            setLastError(m_rows->lastError());
            return false;
        }
    }
    if (index >= m_rows->count())
        return false;
    setAt(index);
    return true;
}

bool PagedResult::fetchFirst()
{
    return fetch(0);
}

bool PagedResult::fetchLast()
{
    while (!m_rows->atEnd()) {
        if (!m_rows->readPage()) {
            setLastError(m_rows->lastError());
            return false;
        }
    }
    // An empty result asks for index -1 here, which fetch refuses.
    return fetch(m_rows->count() - 1);
}

int PagedResult::size()
{
    return -1;
}

int PagedResult::numRowsAffected()
{
    return -1;
}

QSqlRecord PagedResult::record() const
{
    return m_rows->record();
}
