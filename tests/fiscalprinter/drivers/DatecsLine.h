#pragma once

#include "DatecsImitator.h"
#include "SerialFixture.h"
#include "SerialPort.h"

// An imitated Datecs device on one end of a socat pty pair: the program
// opens the other end, port(), by name as it opens a real printer's line.
class DatecsLine
{
public:
    DatecsLine();
    DatecsLine(const DatecsLine &) = delete;
    DatecsLine &operator=(const DatecsLine &) = delete;

    // The pair is made and the device listens on its end.
    bool isOpen() const;
    // The end the program's fiscal printer is set to.
    QString port() const { return m_pty.a(); }

    DatecsImitator device;

private:
    PtyPair m_pty;
    SerialPort m_line;
};
