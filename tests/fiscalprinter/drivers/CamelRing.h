#pragma once

#include "Camel.h"

#include <QByteArray>
#include <QList>

// The driver's ring from the current command on, as the roll call will write it.
inline QList<QByteArray> pending(const Camel &c)
{
    QList<QByteArray> out;
    for (int i = c.citanje; i != c.upis; i = (i + 1) % Camel::ringSize)
        out << c.komande[i];
    return out;
}
