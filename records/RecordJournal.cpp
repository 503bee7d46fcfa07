/*
 * A list keeps the snapshots in order and a set tells which rows have one; restoring ends by
 * emptying both.
 */
#include "RecordJournal.h"

void RecordJournal::keep(Record *row)
{
    if (!row || m_kept.contains(row))
        return;
    m_kept.insert(row);
    m_entries.append(Entry{row, row->snapshot()});
}

void RecordJournal::restore()
{
    for (int i = m_entries.size() - 1; i >= 0; --i)
        m_entries.at(i).row->restore(m_entries.at(i).snapshot);
    clear();
}

void RecordJournal::clear()
{
    m_entries.clear();
    m_kept.clear();
}
