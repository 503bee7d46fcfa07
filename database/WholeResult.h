#pragma once

#include <QSqlQueryModel>

// Qt's SQL models fetch their first rows and leave the rest of the result
// for the view to ask for as it scrolls. Until then the statement is active,
// and on SQLite an active statement holds its connection's read snapshot:
// once another connection commits (a pool thread, another program), this
// connection can no longer begin a write, and every save of the till fails
// with "database is locked" for as long as the window stays open. Read to
// its end, the statement is reset and holds nothing; the rows stay in the
// model's cache.

// Reads the rest of a model's result: after a select or setQuery of a model
// that is not a WholeResult, and after a relation model is made or sorted.
inline void readWholeResult(QSqlQueryModel *model)
{
    while (model && model->canFetchMore())
        model->fetchMore();
}

// An SQL model (QSqlQueryModel, QSqlTableModel or one of their kinds) that
// reads its whole result each time its query runs: a select, a setQuery, a
// refresh after a submit.
template<class Model>
class WholeResult : public Model
{
public:
    using Model::Model;

protected:
    void queryChange() override
    {
        Model::queryChange();
        readWholeResult(this);
    }
};
