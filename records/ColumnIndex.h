#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class Record;

// A look-up index over the text values of chosen columns of a model's rows
// (barcodes, codes), so that a scan finds its row without walking them all.
// It is rebuilt on first use after the model says its rows changed; a hit
// is checked against the row itself, so a row edited in place is never
// returned for a value it no longer holds.
class ColumnIndex
{
public:
    void setColumns(const QStringList &columns);
    bool covers(const QString &column) const { return m_columns.contains(column); }
    void invalidate();

    // The first row in the list's order whose value equals the given text,
    // as the model's linear find would answer.
    Record *find(const QList<Record *> &rows, const QString &column, const QString &value);

private:
    struct Column
    {
        QMultiHash<QString, Record *> byText;
        // Rows whose value is not text compare by QVariant rules: scanned.
        QList<Record *> other;
    };

    void rebuild(const QList<Record *> &rows);

    QSet<QString> m_columns;
    QMutex m_mutex;
    bool m_valid = false;
    QHash<QString, Column> m_index;
    QHash<Record *, int> m_position;
};
