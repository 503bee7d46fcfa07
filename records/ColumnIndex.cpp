/*
 * Answers "which row holds this text in this column" from hash tables that are built lazily.
 * setColumns() and invalidate() only mark the tables as out of date; the next find() rebuilds them
 * from the list it is given. The tables hold plain row pointers and positions, so find() needs the
 * same list until invalidate() is called. All three take the mutex, and rebuild() relies on find()
 * holding it.
 */
#include "ColumnIndex.h"

#include "Record.h"

#include <QMutexLocker>

void ColumnIndex::setColumns(const QStringList &columns)
{
    QMutexLocker locker(&m_mutex);
    m_columns = QSet<QString>(columns.cbegin(), columns.cend());
    m_valid = false;
}

void ColumnIndex::invalidate()
{
    QMutexLocker locker(&m_mutex);
    m_valid = false;
    m_index.clear();
    m_position.clear();
}

void ColumnIndex::rebuild(const QList<Record *> &rows)
{
    m_index.clear();
    m_position.clear();
    m_position.reserve(rows.size());
    for (const QString &column : qAsConst(m_columns)) {
        Column &entry = m_index[column];
        entry.byText.reserve(rows.size());
    }
    // Walking backwards keeps the first row in front: QMultiHash yields the latest insertion
    // first, so equal texts in rows 1 and 4 come out as 1, then 4. Prepending likewise leaves
    // `other` in list order, which lets find() stop early there.
    for (int i = rows.size() - 1; i >= 0; --i) {
        Record *row = rows.at(i);
        m_position.insert(row, i);
        for (auto it = m_index.begin(); it != m_index.end(); ++it) {
            const QVariant v = row->value(it.key());
            if (v.userType() == QMetaType::QString)
                it->byText.insert(v.toString(), row);
            else
                it->other.prepend(row);
        }
    }
    m_valid = true;
}

Record *ColumnIndex::find(const QList<Record *> &rows, const QString &column, const QString &value)
{
    QMutexLocker locker(&m_mutex);
    if (!m_valid)
        rebuild(rows);
    const Column &entry = m_index[column];
    const QVariant wanted(value);
    Record *best = nullptr;
    // One past the last position means nothing found yet; a row without a known position gets the
    // same number and is skipped.
    int bestPosition = rows.size();
    bool stale = false;
    for (auto it = entry.byText.constFind(value); it != entry.byText.constEnd() && it.key() == value; ++it) {
        Record *row = it.value();
        const int position = m_position.value(row, rows.size());
        if (position >= bestPosition)
            continue;
        if (row->value(column) == wanted) {
            best = row;
            bestPosition = position;
        } else {
            stale = true;
        }
    }
    for (Record *row : entry.other) {
        const int position = m_position.value(row, rows.size());
        if (position >= bestPosition)
            break;
        if (row->value(column) == wanted) {
            best = row;
            bestPosition = position;
            break;
        }
    }
    if (stale) {
        // A row changed under the index: answer by walking, rebuild later.
        m_valid = false;
        for (Record *row : rows) {
            if (row->value(column) == wanted)
                return row;
        }
        return nullptr;
    }
    return best;
}
