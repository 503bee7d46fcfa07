/*
 * Reads and rewrites the rows of `migration` for the updater tests. Reading goes through the
 * fixture's clientRows(), while exec() and setVersions() write on the connection that Baza hands
 * out, which has to be open by then.
 */
#include "UpdaterFixture.h"

#include "Baza.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace UpdaterFixture {

QStringList versions(const DbFixture &db)
{
    return db.clientRows(QStringLiteral("SELECT version FROM migration ORDER BY version"));
}

bool exec(const QStringList &statements)
{
    for (const QString &statement : statements) {
        QSqlQuery query(Baza::instance()->database());
        if (!query.exec(statement)) {
            qWarning() << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

bool setVersions(const QStringList &versions)
{
    if (!exec({QStringLiteral("DELETE FROM migration")}))
        return false;
    // The rows go in one by one, so a failed insert leaves the versions before it in the table. An
    // empty list leaves the table empty and counts as success.
    for (const QString &version : versions) {
        QSqlQuery query(Baza::instance()->database());
        query.prepare(QStringLiteral("INSERT INTO migration (version, apply_time) VALUES (?, 1)"));
        query.addBindValue(version);
        if (!query.exec())
            return false;
    }
    return true;
}

} // namespace UpdaterFixture
