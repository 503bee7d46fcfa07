/*
 * Keeps each holder in the list at most once, so a single removal takes it out completely;
 * removing an absent holder changes nothing.
 */
#include "Observable.h"

void Observable::addObserver(QObject *observer)
{
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

void Observable::removeObserver(QObject *observer)
{
    m_observers.removeOne(observer);
}
