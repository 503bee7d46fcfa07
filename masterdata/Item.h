#pragma once

#include "Record.h"

#include <QDebug>
#include <QList>
#include <QMap>

class Collection;
class ItemImage;
class Tax;

// A good, a service or an item group (type 0): one row of table "item".
// Every sales line names one.
class Item : public Record
{
public:
    // The data a sale of the item requires (column `flags`, a bit set).
    enum Flag {
        Stock = 1,
        Size = 2,
        Color = 4,
        Serial = 8,
        Expires = 16,
        Produced = 32,
        Batch = 64,
        DOT = 128
    };

    Item();
    ~Item() override;

    // --- the group tree: filled by the tree rebuild, owning nothing
    QList<Collection *> parents;  // the groups that hold this item or group
    QList<Collection *> children; // the sub-groups of a group
    QList<Item *> items;          // the items filed directly in a group

    // --- columns
    QString code() const;
    QString barCode() const;
    QString partNumber() const;
    QString description() const;
    QString warranty() const;
    QString measure() const;
    double price() const;
    int typeId() const;
    int flags() const;
    int discountId() const;
    int statusId() const;
    QString fiscalName() const;

    void setPrice(double price);
    void setTaxId(int taxId);
    void setDescription(const QString &description);
    void setFlags(int flags);
    void setFlag(int flag, bool on);
    void setFiscalId(int fiscalId);

    // --- fiscal devices
    // The item's number in fiscal devices; one is drawn and stored the
    // first time a device asks. 0 when it could not be stored.
    int fiscalId();
    // The stored number without drawing one (for display).
    int storedFiscalId() const;
    Tax *tax() const;
    double taxPercent() const;
    double priceWithoutTax() const;
    int taxGroup() const;

    // --- groups, pictures and relations
    bool isInCollection(int collectionId) const;
    QList<Collection *> collections() const;
    ItemImage *image() const;
    QString imagePath() const;
    QMap<int, Item *> parentItems(const QString &layer) const;
    QMap<int, Item *> ancestorItems(const QString &layer, int depth) const;

    static bool differs(const Item *a, const Item *b);

private:
    bool isInCollection(int collectionId, QList<const Item *> &visited) const;
};

QDebug operator<<(QDebug debug, const Item *item);
