#pragma once

#include <QString>

class QCoreApplication;

// The program's language: the built-in catalogue ":/translation/<locale>.qm"
// (compiled from translation/<locale>.ts) installed in the application, as
// every start does it, also when the catalogue cannot be loaded. The
// translator belongs to the application. True when the catalogue loaded.
bool installAppTranslation(QCoreApplication *app, const QString &localeName);
