/*
 * Holds the property values and announces changes. Each setter returns early when the new value
 * equals the stored one, so two properties bound to each other do not signal back and forth
 * endlessly. The value is stored before the signal, so a slot that reads the property sees the new
 * one.
 */
#include "FuelDispenser.h"

#include <QDebug>

FuelDispenser::FuelDispenser(QObject *parent)
    : Object(parent)
{
}

FuelDispenser::FuelDispenser()
    : FuelDispenser(nullptr)
{
}

void FuelDispenser::setValve(int valve)
{
    // The stored flag counts as 0 or 1, so 2 after 1 is a change of the
    // number but not of the flag.
    if (valve == int(m_valve))
        return;
    m_valve = valve != 0;
    emit valveChanged(int(m_valve));
}

void FuelDispenser::setCurrent(int current)
{
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged(current);
}

void FuelDispenser::setLast(int last)
{
    if (last == m_last)
        return;
    m_last = last;
    emit lastChanged(last);
}

void FuelDispenser::setTotal(int total)
{
    if (total == m_total)
        return;
    m_total = total;
    emit totalChanged(total);
}

void FuelDispenser::setLastIndex(int lastIndex)
{
    if (lastIndex == m_lastIndex)
        return;
    m_lastIndex = lastIndex;
    emit lastIndexChanged(lastIndex);
}

void FuelDispenser::setFactor(double factor)
{
    qWarning("Floating point comparison needs context sanity check");
    // The comparison is relative: from 1.0, a step of 1e-13 is no change. Against 0 only an exact
    // 0 counts as equal.
    if (qFuzzyCompare(m_factor, factor))
        return;
    m_factor = factor;
    emit factorChanged(factor);
}
