/*
 * Opens one end of the pseudo-terminal pair and wires it to the imitator both ways; without a
 * valid pair nothing is started.
 */
#include "DatecsLine.h"

#include <QObject>

DatecsLine::DatecsLine()
{
    if (!m_pty.isValid())
        return;
    m_line.setAddress(m_pty.b());
    m_line.setBaudRate(115200);
    m_line.start();
    QObject::connect(&m_line, &SerialPort::received, &device, &DatecsImitator::write);
    QObject::connect(&device, &DatecsImitator::received, &m_line, &SerialPort::write);
}

bool DatecsLine::isOpen() const
{
    return m_pty.isValid() && m_line.isOpen();
}
