#pragma once

#include "FP1000.h"

// Datecs FP-700, the shops' default printer: as the FP-1000.
class FP700 : public FP1000
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FP700(QObject *parent = nullptr);
};
