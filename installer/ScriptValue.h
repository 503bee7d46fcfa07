#pragma once

#include <QString>

// Texts the installer hands to a scenario script are pasted into its SQL
// between quotes; typed text and the central server's answers must not end
// that literal early. The stored value stays exactly the given text.
class ScriptValue
{
public:
    // The text escaped for a quoted literal of the current database type.
    static QString text(const QString &value);
    // The same for a component setting: the loader percent-decodes those,
    // so a "%" of the text is written as "%25".
    static QString property(const QString &value);
};
