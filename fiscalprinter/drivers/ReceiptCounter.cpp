/*
 * Counts receipt numbers in memory and in one database row. Both public calls clear the last
 * error, load the stored number once, then write a higher one before they report success. A failed
 * read or write is refused with 0 or false. The loaded flag is not tied to an id, so one object
 * must serve one printer.
 */
#include "ReceiptCounter.h"

#include "Baza.h"
#include "Record.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {

const char *const propertyName = "lastReceiptId";

Record propertyRow(int objectId)
{
    Record row;
    row.setTableName(QStringLiteral("object_property"));
    row.dbLoadWhere(QStringLiteral("object_id = ? and name = ?"),
                    QVariantList{objectId, QString::fromLatin1(propertyName)});
    return row;
}

} // namespace

bool ReceiptCounter::stored(int objectId, int *last)
{
    // Read once: afterwards this object is the only writer of the row. A
    // read that fails is no "nothing stored": the number is not given out.
    if (!m_loaded && objectId > 0) {
        QSqlQuery query = sqlQuery(Baza::instance()->database());
        query.prepare(QStringLiteral("SELECT value FROM object_property WHERE object_id = ? AND name = ? "
                                     "ORDER BY id DESC"));
        query.addBindValue(objectId);
        query.addBindValue(QString::fromLatin1(propertyName));
        if (!execQuery(query)) {
            m_lastError = QStringLiteral("Zadnji broj fiskalnog racuna nije procitan: %1").arg(query.lastError().text());
            qCritical().noquote() << m_lastError;
            return false;
        }
        // The row with the highest id counts. qMax keeps a number already counted in memory while
        // the printer had no id.
        if (query.next())
            m_last = qMax(m_last, query.value(0).toInt());
        m_loaded = true;
    }
    *last = m_last;
    return true;
}

bool ReceiptCounter::store(int objectId, int number)
{
    // Set before the save, so a number whose write fails is skipped by the next reserve().
    m_last = number;
    if (objectId <= 0) {
        if (!m_warned)
            qWarning() << "Brojac fiskalnih racuna se ne cuva: stampac nema ID komponente";
        m_warned = true;
        return true;
    }
    Record row = propertyRow(objectId);
    if (row.id() <= 0) {
        row.setValue(QStringLiteral("name"), QString::fromLatin1(propertyName));
        row.setValue(QStringLiteral("object_id"), objectId);
    }
    row.setValue(QStringLiteral("value"), QString::number(number));
    if (row.dbSave())
        return true;
    m_lastError = QStringLiteral("Broj fiskalnog racuna %1 nije sacuvan: %2").arg(number).arg(row.lastError());
    return false;
}

int ReceiptCounter::reserve(int objectId, int known)
{
    m_lastError.clear();
    int last = 0;
    if (!stored(objectId, &last))
        return 0;
    // With 41 stored, known 45 gives 46 and known 0 gives 42.
    const int next = qMax(last, known) + 1;
    return store(objectId, next) ? next : 0;
}

bool ReceiptCounter::remember(int objectId, int number)
{
    m_lastError.clear();
    int last = 0;
    if (!stored(objectId, &last))
        return false;
    // A lower or equal number does not move the count back and costs no write.
    if (number <= last)
        return true;
    return store(objectId, number);
}
