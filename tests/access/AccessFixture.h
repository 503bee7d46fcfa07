#pragma once

#include "DocumentFixture.h"

#include <QJsonObject>

class AccessCenter;

// A site on a fresh database: the documents' fixture and
//
//   subjects  100 "Ana" (default status), 101 "Boris" ("active"),
//             102 "Ceca" ("neaktivan"), 103 "Dejan";
//             110 "Zaposleni" and 111 "Svi" (groups: 101 in 110, 110 in 111);
//             120 "Parking" (code A1), 121 "Hala" (code A2) areas;
//             130 "Ulaz", 131 "Izlaz" checkpoints
//   cards     1 A100 mifare of 100; 2 NOHOLDER mifare without holder;
//             3 OLD100 of 100, expired; 4 NEW100 of 100, valid from 2030;
//             5 B101 of 101
//   ingress   900 "Hala" (parent 121, child 130), 901 "Parking" (120, 130)
//   document type 7 "Prisustvo"
//
// Access rules are added by each test (rule()); the centre is made on
// demand and deleted with the fixture.
class AccessFixture : public DocumentFixture
{
public:
    explicit AccessFixture(DbFixture::Engine engine);
    ~AccessFixture();

    bool isValid() const { return m_valid; }
    // A subject graph row, stored and reloaded into the process-wide model.
    bool graph(const QString &layer, int parent, int child, const QString &name = QString(), int weight = 0);
    bool rule(int place, int subject, const QString &schedule = QStringLiteral("uvijek"), int weight = 0)
    {
        return graph(QStringLiteral("access"), place, subject, schedule, weight);
    }
    // Forget events and presence documents (tables and the centre's model).
    bool clearEvents();
    AccessCenter *center();
    void dropCenter();

private:
    bool m_valid = false;
    AccessCenter *m_center = nullptr;
};

#define ACCESS_FIXTURE(var)                                                   \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    AccessFixture var(DbFixture::engineOfRow());                              \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
