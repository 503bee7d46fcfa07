/*
 * Hands out numbers from the table "sequence", each object mirroring one row's name, increment and
 * value in memory. byName() shares one object per name, and setName() makes sure the row exists
 * before the object takes the name. next() lets the database do the counting: advanceRow() updates
 * the row and copies the result into the members, and insertRow() steps in when there was no row
 * to update. The statements find their row by m_name, so the name has to be set before next() is
 * called.
 */
#include "Sequence.h"

#include "Baza.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

QMap<QString, Sequence *> &Sequence::sequences = *new QMap<QString, Sequence *>;

Sequence::Sequence(QObject *parent)
    : QObject(parent)
{
}

Sequence *Sequence::byName(const QString &name)
{
    // value() gives null for a name not in the map, which leads to the creation below.
    if (Sequence *sequence = sequences.value(name))
        return sequence;
    auto *sequence = new Sequence;
    sequence->setName(name);
    sequences.insert(name, sequence);
    return sequence;
}

void Sequence::setName(QString name)
{
    if (name == m_name)
        return;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    // Only the row's existence matters here. Its value and increment are not copied into the
    // object; that happens when advanceRow() runs.
    query.prepare(QStringLiteral("SELECT * FROM sequence where name = ?"));
    query.addBindValue(name);
    if (!execQuery(query)) {
        qCritical() << "Greška učitavanja sekvence " << name << query.lastError().text();
        return;
    }
    if (!query.next()) {
        // The new row gets only its name, so its other columns start with the table's defaults.
        query.prepare(QStringLiteral("INSERT INTO sequence (name) VALUES (?)"));
        query.addBindValue(name);
        if (execQuery(query)) {
            qDebug() << "Sekvenca kreirana " << name;
        } else {
            // Taken now because the query object is reused below, and preparing it again replaces
            // its last error.
            const QString error = query.lastError().text();
            // Another caller may have created the row in the meantime.
            query.prepare(QStringLiteral("SELECT * FROM sequence where name = ?"));
            query.addBindValue(name);
            if (!execQuery(query) || !query.next()) {
                qCritical() << "Greska kreiranja sekvence" << name << error;
                return;
            }
        }
    }
    // Reached only once the row is known to exist; after a failure the old name stays and no
    // signal is sent.
    m_name = name;
    emit nameChanged(name);
}

void Sequence::setIncrement(int increment)
{
    if (increment == m_increment)
        return;
    // Changes the object only. An existing row keeps its own increment, which advanceRow() reads
    // back over this one; insertRow() is what writes this number to the table.
    m_increment = increment;
    emit incrementChanged(increment);
}

void Sequence::setValue(qint64 value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

// Advances the row in a single statement and reads back what it wrote.
bool Sequence::advanceRow(bool *found)
{
    *found = false;
    const QSqlDatabase db = Baza::instance()->database();
    const bool mysql = db.driverName() == QLatin1String("QMYSQL");
    QSqlQuery query = sqlQuery(db);
    // MySQL keeps the new value per connection in LAST_INSERT_ID; SQLite
    // hands it back from the update itself.
    query.prepare(mysql ? QStringLiteral("UPDATE sequence SET value = LAST_INSERT_ID(value + increment) WHERE name = ?")
                        : QStringLiteral("UPDATE sequence SET value = value + increment WHERE name = ? RETURNING value, increment"));
    query.addBindValue(m_name);
    if (!execQuery(query)) {
        qCritical() << objectName() << "sekvenca nije azurirana" << m_name << query.lastError().text();
        return false;
    }
    if (mysql) {
        // No row of that name: the statement itself worked, so the result is true with *found
        // still false, which sends next() on to insertRow().
        if (query.numRowsAffected() < 1)
            return true;
        // Has to run on the connection that did the update. With value 41 and increment 1 the
        // update stores 42 and this reads 42, even if another connection has moved the row to 43
        // by then.
        query.prepare(QStringLiteral("SELECT LAST_INSERT_ID(), increment FROM sequence WHERE name = ?"));
        query.addBindValue(m_name);
        if (!execQuery(query) || !query.next()) {
            qCritical() << objectName() << "sekvenca nije azurirana" << m_name << query.lastError().text();
            return false;
        }
    } else if (!query.next()) {
        return true;
    }
    *found = true;
    const qint64 value = query.value(0).toLongLong();
    setIncrement(query.value(1).toInt());
    // The result is closed before setValue() emits its signal, so connected slots run with no open
    // cursor; value was copied out first because finish() ends access to the row.
    query.finish();
    setValue(value);
    return true;
}

bool Sequence::insertRow()
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("insert into sequence (name, value, increment) values (?,?,?)"));
    query.addBindValue(m_name);
    // The row starts with the first number already handed out: from the defaults 0 and 1 it stores
    // 1, and next() returns 1. The object follows only after the insert succeeded.
    query.addBindValue(m_value + m_increment);
    query.addBindValue(m_increment);
    if (execQuery(query)) {
        setValue(m_value + m_increment);
        return true;
    }
    qCritical() << objectName() << "sekvenca nije sacuvana" << m_name << query.lastError().text();
    return false;
}

qint64 Sequence::next()
{
    // found separates a statement that failed from one that matched no row; only the second case
    // may lead to an insert.
    bool found = false;
    if (!advanceRow(&found))
        return m_value;
    if (found || insertRow())
        return m_value;
    // Someone else created the row meanwhile: advance theirs.
    if (advanceRow(&found) && found)
        return m_value;
    return m_value;
}
