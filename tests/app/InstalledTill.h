#pragma once

#include <QString>
#include <QVariantMap>

// An SQLite file with a standard installation in it, as the installer's
// local kind leaves it: the schema, then the scenario with every question
// answered by its default or by the values given.
namespace InstalledTill {

bool install(const QString &file, const QString &scenario, const QVariantMap &answers = {});

// Values that keep a test off outside servers and serial lines.
QVariantMap offline();

} // namespace InstalledTill
