#pragma once

#include <QSet>
#include <QString>

// A log message as the cashier reads it on the screen. The log line names
// the component that raised it first (Object::setLastError, and the
// program's `qCritical() << objectName() << ...`), and the message stream
// puts its strings in quotes with escapes; on a till's status bar both are
// noise ("Upozorenje: \"Prodaja\" \"…\"", "Upozorenje: DocumentSearchForm
// Dokument je već…"). A component the installation named in words is the
// exception: "Serijski port za fiskalni: Port ne prima podatke…" says which
// port, so that name stays, set off by ": ". The log keeps the line as it
// was raised.
namespace ScreenText {

// The message with the strings the stream quoted read back as plain text,
// and without a leading one-token name of a component or window that lives
// now (a name in words is kept, followed by ": ").
QString fromLog(const QString &message);
// The same, the leading name being one of these (an empty one too).
QString fromLog(const QString &message, const QSet<QString> &names);
// The names of the registered components and of the live widgets (read in
// the GUI thread).
QSet<QString> liveNames();

} // namespace ScreenText
