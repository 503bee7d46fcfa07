#include "ReceiptCounter.h"

#include "Record.h"

#include <QDebug>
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

int ReceiptCounter::stored(int objectId)
{
    // Read once: afterwards this object is the only writer of the row.
    if (!m_loaded && objectId > 0) {
        const Record row = propertyRow(objectId);
        m_last = qMax(m_last, row.value(QStringLiteral("value")).toInt());
        m_loaded = true;
    }
    return m_last;
}

bool ReceiptCounter::store(int objectId, int number)
{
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
    const int next = qMax(stored(objectId), known) + 1;
    return store(objectId, next) ? next : 0;
}

bool ReceiptCounter::remember(int objectId, int number)
{
    m_lastError.clear();
    if (number <= stored(objectId))
        return true;
    return store(objectId, number);
}
