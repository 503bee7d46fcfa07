#pragma once

#include <QString>

class QObject;

// The component a device form is bound to by "setViewee(path)": found in
// the object registry by path or id and, with a class name, of that class.
// Null when it is missing or of another class, with the form's error line.
QObject *findViewee(const QObject *form, const QString &viewee, const QString &className = QString());
