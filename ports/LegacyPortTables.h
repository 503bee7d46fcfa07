#pragma once

#include <QMap>

class CPort;
class Koncentrator;

// The older port layer's own tables: `Portovi` (packet ports), `PortoviVrste`
// (the names of the kinds) and `PortoviMux` (concentrators), on the main
// thread's default connection. The loaders turn rows into live objects kept
// for the life of the process in two maps by id; a later row with the same
// id replaces the map entry (the object it replaced stays alive).

// Creates `Portovi` and `PortoviVrste` with their default rows; a table that
// exists already gets a warning and no rows.
void createPortTables();
// A closed packet port per `Portovi` row, registered under "/Portovi/<id>".
void loadPorts();
void createConcentratorTable();
// A concentrator per `PortoviMux` row; runs after loadPorts(), whose map it reads.
void loadConcentrators();

QMap<int, CPort *> &legacyPorts();
QMap<int, Koncentrator *> &legacyConcentrators();
