#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbFixture;

// What the value logger tables hold for one name, read back by the
// program's connection (numbers) and by the engine's own client (dates, given
// back in local time).
namespace LoggerRows {

QList<double> values(const QString &name);
QStringList dates(const DbFixture &db, const QString &name);
int count(const DbFixture &db, const QString &table);

} // namespace LoggerRows
