/*
 * Keeps the occupancy in the logger and the capacity and reservations in plain members; the other
 * counts are computed from these on demand. occupy(), vacate() and the confirm calls change the
 * occupancy through setOccupied(), which also announces the counts that depend on it. The reserve,
 * confirm and cancel calls return false when they refuse a count, while setOccupied() and the two
 * reservation setters take any value.
 */
#include "Stock.h"

#include "ValueLogger.h"

#include <QDebug>

Stock::Stock(QObject *parent)
    : QObject(parent)
    , m_logger(new ValueLogger(QString(), QVariant(), true))
{
    m_logger->setParent(this);
    // The logger's lines carry the counter's name.
    connect(this, &QObject::objectNameChanged, m_logger, &QObject::setObjectName);
}

int Stock::occupied() const
{
    return m_logger->value().toInt();
}

void Stock::setOccupied(int occupied)
{
    const int old = this->occupied();
    if (occupied == old)
        return;
    // Transitions are judged on the old occupancy, before anything changes.
    if (old > 0 && old == m_capacity && occupied < old)
        emit endFull();
    if (old <= 0 && occupied != 0)
        emit endEmpty();
    // Stored before the signals below, so that their handlers and the computed counts see the new
    // occupancy.
    m_logger->setValue(occupied);
    emit occupiedChanged(occupied);
    emit engagedChanged(engaged());
    if (m_capacity != 0)
        emit vacantChanged(vacant());
    emit availableSpaceChanged(availableSpace());
    emit availableItemChanged(availableItem());
    emitStateSignals();
}

void Stock::emitStateSignals()
{
    // Both signals repeat on each call while the state holds, not just on entering it. With
    // capacity 10, 8 occupied and 2 reserved, the available space is 0 and full() goes out.
    if (m_capacity != 0 && availableSpace() == 0)
        emit full();
    if (engaged() == 0)
        emit empty();
}

void Stock::setCapacity(int capacity)
{
    if (capacity < 0) {
        qCritical() << objectName() << " Kapacitet ne moze biti negativan broj" << capacity;
        return;
    }
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    emit capacityChanged(capacity);
}

void Stock::setReservedSpace(int reservedSpace)
{
    if (reservedSpace == m_reservedSpace)
        return;
    m_reservedSpace = reservedSpace;
    emit reservedSpaceChanged(reservedSpace);
    emit engagedChanged(engaged());
    emit availableSpaceChanged(availableSpace());
    emitStateSignals();
}

void Stock::setReservedItem(int reservedItem)
{
    if (reservedItem == m_reservedItem)
        return;
    m_reservedItem = reservedItem;
    emit reservedItemChanged(reservedItem);
}

void Stock::loadOccupied()
{
    // The object name is read once, here, so it has to be set before this call.
    m_logger->setName(objectName());
}

bool Stock::canOccupy(int count) const
{
    // Unlimited is tested first, because with capacity 0 and 5 occupied availableSpace() is -5.
    return m_capacity == 0 || availableSpace() >= count;
}

bool Stock::canVacate(int count) const
{
    return availableItem() >= count;
}

bool Stock::isFull() const
{
    return m_capacity != 0 && availableSpace() <= 0;
}

bool Stock::isEmpty() const
{
    return engaged() == 0;
}

void Stock::occupy(int count)
{
    setOccupied(occupied() + count);
}

void Stock::vacate(int count)
{
    setOccupied(occupied() - count);
}

bool Stock::reserveSpace(int count)
{
    if (count == 0)
        return true;
    if (count > 0 && m_capacity != 0 && availableSpace() < count) {
        qWarning() << objectName() << "slobodno " << availableSpace() << "ne moze se rezervisati" << count;
        return false;
    }
    // A negative count gives places back: with 2 reserved, -2 passes and -3 is refused.
    if (count < 0 && m_reservedSpace < -count) {
        qWarning() << objectName() << "rezervisano " << m_reservedSpace << "ne moze se otkazati" << count;
        return false;
    }
    setReservedSpace(m_reservedSpace + count);
    return true;
}

bool Stock::confirmReservedSpace(int count)
{
    if (count > m_reservedSpace) {
        qWarning() << objectName() << "rezervisano " << m_reservedSpace << "ne moze se potvrditi" << count;
        return false;
    }
    // The reservation is given up first. With capacity 10, 8 occupied and 2 reserved, confirming 1
    // takes the available space from 0 to 1 and back to 0; the other order would show listeners
    // -1.
    reserveSpace(-count);
    setOccupied(occupied() + count);
    return true;
}

bool Stock::reserveItem(int count)
{
    if (m_reservedItem + count > occupied())
        return false;
    if (count != 0) {
        m_reservedItem += count;
        emit reservedItemChanged(m_reservedItem);
    }
    return true;
}

bool Stock::confirmReservedItem(int count)
{
    if (count > m_reservedItem) {
        qWarning() << objectName() << "rezervisan " << m_reservedItem << "ne moze se potvrditi" << count;
        return false;
    }
    reserveItem(-count);
    setOccupied(occupied() - count);
    return true;
}

bool Stock::cancelReservedItem(int count)
{
    if (count > m_reservedItem) {
        qWarning() << objectName() << "rezervisan " << m_reservedItem << "ne moze se otkazati" << count;
        return false;
    }
    if (count == 0)
        return true;
    // Unlike reserveItem() with a negative count, this does not compare the remaining reservations
    // with the occupancy, so cancelling works even when fewer places are occupied than reserved.
    m_reservedItem -= count;
    emit reservedItemChanged(m_reservedItem);
    return true;
}
