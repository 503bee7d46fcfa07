/*
 * Builds a list of INSERT statements and then runs them in order on one connection, letting the
 * database engine generate the bulk rows from a counter i. Ids, persons, areas and card codes are
 * plain arithmetic on i, so statements can refer to each other's rows without reading anything
 * back. Rows that others name are written first: subjects before the graph and cards, documents
 * before their events. Dialect supplies the SQL that differs between SQLite and MariaDB;
 * everything else is shared.
 */
#include "AccessBenchData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace AccessBenchData {

namespace {

// The few spots where the two dialects differ.
struct Dialect
{
    bool sqlite;

    // INSERT ... SELECT over i = 1..count.
    QString numbered(const QString &insert, const QString &select, int count) const
    {
        // SQLite's recursion emits 1 before it tests the limit, so a count of 0 would still insert
        // a row; callers pass at least 1. The other form reads MariaDB's virtual sequence tables,
        // such as seq_1_to_4.
        if (sqlite)
            return QStringLiteral("%1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
                                  "SELECT %2 FROM n")
                .arg(insert, select)
                .arg(count);
        return QStringLiteral("%1 SELECT %2 FROM (SELECT seq AS i FROM seq_1_to_%3) n").arg(insert, select).arg(count);
    }
    QString concat(const QString &text, const QString &number) const
    {
        // The parentheses are needed because || binds tighter than arithmetic in SQLite: 'K' || (5
        // * i) gives K10 for i = 2. The text goes between the quotes unescaped, so it must not
        // contain one.
        return sqlite ? QStringLiteral("'%1' || (%2)").arg(text, number)
                      : QStringLiteral("CONCAT('%1', %2)").arg(text, number);
    }
    QString div(const QString &a, int b) const
    {
        // Both forms drop the remainder, where a plain / on MariaDB would give a fraction: with b
        // = 9, 8 gives 0 and 9 gives 1.
        return sqlite ? QStringLiteral("((%1) / %2)").arg(a).arg(b) : QStringLiteral("((%1) DIV %2)").arg(a).arg(b);
    }
    // A moment so many seconds before now, as each engine stores it (SQLite:
    // the program's ISO text in UTC).
    QString ago(const QString &seconds) const
    {
        // The expression must not be negative, since SQLite's minus sign is glued in front: 7200
        // becomes '-7200 seconds'. arg() fills only %1 and leaves the letter codes of the time
        // format alone.
        return sqlite ? QStringLiteral("strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-' || (%1) || ' seconds')").arg(seconds)
                      : QStringLiteral("(NOW() - INTERVAL (%1) SECOND)").arg(seconds);
    }
};

} // namespace

