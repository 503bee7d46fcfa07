#pragma once

#include "PagedRows.h"

#include <QSqlResult>

#include <memory>

// The rows of PagedRows as a query's result, for Qt's SQL models: a model
// given QSqlQuery(new PagedResult(...)) reads its rows as a view scrolls to
// them, as from a lazily read statement, but each page comes from a
// statement that was already finished. Its size is unknown until the last
// page was read, so the model keeps asking for more while it can.
class PagedResult : public QSqlResult
{
public:
    PagedResult(const QSqlDriver *driver, std::unique_ptr<PagedRows> rows);

    // Reads the first page: false, with lastError, when its statement failed.
    bool start();

protected:
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool reset(const QString &query) override;
    bool fetch(int index) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    std::unique_ptr<PagedRows> m_rows;
};
