/*
 * Deletes a stored contact on the condition that no document names it, and prints contacts for the
 * log. Test and deletion travel in one SQL statement, so callers need no separate look at the
 * documents beforehand.
 */
#include "Contact.h"

#include "Baza.h"
#include "SqlQuery.h"

#include <QSqlError>
#include <QSqlQuery>

Contact::Contact()
{
    m_tableName = QStringLiteral("contact");
}

Contact::~Contact() = default;

int Contact::deleteUnnamed(int id, QString *error)
{
    // Ids of 0 or below are not sent to the database and count as nothing deleted.
    if (id <= 0)
        return 0;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("DELETE FROM contact WHERE id = ? "
                                 "AND NOT EXISTS (SELECT 1 FROM document WHERE contact_id = ?)"));
    // Bound twice, once for each positional placeholder.
    query.addBindValue(id);
    query.addBindValue(id);
    if (!execQuery(query)) {
        const QString reason = query.lastError().text();
        qCritical() << "Kontakt" << id << "nije obrisan:" << reason;
        if (error)
            *error = reason;
        return -1;
    }
    // 0 covers both an unknown id and a contact still named; *error is left untouched in either
    // case.
    const int deleted = query.numRowsAffected() > 0 ? 1 : 0;
    if (deleted)
        qDebug() << "Obrisan kontakt" << id;
    return deleted;
}

QDebug operator<<(QDebug debug, const Contact *contact)
{
    QDebugStateSaver saver(debug);
    if (!contact)
        return debug << "Kontakt: nullptr";
    debug.nospace() << "Kontakt: " << contact->id() << " - " << contact->name();
    return debug;
}
