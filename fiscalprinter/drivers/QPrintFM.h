#pragma once

#include "QUORION.h"

// QUORION QPrint FM: wide paper and long item names, a short display.
class QPrintFM : public QUORION
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit QPrintFM(QObject *parent = nullptr);
};
