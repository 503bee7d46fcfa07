#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct FuelNozzle;

// One dispenser display of a fuel data logger, as the controller's
// configuration lists it: its nozzles and a copy of the last dispensing of
// any of them, which the display form shows. Made by the controller's
// loader and kept for the life of the process.
struct FuelDisplay
{
    // The logger's name, and the logger's place in the configuration.
    QString name;
    int loggerIndex = 0;

    // --- the last dispensing (null times and zeros before the first)
    QDateTime start;
    QDateTime end;
    double amount = 0;
    double total = 0;
    double previousTotal = 0;
    double unitPrice = 0;
    int itemId = 0;
    int nozzleId = 0;
    int documentId = 0;

    QList<FuelNozzle *> nozzles;
};
