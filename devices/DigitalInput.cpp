/*
 * Tracks a signal whose reading may become undetermined without making value() jump. The setters
 * first put the last known character back in place of '?', and transitionTo then compares it with
 * the new one to choose the signals.
 */
#include "DigitalInput.h"

DigitalInput::DigitalInput(QObject *parent)
    : Object(parent)
{
}

bool DigitalInput::value() const
{
    if (m_char == '1')
        return true;
    if (m_char == '0')
        return false;
    // Before the first known reading both characters are '?', which gives false.
    return m_lastKnown == '1';
}

void DigitalInput::setInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    m_inverted = inverted;
    emit invertedChanged(inverted);
}

void DigitalInput::setCharValue(char value)
{
    if (value == m_char)
        return;
    // After '1', '?', '1' the restored '1' equals the new value, so charValueChanged fires without
    // valueChanged.
    if (m_char == '?')
        m_char = m_lastKnown;
    else if (value == '?')
        m_lastKnown = m_char;
    transitionTo(value);
}

void DigitalInput::setValue(bool value)
{
    const char target = value ? '1' : '0';
    if (m_char == target)
        return;
    if (m_char == '?')
        m_char = m_lastKnown;
    transitionTo(target);
}

// Each test reads the current character anew: a slot connected to an
// earlier signal may have changed it.
void DigitalInput::transitionTo(char value)
{
    if (m_char == '1' && value == '0') {
        m_char = '0';
        emit valueChanged(false);
        emit onFalse();
    }
    if (m_char == '0' && value == '1') {
        m_char = '1';
        emit valueChanged(true);
        emit onTrue();
    }
    if (m_char == '?' && value == '1') {
        m_char = '1';
        emit valueChanged(true);
        emit onTrue();
    }
    m_char = value;
    emit charValueChanged(value);
}
