/*
 * Creates and fills two tables in turn with one query object. Rows are inserted only right after
 * their own table was created, so a second run adds no duplicates.
 */
#include "StampacTables.h"

#include "SqlQuery.h"

#include <QDebug>
#include <QSqlError>
#include <QVariant>

void KreirajTabeleStampaca()
{
    QSqlQuery query = sqlQuery(QString());
    if (query.exec(QStringLiteral("CREATE TABLE StampaciVrste(ID INTEGER PRIMARY KEY,Vrsta VARCHAR(30))"))) {
        // The position becomes the ID, so the order must match Stampac::Vrsta: index 3 is
        // VrstaCustom.
        const char *kinds[] = {"NULL", "CAMEL", "DATECS", "CUSTOM", "EPSON"};
        query.prepare(QStringLiteral("Insert into StampaciVrste (Vrsta, ID)  values(?, ?)"));
        for (int id = 0; id < 5; ++id) {
            // Bound by position: the order follows the column list, Vrsta before ID.
            query.addBindValue(QString::fromLatin1(kinds[id]));
            query.addBindValue(id);
            query.exec();
        }
    } else {
        qWarning() << query.lastError().text();
    }

    // Tried even when the first table could not be created.
    if (!query.exec(QStringLiteral(
            "CREATE TABLE Stampaci(ID INTEGER PRIMARY KEY,VrstaID INTEGER DEFAULT 0,PortID INTEGER DEFAULT 0,Stampac VARCHAR(50))"))) {
        qWarning() << query.lastError().text();
        return;
    }
    // kind holds an ID of StampaciVrste: "Fiskalni" has 2, DATECS.
    const struct
    {
        const char *name;
        int id;
        int kind;
        int port;
    } printers[] = {{"UStampac1", 0, 3, 0}, {"VPort1", 1, 3, 0}, {"Fiskalni", 2, 2, 0},
                    {"UStampac2", 3, 3, 0}, {"VPort2", 4, 3, 2}};
    query.prepare(QStringLiteral("Insert into Stampaci (Stampac, ID, VrstaID, PortID)  values(?, ?, ?, ?)"));
    for (const auto &p : printers) {
        query.addBindValue(QString::fromLatin1(p.name));
        query.addBindValue(p.id);
        query.addBindValue(p.kind);
        query.addBindValue(p.port);
        query.exec();
    }
}
