#pragma once

#include "FP550.h"

// Daisy printers speak as the FP-550 does.
class Daisy : public FP550
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit Daisy(QObject *parent = nullptr);
};
