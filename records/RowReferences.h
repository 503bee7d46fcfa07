#pragma once

#include <QString>

// Which stored rows point at a row, through the foreign keys the schema
// declares. A merge that replaces a whole table keeps a row that something
// stored still points at (a closed sale's line, a stock or barcode row),
// since SQLite does not enforce the keys and MariaDB would cascade or refuse.
class RowReferences
{
public:
    // "table.column" of the first stored row that refers to row `id` of
    // `table` (a row's reference to itself does not count); empty when none
    // does. A look-up that fails counts as a reference: the row stays.
    static QString referrer(const QString &table, int id);
};