// No transaction is started here, so unless the caller holds one, a failure leaves the earlier
// statements' rows behind. The ids are fixed, so start again from an empty database.
bool seed(const QSqlDatabase &db, int history, QString *error)
{
    const Dialect d{db.driverName() == QLatin1String("QSQLITE")};
    // An odd history is rounded down: 10001 gives 5000 visits, and 0 or 1 gives no past at all.
    const int visits = history / 2;
    // The past fills the last year, ending a day ago; a visit lasts 8 hours.
    const int step = qMax(1, 365 * 86400 / qMax(1, visits));
    // Higher i means more recent. With 5000 visits the step is 6307, so visit 1 was entered
    // 31621400 seconds ago and visit 5000 was entered 92707 seconds ago and left 63907 seconds
    // ago.
    const QString entered = QStringLiteral("86400 + (%1 - i + 1) * %2").arg(visits).arg(step);
    const QString left = QStringLiteral("86400 + (%1 - i + 1) * %2 - 28800").arg(visits).arg(step);
    // Keep the space after the modulo sign: this text is put into templates that get further arg()
    // calls, and "%10000" would be read as a place marker.
    const QString person = QStringLiteral("((i - 1) % %1 + 1)").arg(persons);
    const QString area = QStringLiteral("(%1 + i % %2)").arg(firstArea).arg(areas);

    QStringList sql;
    sql << QStringLiteral("INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, "
                          "code, report, fiscal, sync) VALUES (%1, 'Prisustvo', 'presence', NULL, 1, 0, 0, 0, 0, %1, "
                          "0, 0, 0)")
               .arg(presenceType);
    // Persons (every 50th not active), groups, areas, checkpoints.
    sql << d.numbered(QStringLiteral("INSERT INTO subject (id, name, code, status)"),
                      QStringLiteral("i, %1, %2, CASE WHEN i % 50 = 0 THEN 'neaktivan' ELSE 'aktivan' END")
                          .arg(d.concat(QStringLiteral("Osoba "), QStringLiteral("i")),
                               d.concat(QStringLiteral("P"), QStringLiteral("i"))),
                      persons);
    // Numbered subjects of one kind: ids from first, names and codes.
    const auto subjects = [&d](int first, const QString &name, const QString &code, int count) {
        // i counts from 1 and the ids from first, so group 20001 is "Grupa 1" with code G1.
        return d.numbered(QStringLiteral("INSERT INTO subject (id, name, code)"),
                          QStringLiteral("%1 + i - 1, %2, %3")
                              .arg(first)
                              .arg(d.concat(name, QStringLiteral("i")), d.concat(code, QStringLiteral("i"))),
                          count);
    };
    sql << subjects(firstGroup, QStringLiteral("Grupa "), QStringLiteral("G"), groups);
    sql << subjects(firstArea, QStringLiteral("Zona "), QStringLiteral("A"), areas);
    sql << subjects(firstCheckpoint, QStringLiteral("Prolaz "), QStringLiteral("C"), checkpoints);
    // Each person in one group; the last group has no rule, so its members
    // are refused everywhere. Every area limits its places.
    sql << d.numbered(QStringLiteral("INSERT INTO subject_graph (layer, parent_id, child_id, name, weight)"),
                      QStringLiteral("'group', %1 + i % %2, i, 'clan', 0").arg(firstGroup).arg(groups), persons);
    // The 36 rules pair each area with groups 20001 to 20009: i = 9 is area 30001 with group
    // 20009, i = 10 is area 30002 with group 20001. Group 20010, which holds persons 9, 19, 29 and
    // so on, gets none.
    sql << d.numbered(QStringLiteral("INSERT INTO subject_graph (layer, parent_id, child_id, name, weight)"),
                      QStringLiteral("'access', %1 + %2, %3 + (i - 1) % %4, '1111111 00:00 24:00', 0")
                          .arg(firstArea)
                          .arg(d.div(QStringLiteral("i - 1"), groups - 1))
                          .arg(firstGroup)
                          .arg(groups - 1),
                      areas * (groups - 1));
    // The weight carries the number of places. The persons inside at the start take 500 of the
    // 5000 in each area.
    sql << d.numbered(QStringLiteral("INSERT INTO subject_graph (layer, parent_id, child_id, name, weight)"),
                      QStringLiteral("'capacity', NULL, %1 + i - 1, 'mjesta', 5000").arg(firstArea), areas);
    // Cards: every 100th card beyond each person's first has run out.
    sql << d.numbered(QStringLiteral("INSERT INTO card (id, subject_id, code, type, valid_until)"),
                      QStringLiteral("i, %1, %2, 'mifare', CASE WHEN i > %3 AND i % 100 = 0 THEN '2020-01-01 00:00:00' "
                                     "ELSE NULL END")
                          .arg(person, d.concat(QStringLiteral("K"), QStringLiteral("i")))
                          .arg(persons),
                      cards);

    // The past: visit i of person ((i - 1) % persons) + 1 in area
    // 30001 + i % 4, entered at the area's first entry and left at its
    // first exit, closed and numbered, both events synchronised.
    if (visits > 0) {
        sql << d.numbered(QStringLiteral("INSERT INTO document (id, type_id, type, number, code, customer_id, "
                                         "supplier_id, location_id, issue_date, status, active)"),
                          QStringLiteral("i, %1, 'access', i, %2, %3, %4, %4, %5, 'ok', 3")
                              .arg(presenceType)
                              .arg(d.concat(QStringLiteral("H."), QStringLiteral("i")), person, area,
                                   d.ago(entered)),
                          visits);
        const QString event = QStringLiteral("INSERT INTO access (id, subject_id, document_id, checkpoint_id, "
                                             "enter_area_id, leave_area_id, access_time, granted, remote_id, "
                                             "duration, card_type, card_code, card_id)");
        // Visit i owns events 2i - 1 and 2i, so the ids never clash. Checkpoint and area both use
        // i % 4, which agrees with areaOf(), and the card is the person's first, whose id equals
        // the person's.
        sql << d.numbered(event,
                          QStringLiteral("2 * i - 1, %1, i, %2 + i % %3, %4, NULL, %5, 1, 2 * i - 1, 28800, 'mifare', "
                                         "%6, %1")
                              .arg(person)
                              .arg(firstCheckpoint)
                              .arg(areas)
                              .arg(area, d.ago(entered),
                                   d.concat(QStringLiteral("K"), person)),
                          visits);
        // Exits start at checkpoint 40026, the second half, and fill the leaving area instead of
        // the entered one.
        sql << d.numbered(event,
                          QStringLiteral("2 * i, %1, i, %2 + i % %3, NULL, %4, %5, 1, 2 * i, NULL, 'mifare', %6, %1")
                              .arg(person)
                              .arg(firstCheckpoint + checkpoints / 2)
                              .arg(areas)
                              .arg(area, d.ago(left),
                                   d.concat(QStringLiteral("K"), person)),
                          visits);
    }
    // Inside now: every fifth person, entered two hours ago.
    const int firstOpen = visits + 1;
    // Continues after the two events of each past visit: 5000 visits use ids 1 to 10000, so the
    // first open event is 10001.
    const int firstOpenEvent = 2 * visits + 1;
    // Person 5 * i reaches 10000 at i = 2000, so inside must stay at or below a fifth of persons.
    sql << d.numbered(QStringLiteral("INSERT INTO document (id, type_id, type, customer_id, supplier_id, location_id, "
                                     "issue_date, status, active)"),
                      QStringLiteral("%1 + i - 1, %2, 'access', 5 * i, %3, %3, %4, 'open', 3")
                          .arg(firstOpen)
                          .arg(presenceType)
                          .arg(area, d.ago(QStringLiteral("7200"))),
                      inside);
    // Row i belongs to the open document of the same i, and repeats its person, area and time so
    // that the two agree.
    sql << d.numbered(QStringLiteral("INSERT INTO access (id, subject_id, document_id, checkpoint_id, enter_area_id, "
                                     "access_time, granted, remote_id, card_type, card_code, card_id)"),
                      QStringLiteral("%1 + i - 1, 5 * i, %2 + i - 1, %3 + i % %4, %5, %6, 1, %1 + i - 1, 'mifare', "
                                     "%7, 5 * i")
                          .arg(firstOpenEvent)
                          .arg(firstOpen)
                          .arg(firstCheckpoint)
                          .arg(areas)
                          .arg(area, d.ago(QStringLiteral("7200")), d.concat(QStringLiteral("K"), QStringLiteral("5 * i"))),
                      inside);

    QSqlQuery query(db);
    for (const QString &statement : qAsConst(sql)) {
        // Stops at the first failure, since later statements build on earlier rows; the message
        // quotes only the first 200 characters of the SQL.
        if (!query.exec(statement)) {
            *error = statement.left(200) + QStringLiteral(": ") + query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace AccessBenchData
