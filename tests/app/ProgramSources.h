#pragma once

#include <QString>
#include <QStringList>

// The program's own source files, for tests that check what the sources
// name (resource paths, classes made by name) against what the program
// builds: every folder of the checkout but the tests, the benchmarks and
// build output (tests name made-up paths and classes on purpose).
namespace ProgramSources {

// The files whose names end in one of the suffixes.
QStringList files(const QStringList &suffixes);
QString text(const QString &file);
// The line of a position in a text, counted from 1.
int lineOf(const QString &text, int position);

} // namespace ProgramSources
