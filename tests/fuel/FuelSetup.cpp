/*
 * Builds the controller's configuration as JSON and writes it below the current folder. The small
 * builders nest: nozzle() entries go into logger(), and loggers and tanks() into the object for
 * writeConfig(). Invalid text can be written through writeConfigText(), which checks no syntax.
 */
#include "FuelSetup.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace FuelSetup {

bool writeConfigText(const QByteArray &text)
{
    if (!QDir().mkpath(QStringLiteral("data/petrol")))
        return false;
    QFile file(QStringLiteral("data/petrol/config.json"));
    // Truncate drops the rest of a longer earlier file, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool writeConfig(const QJsonObject &config)
{
    return writeConfigText(QJsonDocument(config).toJson());
}

QJsonObject nozzle(int id, int address, double factor, int tank)
{
    return {{"id", id}, {"address", address}, {"factor", factor}, {"tank", tank}};
}

QJsonObject logger(int id, int address, const QString &name, const QJsonArray &nozzles, int bufferSize)
{
    return {{"id", id},
            {"address", address},
            {"name", name},
            {"top", 0},
            {"left", 0},
            {"bufferSize", bufferSize},
            {"display", QJsonArray{QJsonObject{{"noozle", nozzles}}}}};
}

QJsonArray tanks()
{
    return {QJsonObject{{"id", 1}, {"item", 1}}, QJsonObject{{"id", 2}, {"item", 3}}};
}

} // namespace FuelSetup
