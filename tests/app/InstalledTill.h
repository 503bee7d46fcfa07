#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TestEnv {
class MysqlDatabase;
}

// A standard installation, as the installer's local kind leaves it: the
// schema, then the scenario (script names joined by commas, as the
// installer takes them) with every question answered by its default or by
// the values given.
namespace InstalledTill {

// Into a new SQLite file.
bool install(const QString &file, const QString &scenario, const QVariantMap &answers = {});
// Into the database the database service is set to now, which holds the
// schema (a fresh database on the test MariaDB).
bool installHere(const QString &scenario, const QVariantMap &answers = {});

// The scenario's scripts for the engine ("QSQLITE", "QMYSQL") as one text;
// empty when one of them is missing.
QString scriptText(const QString &engine, const QString &scenario);

// Into a fresh database of the test MariaDB when one is given (its
// schema first), else into a new SQLite file; the database service is set
// to it afterwards either way.
bool installOn(TestEnv::MysqlDatabase *mysql, const QString &file, const QString &scenario,
               const QVariantMap &answers = {});

// What a query gives on the till installOn() made, through the engine's
// own command line client as another program would read or change it:
// a line a row, the columns joined by "|"; {"sqlite3 failed"} or
// {"mariadb failed"} when the query did not run.
QStringList rowsOn(TestEnv::MysqlDatabase *mysql, const QString &file, const QString &query);

// Values that keep a test off outside servers and serial lines.
QVariantMap offline();

// The rows the README has a newcomer add with sqlite3: a tax and the item
// 1001 "Kafa" at 1.50 (the document and payment types come with the
// scenario).
extern const char *const readmeRows;
// Runs the SQL on the file with the sqlite3 command line, as a user would.
bool addRows(const QString &file, const QByteArray &sql);
// What a query gives on the file through the sqlite3 command line (while
// the program holds it open): a line a row, the columns joined by "|";
// {"sqlite3 failed"} when the query did not run.
QStringList rows(const QString &file, const QString &query);
// The standard installations' administrator logs in and the program starts
// on the installed file as main starts it. Empty, or why it did not.
QString start();

} // namespace InstalledTill
