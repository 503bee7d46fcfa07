#include "DocumentSaveState.h"

DocumentSaveState::~DocumentSaveState()
{
    // A row that a model let go of during the save (a deleted line) is
    // deleted now, when nobody else holds it.
    for (Record *row : qAsConst(m_held)) {
        row->removeObserver(&m_holder);
        if (row->observerCount() == 0)
            delete row;
    }
}

void DocumentSaveState::addRecord(Record *row)
{
    if (row)
        keepValues(row);
}

void DocumentSaveState::holdRow(Record *row)
{
    if (!row || m_seen.contains(row))
        return;
    keepValues(row);
    row->addObserver(&m_holder);
    m_held.append(row);
}

void DocumentSaveState::keepValues(Record *row)
{
    if (m_seen.contains(row))
        return;
    m_seen.insert(row);
    m_saved.append({row, row->snapshot()});
}

void DocumentSaveState::restore()
{
    for (const Saved &saved : qAsConst(m_saved))
        saved.row->restore(saved.values);
    for (const auto &model : qAsConst(m_models))
        model();
}
