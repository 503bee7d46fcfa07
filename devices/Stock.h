#pragma once

#include <QObject>

class ValueLogger;

// Counts the places of a limited space, typically the bays of a car park:
// a capacity (0: unlimited), the occupied places, free places set aside for
// arrivals not yet in (reserved space) and occupied ones set aside for
// departures not yet out (reserved items). The occupancy is the value of a
// value logger named after the counter, so it survives restarts.
// Access points ask canOccupy/canVacate before occupy/vacate; nothing here
// clamps a count.
class Stock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int capacity READ capacity WRITE setCapacity NOTIFY capacityChanged)
    Q_PROPERTY(int occupied READ occupied WRITE setOccupied NOTIFY occupiedChanged)
    Q_PROPERTY(int reservedSpace READ reservedSpace WRITE setReservedSpace NOTIFY reservedSpaceChanged)
    Q_PROPERTY(int reservedItem READ reservedItem WRITE setReservedItem NOTIFY reservedItemChanged)
    Q_PROPERTY(int vacant READ vacant NOTIFY vacantChanged)
    Q_PROPERTY(int availableSpace READ availableSpace NOTIFY availableSpaceChanged)
    Q_PROPERTY(int availableItem READ availableItem NOTIFY availableItemChanged)
    Q_PROPERTY(int engaged READ engaged NOTIFY engagedChanged)

public:
    Q_INVOKABLE explicit Stock(QObject *parent = nullptr);

    ValueLogger *logger() const { return m_logger; }

signals:
    void capacityChanged(int capacity);
    void occupiedChanged(int occupied);
    void vacantChanged(int vacant);
    void engagedChanged(int engaged);
    void reservedSpaceChanged(int reservedSpace);
    void availableSpaceChanged(int availableSpace);
    void availableItemChanged(int availableItem);
    void reservedItemChanged(int reservedItem);
    void empty();
    void full();
    void endFull();
    void endEmpty();

public slots:
    // --- counts
    int capacity() const { return m_capacity; }
    int occupied() const;
    int vacant() const { return m_capacity - occupied(); }
    int reservedSpace() const { return m_reservedSpace; }
    int availableSpace() const { return m_capacity - occupied() - m_reservedSpace; }
    int engaged() const { return occupied() + m_reservedSpace; }
    int reservedItem() const { return m_reservedItem; }
    int availableItem() const { return occupied() - m_reservedItem; }

    void setCapacity(int capacity);
    // The only way the occupancy changes.
    void setOccupied(int occupied);
    void setReservedSpace(int reservedSpace);
    void setReservedItem(int reservedItem);
    // Binds the occupancy to the stored value under the counter's name.
    void loadOccupied();

    // --- questions (no side effects)
    bool canOccupy(int count = 1) const;
    bool canVacate(int count = 1) const;
    bool isFull() const;
    bool isEmpty() const;

    // --- moves
    void occupy(int count = 1);
    void vacate(int count = 1);
    bool reserveSpace(int count = 1);
    bool confirmReservedSpace(int count = 1);
    bool reserveItem(int count = 1);
    bool confirmReservedItem(int count = 1);
    bool cancelReservedItem(int count);

private:
    void emitStateSignals();

    ValueLogger *m_logger;
    int m_capacity = 0;
    int m_reservedSpace = 0;
    int m_reservedItem = 0;
};
