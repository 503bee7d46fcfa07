#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

class Document;

// The differences of an inventory count. An item's book quantity at the
// counted subject is what the stock views count: the lines of completed
// documents (status "ok") that brought it in (the subject is their
// customer) minus those that took it out (the subject is their supplier).
// Counts themselves (documents of kind "inventory" without a parent) move
// nothing and are left out; their difference documents do move goods. A
// counted item balances when its book quantity equals the count to the
// line precision (three decimals); every other counted item gets one line
// in the difference document, count minus book, booked into the subject.
class InventoryDifference
{
public:
    InventoryDifference(int countId, int subjectId);

    static QString description();

    // A counted line; lines of the same item add up.
    void addCounted(int itemId, double quantity, double price);

    // Reads the book quantities of the counted items on the connection;
    // false with lastError when the statement fails.
    bool readBook(QSqlDatabase db);

    // Count minus book of every counted item that does not balance.
    QMap<int, double> differences() const;

    // A new difference document (owned by the caller) with one line per
    // difference, completed and named as the count's child; null with
    // lastError when there is no document type of kind "inventory".
    Document *createDocument();

    QString lastError() const { return m_lastError; }

private:
    int m_countId;
    int m_subjectId;
    QMap<int, double> m_counted;
    QMap<int, double> m_prices;
    QMap<int, double> m_book;
    QString m_lastError;
};
