#pragma once

#include "Object.h"

// The counters of one dispenser nozzle as properties with change signals,
// for bindings by name. The working nozzle data of the loggers lives in
// FuelNozzle; nothing creates this class by itself.
class FuelDispenser : public Object
{
    Q_OBJECT
    Q_PROPERTY(bool valve READ valve WRITE setValve NOTIFY valveChanged)
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(int last READ last WRITE setLast NOTIFY lastChanged)
    Q_PROPERTY(int lastIndex READ lastIndex WRITE setLastIndex NOTIFY lastIndexChanged)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY totalChanged)
    Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)

public:
    Q_INVOKABLE explicit FuelDispenser(QObject *parent);
    Q_INVOKABLE FuelDispenser();

    bool valve() const { return m_valve; }
    int current() const { return m_current; }
    int last() const { return m_last; }
    int lastIndex() const { return m_lastIndex; }
    int total() const { return m_total; }
    double factor() const { return m_factor; }

signals:
    void valveChanged(int valve);
    void currentChanged(int current);
    void lastChanged(int last);
    void totalChanged(int total);
    void lastIndexChanged(int lastIndex);
    void factorChanged(double factor);

public slots:
    void setValve(int valve);
    void setCurrent(int current);
    void setLast(int last);
    void setTotal(int total);
    void setLastIndex(int lastIndex);
    void setFactor(double factor);

private:
    bool m_valve = false;
    int m_current = 0;
    int m_last = 0;
    int m_lastIndex = 0;
    int m_total = 0;
    double m_factor = 1.0;
};
