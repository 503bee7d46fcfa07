#pragma once

#include "Record.h"
#include "SyncTableTemplate.h"

#include <QObject>
#include <QSet>
#include <QVector>

#include <functional>

// What a document's save may change in memory, taken before its
// transaction starts: the values, ids and states of the rows it writes and
// the row lists of its models. When the database rolls the save back,
// restore() puts them back, so that the next save inserts again what was
// not stored and updates only rows that exist. Rows a model lets go of
// during the save stay alive until this state is gone.
class DocumentSaveState
{
public:
    DocumentSaveState() = default;
    ~DocumentSaveState();
    DocumentSaveState(const DocumentSaveState &) = delete;
    DocumentSaveState &operator=(const DocumentSaveState &) = delete;

    // A row owned elsewhere (the document itself, its fiscal row, contact
    // or address); null is ignored.
    void addRecord(Record *row);

    // A model with every row it shows or still has to write.
    template<typename T>
    void addModel(SyncTableTemplate<T> *model)
    {
        if (!model)
            return;
        const typename SyncTableTemplate<T>::RowLists lists = model->rowLists();
        for (const QList<Record *> *list :
             {&lists.rows, &lists.pendingUpdates, &lists.pendingDeletes, &lists.pendingInserts}) {
            for (Record *row : *list)
                holdRow(row);
        }
        m_models.append([model, lists] { model->restoreRowLists(lists); });
    }

    // Puts every row and model back as it was when it was added.
    void restore();

private:
    void holdRow(Record *row);
    void keepValues(Record *row);

    struct Saved
    {
        Record *row;
        Record::Snapshot values;
    };

    QObject m_holder;
    QVector<Saved> m_saved;
    QSet<Record *> m_seen;
    QVector<Record *> m_held;
    QVector<std::function<void()>> m_models;
};
