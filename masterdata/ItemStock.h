#pragma once

#include "Record.h"

#include <QDateTime>
#include <QDebug>
#include <QFlags>
#include <QObject>

class Item;
class Subject;

// One stock row of table "item_stock": how much of an item lies in a store
// (optionally at a location inside it), split by variant. The ids are the
// central server's; the table numbers nothing itself.
//
// Besides the table's columns a row may carry "reserve", "serial" and
// "price", which no schema creates: they come from the server's JSON or a
// setter and live in memory.
class ItemStock : public Record
{
    Q_GADGET

public:
    enum Option { Withheld = 1 };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    ItemStock();
    ~ItemStock() override;

    int itemId() const;
    int subjectId() const;
    int locationId() const;
    // The quantity on hand; with the reserve that a reserving line may take.
    double quantity(bool withReserve = false) const;
    double reserve() const;
    QString color() const;
    QString size() const;
    QString batch() const;
    QString serial() const;
    QString dot() const;
    QDateTime produced() const;
    QDateTime expires() const;
    int typeFlag() const;
    // The row's own price when it holds one, else its item's, else 0.
    double price() const;

    void setItemId(int itemId);
    void setSubjectId(int subjectId);
    void setLocationId(int locationId);
    void setQuantity(double quantity);
    void setReserve(double reserve);
    void setColor(const QString &color);
    void setSize(const QString &size);
    void setBatch(const QString &batch);
    void setSerial(const QString &serial);
    void setDot(const QString &dot);
    void setProduced(const QDateTime &produced);
    void setExpires(const QDateTime &expires);
    void setTypeFlag(int typeFlag);

    // Whether this row holds the same variant of its goods as the other:
    // size, colour, batch, serial number, DOT code and dates (to the
    // second) alike, an absent value alike to an empty one.
    bool sameVariant(const ItemStock &other) const;

    // Look-ups in the process-wide item and subject models; null for 0 or
    // an unknown id.
    Item *item() const;
    Subject *store() const;
    Subject *location() const;

    // The date-time columns, registered before the schema is read: not
    // every driver reports them as date-times, and the server's ISO texts
    // must reach MariaDB as date-times.
    static void registerColumnTypes();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ItemStock::Options)
Q_DECLARE_METATYPE(ItemStock::Options)

QDebug operator<<(QDebug debug, const ItemStock *stock);
