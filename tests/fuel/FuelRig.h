#pragma once

#include "DocumentFixture.h"
#include "KomKon.h"
#include "LoggerImitator.h"
#include "PosCore.h"

#include <QJsonObject>

#include <memory>

class Document;
class T_Loger;

// A till with the controller on a fresh database: the configuration file
// written into the fixture's folder, the controller made from it and
// wired to one imitated logger at bus address 0x11.
class FuelRig
{
public:
    explicit FuelRig(DbFixture::Engine engine = DbFixture::Sqlite);
    ~FuelRig();

    bool isValid() const { return db.isValid(); }
    // Writes the configuration and makes the controller (again).
    bool start(const QJsonObject &config);
    // The controller as the program restarts it: a new one on the same file.
    void restart();
    // Ticks the controller through whole poll cycles (replies delivered
    // between the ticks).
    void cycles(int count);
    void tick();
    // One dispensing of nozzle 1 (quantity in hundredths) taken as an order.
    Document *takeOrder(quint32 quantity);

    T_Loger *logger(int index = 0) const;
    int orderCount() const;
    Document *lastOrder() const;
    // The read position the database holds for a logger name.
    QString storedPosition(const QString &name);

    DocumentFixture db;
    std::unique_ptr<PosCore> core;
    std::unique_ptr<KomKon> controller;
    LoggerImitator imitator{0x11};

    // Logger "L1" at 0x11 with nozzles 1 (factor 100, tank 1: item 1
    // "Kafa" at 12.10), 2 (factor 0), 4 (tank 9, not listed), 5 (factor
    // 1000, tank 2: item 3).
    static QJsonObject standardConfig(int bufferSize = 16);

private:
    void wire();
};
