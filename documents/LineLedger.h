#pragma once

#include "Decimal.h"

#include <QHash>
#include <QList>
#include <QVector>

class DocumentItem;
class Record;

// What a line model keeps of each of its lines so that adding, merging and
// summing cost the same in a document of five hundred lines as in one of
// five: each line's share of the sums (exact, so shares can be added and
// taken away in any order) and the lines of each item in row order, where
// merging looks for an equal line.
class LineLedger
{
public:
    struct Sums
    {
        Decimal total;     // line totals
        Decimal taxBase;   // tax bases of the lines that have an item
        Decimal exemptTax; // full-rate tax of the exempt lines
        Decimal tax;       // tax amounts (0 on exempt lines)
        Decimal discount;  // discount amounts
        Decimal netValue;  // tax bases of all lines
        int delivered = 0; // lines with a quantity for delivery
    };

    void clear();
    // Every line of the rows, in row order.
    void rebuild(const QList<Record *> &rows);
    // A line appended after every line the ledger holds.
    void append(DocumentItem *line);
    void remove(DocumentItem *line);
    // The line's figures or item may have changed; rows give the row order
    // when the line moves to another item's list.
    void update(DocumentItem *line, const QList<Record *> &rows);

    bool contains(DocumentItem *line) const { return m_shares.contains(line); }
    int size() const { return m_shares.size(); }
    const Sums &sums() const { return m_sums; }
    // The lines of one item, in row order.
    QVector<DocumentItem *> linesOfItem(int itemId) const { return m_byItem.value(itemId); }

private:
    struct Share
    {
        Sums sums;
        int itemId = 0;
    };
    static Share shareOf(const DocumentItem *line);
    void addShare(const Share &share);
    void takeShare(const Share &share);
    void unlist(DocumentItem *line, int itemId);

    QHash<DocumentItem *, Share> m_shares;
    QHash<int, QVector<DocumentItem *>> m_byItem;
    Sums m_sums;
};
