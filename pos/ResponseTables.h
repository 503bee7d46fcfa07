#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CollectionGraphModel;
class QJsonArray;

// The master-data tables a central-server reply may carry, in the order
// they are applied, each with the model it merges into and the job that
// shows the merge. Tables of every reply only add and update rows; on a
// clone every present table also loses the rows its array lacks, and the
// clone-only tables follow.
class ResponseTables
{
public:
    struct Table
    {
        QString key;
        // The database table its rows go to.
        QString table;
        // %1 rows before, %2 rows received, %3 the command.
        QString jobName;
        bool cloneOnly = false;
        // Failed rows of the table raise the reply's failure count (the
        // discount job only shows them).
        bool countsFailures = true;
        // Merges (array, replace) under the given job; returns the rows
        // that failed to be written and the model's row count before.
        std::function<int(const QJsonArray &, bool, const QString &)> merge;
    };

    // The core's own group-to-group model takes the group tree edges.
    explicit ResponseTables(CollectionGraphModel *collectionGraph);

    // Applies the common tables, and the clone tables when command is
    // "clone"; returns the failure count they add. A table whose value is
    // not a well-formed array of rows, or has a row with a value of the
    // wrong kind for its column, is refused whole (the local table stays as
    // it is), counted, and its reason, naming the row, added to `problems`.
    // On "clone" rows that stored rows still point at are kept.
    int apply(const QJsonObject &reply, const QString &command, QStringList *problems = nullptr) const;

    const QVector<Table> &tables() const { return m_tables; }

private:
    QVector<Table> m_tables;
};
