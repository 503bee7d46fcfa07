#pragma once

#include <QString>

class QObject;
class QWebSocket;

// Who may have an intake print or reprogram the fiscal printer. A server
// open to every address may not: it needs a list of the addresses it
// admits, or (for web sockets) a token that the client presents.
namespace IntakeAccess {

// True when the client presented `token` as "Authorization: Bearer …" or as
// the query item "token" of the address it asked for. An empty token
// matches nothing.
bool presentsToken(const QWebSocket *ws, const QString &token);

// True unless `source` keeps an accept list (a server of the network
// folder) and that list is empty. Sources without one are in-process
// callers or connections this program opens itself.
bool sourceRestricted(const QObject *source);

} // namespace IntakeAccess
