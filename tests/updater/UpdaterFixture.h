#pragma once

#include "DbFixture.h"

#include <QStringList>

class Updater;

// A fresh database of the current engine row with helpers for the table
// `migration`, and an updater made on it.
namespace UpdaterFixture {

// The versions in the table, oldest first.
QStringList versions(const DbFixture &db);
// Replaces the table's rows by these versions (apply time 1).
bool setVersions(const QStringList &versions);
// Runs statements on the test's connection; false and a warning on the first failure.
bool exec(const QStringList &statements);

} // namespace UpdaterFixture
