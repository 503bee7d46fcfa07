/*
 * Keeps running sums over document lines by remembering, for each line, the exact amounts it last
 * contributed. Adding a line stores its share and adds it in; removing takes the stored share out
 * again; an update swaps the stored share for a fresh one. A line's figures may therefore change
 * between calls, but the sums follow only once update is called. The stored share also names the
 * item the line is listed under, which is how it is found after its item has changed.
 */
#include "LineLedger.h"

#include "DocumentItem.h"

void LineLedger::clear()
{
    m_shares.clear();
    m_byItem.clear();
    m_sums = Sums();
}

LineLedger::Share LineLedger::shareOf(const DocumentItem *line)
{
    Share share;
    const LineArithmetic::Figures f = line->figures();
    share.itemId = line->itemId();
    share.sums.total = f.total();
    if (line->item())
        share.sums.taxBase = f.taxBase;
    if (f.exempt)
        share.sums.exemptTax = f.fullTax;
    share.sums.tax = f.taxAmount();
    share.sums.discount = Decimal::fromDouble(line->discount());
    share.sums.netValue = f.taxBase;
    share.sums.delivered = line->delivery() > 0 ? 1 : 0;
    return share;
}

void LineLedger::addShare(const Share &share)
{
    m_sums.total += share.sums.total;
    m_sums.taxBase += share.sums.taxBase;
    m_sums.exemptTax += share.sums.exemptTax;
    m_sums.tax += share.sums.tax;
    m_sums.discount += share.sums.discount;
    m_sums.netValue += share.sums.netValue;
    m_sums.delivered += share.sums.delivered;
}

void LineLedger::takeShare(const Share &share)
{
    m_sums.total -= share.sums.total;
    m_sums.taxBase -= share.sums.taxBase;
    m_sums.exemptTax -= share.sums.exemptTax;
    m_sums.tax -= share.sums.tax;
    m_sums.discount -= share.sums.discount;
    m_sums.netValue -= share.sums.netValue;
    m_sums.delivered -= share.sums.delivered;
}

void LineLedger::rebuild(const QList<Record *> &rows)
{
    // Cleared first because append skips a line already held, which would keep its old share.
    clear();
    for (Record *row : rows)
        append(static_cast<DocumentItem *>(row));
}

void LineLedger::append(DocumentItem *line)
{
    // A second append of the same line would count it twice.
    if (m_shares.contains(line))
        return;
    const Share share = shareOf(line);
    m_shares.insert(line, share);
    m_byItem[share.itemId].append(line);
    addShare(share);
}

void LineLedger::unlist(DocumentItem *line, int itemId)
{
    auto found = m_byItem.find(itemId);
    if (found == m_byItem.end())
        return;
    // Lines leave mostly from the end (a merged line moves there).
    const int position = found.value().lastIndexOf(line);
    if (position >= 0)
        found.value().remove(position);
    if (found.value().isEmpty())
        m_byItem.erase(found);
}

void LineLedger::remove(DocumentItem *line)
{
    auto found = m_shares.find(line);
    if (found == m_shares.end())
        return;
    // The stored share is subtracted, not a newly computed one: the line may have changed since it
    // was added.
    takeShare(found.value());
    unlist(line, found.value().itemId);
    m_shares.erase(found);
}

void LineLedger::update(DocumentItem *line, const QList<Record *> &rows)
{
    auto found = m_shares.find(line);
    if (found == m_shares.end())
        return;
    const Share fresh = shareOf(line);
    takeShare(found.value());
    addShare(fresh);
    // Read before the share is overwritten, as it names the list the line still stands in.
    const int oldItem = found.value().itemId;
    found.value() = fresh;
    if (oldItem == fresh.itemId)
        return;
    unlist(line, oldItem);
    // Rare (a line given another item): keep the item's list in row order.
    QVector<DocumentItem *> &list = m_byItem[fresh.itemId];
    const int position = rows.indexOf(line);
    int at = list.size();
    // Walks back past lines that come later in the rows: with listed lines at rows 1, 4 and 7 and
    // this one at 5, at goes from 3 to 2.
    while (at > 0 && rows.indexOf(list.at(at - 1)) > position)
        --at;
    list.insert(at, line);
}
