#pragma once

#include <QSqlDatabase>
#include <QString>

// The site the access benchmarks run on, written straight into the tables
// (far faster than through the records): 10 000 persons in 10 groups, four
// areas with a capacity, 50 checkpoints (25 entries, 25 exits, spread over
// the areas), 100 000 cards, the rules that let nine groups into every area,
// and a past of closed presence documents with an entry and an exit event
// each, plus the documents of the persons inside right now.
//
// Ids: persons 1..persons, groups 20001.., areas 30001.., checkpoints
// 40001..; card c is "K<c>" of person ((c - 1) % persons) + 1.
namespace AccessBenchData {

constexpr int persons = 10000;
constexpr int groups = 10;
constexpr int areas = 4;
constexpr int checkpoints = 50;
constexpr int cards = 100000;
// Persons with an open presence document when the run starts.
constexpr int inside = 2000;

constexpr int firstGroup = 20001;
constexpr int firstArea = 30001;
constexpr int firstCheckpoint = 40001;
constexpr int presenceType = 7;

// Checkpoint k (0-based): the first half are entries, the rest exits; both
// halves go round the areas the same way.
inline bool isEntry(int k) { return k < checkpoints / 2; }
inline int areaOf(int k) { return firstArea + (k % (checkpoints / 2)) % areas; }
inline QString cardCode(int card) { return QStringLiteral("K%1").arg(card); }

// Writes the site and `history` past access events (half entries, half
// exits of history / 2 closed documents) into an empty database of either
// engine. The open documents of the persons inside come on top.
bool seed(const QSqlDatabase &db, int history, QString *error);

} // namespace AccessBenchData
