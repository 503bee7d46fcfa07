#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// An SQLite file with a standard installation in it, as the installer's
// local kind leaves it: the schema, then the scenario with every question
// answered by its default or by the values given.
namespace InstalledTill {

bool install(const QString &file, const QString &scenario, const QVariantMap &answers = {});

// Values that keep a test off outside servers and serial lines.
QVariantMap offline();

// The rows the README has a newcomer add with sqlite3: a tax, the item
// 1001 "Kafa" at 1.50, the document type "Prodaja" and cash.
extern const char *const readmeRows;
// Runs the SQL on the file with the sqlite3 command line, as a user would.
bool addRows(const QString &file, const QByteArray &sql);
// The standard installations' administrator logs in and the program starts
// on the installed file as main starts it. Empty, or why it did not.
QString start();

} // namespace InstalledTill
