#pragma once

#include "Record.h"

#include <QList>
#include <QSet>

// The rows a save is about to write, as they were before it: when the
// database rolls the save back, the rows get back their ids, states and
// pending changes, so the next save inserts again what was not stored
// instead of updating rows that do not exist.
class RecordJournal
{
public:
    // Remembers the row as it is now; a row kept already keeps its first
    // snapshot. The row must outlive the journal's restore() or clear().
    void keep(Record *row);
    bool contains(const Record *row) const { return m_kept.contains(row); }
    // Puts every kept row back, the last kept first, and forgets them.
    void restore();
    void clear();
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    struct Entry
    {
        Record *row;
        Record::Snapshot snapshot;
    };
    QList<Entry> m_entries;
    QSet<const Record *> m_kept;
};
