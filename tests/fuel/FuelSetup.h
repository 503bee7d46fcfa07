#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The controller's configuration file, written into the current (test)
// folder: ./data/petrol/config.json.
namespace FuelSetup {

bool writeConfig(const QJsonObject &config);
bool writeConfigText(const QByteArray &text);

// A nozzle entry and a logger entry with one display of those nozzles.
QJsonObject nozzle(int id, int address, double factor, int tank);
QJsonObject logger(int id, int address, const QString &name, const QJsonArray &nozzles, int bufferSize = 16);
// Tank 1 holds item 1 ("Kafa", 12.10 of the line fixture), tank 2 item 3.
QJsonArray tanks();

} // namespace FuelSetup
