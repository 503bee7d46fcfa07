#pragma once

#include <QList>

class QObject;

// The holders that share one row. Not a notification list: the holder that
// removes the last entry deletes the row.
class Observable
{
public:
    Observable() = default;

    void addObserver(QObject *observer);
    void removeObserver(QObject *observer);
    int observerCount() const { return m_observers.size(); }
    bool hasObserver(QObject *observer) const { return m_observers.contains(observer); }

private:
    QList<QObject *> m_observers;
};
