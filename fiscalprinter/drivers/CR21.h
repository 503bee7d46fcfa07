#pragma once

#include "QUORION.h"

// QUORION CR 21: a narrow cash register with a twelve-character display.
class CR21 : public QUORION
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CR21(QObject *parent = nullptr);
};
