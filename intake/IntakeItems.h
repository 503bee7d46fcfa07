#pragma once

#include <QString>

class Item;
class PaymentType;
class ReceiptItem;
class Tax;

// The master data an intake needs for what another program sells: the
// item master's row of the sender's item number, brought in memory (never
// saved) to the sender's name, price and tax, so that the fiscal printer
// programs the very item it sells; the tax row of a fiscal group; the
// payment type of a fiscal payment kind.
namespace IntakeItems {

// The item of that id, created and appended to the item model when there
// is none, with fiscal id = id and the given name, price and tax row.
// Null (with the reason in *error) for an id that no device can hold.
Item *update(int id, const QString &name, double price, int taxId, QString *error);

// A receipt line of the sender's item: the item brought up to date as
// update() does, with the tax row of the fiscal group, and the line made
// from it with the sender's name, unit price and quantity (no discount
// rule of the local item). False (with the reason in *error) when the id or
// the group cannot be printed.
bool makeLine(int id, const QString &name, int taxGroup, double price, double quantity, ReceiptItem *line,
              QString *error);

// The first tax row (lowest id) whose fiscal group is `group`; null when
// no row carries it.
Tax *taxOfGroup(int group);

// The payment type of a fiscal payment kind. Null (with the reason in
// *error) when no type of exactly that kind exists: a card payment is never
// printed as cash.
PaymentType *paymentType(int fiscalType, QString *error);

} // namespace IntakeItems
