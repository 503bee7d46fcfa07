#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

struct FuelDisplay;
class Document;
class ValueLogger;

// One nozzle of a dispenser on a fuel data logger: its configuration, the
// counters of its last dispensing record, and the flags of the logger's
// last state record. Made by the controller's loader and kept for the
// life of the process.
struct FuelNozzle
{
    // --- configuration
    int id = 0;
    // The logger's name, " P" and the address.
    QString name;
    // The item of the nozzle's tank; 0 when the tank is not configured.
    int itemId = 0;
    int tank = 0;
    FuelDisplay *display = nullptr;
    quint8 address = 0;
    // Divides the counters of 'b' records.
    double factor = 0;

    // --- the last dispensing
    QDateTime start;
    QDateTime end;
    double amount = 0;
    double total = 0;
    double previousTotal = 0;
    double unitPrice = 0;
    int dispensedItemId = 0;
    int dispensedNozzleId = 0;
    // The order made for it; 0 until made (every dispensing record clears it).
    int documentId = 0;

    // --- the nozzle's bits of the last state record
    bool flagA = false;
    bool flagB0 = false;
    bool flagB1 = false;

    // Makes the last dispensing a closed order (type 11, status "ok") with
    // one line of the tank's item, stored in one transaction with the
    // logger's read position moved to nextPosition, and hands it to the
    // point-of-sale core's orders. True when the dispensing is taken: its
    // order is stored, or its item is unknown and only the position moved.
    // False when nothing was stored: the position stays, the record is
    // asked for again, and no order joins the list.
    bool makeDocument(ValueLogger *readPosition = nullptr, const QVariant &nextPosition = QVariant());

private:
    bool storeOrder(Document *document, ValueLogger *readPosition, const QVariant &nextPosition) const;
    void showOnDisplay() const;
};
