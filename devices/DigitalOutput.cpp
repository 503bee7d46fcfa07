#include "DigitalOutput.h"

DigitalOutput::DigitalOutput(QObject *parent)
    : DigitalInput(parent)
{
}

bool DigitalOutput::wanted() const
{
    return m_wanted == 'X' ? value() : m_wanted == '1';
}

void DigitalOutput::setCharWanted(char wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    emit charWantedChanged(wanted);
    if (wanted != 'X')
        emit requestUpdate();
}

void DigitalOutput::setWanted(bool wanted)
{
    if (this->wanted() == wanted)
        return;
    m_wanted = wanted ? '1' : '0';
    emit wantedChanged(wanted);
}

bool DigitalOutput::isSet()
{
    return m_wanted == 'X' || value() == (m_wanted == '1');
}

void DigitalOutput::turnOn()
{
    turnTo('1');
}

void DigitalOutput::turnOff()
{
    turnTo('0');
}

// The command goes out every time, also when the wish was already there:
// a barrier that missed the first one gets it again.
void DigitalOutput::turnTo(char wanted)
{
    if (m_wanted != wanted) {
        m_wanted = wanted;
        emit charWantedChanged(wanted);
        emit requestUpdate();
    }
    sendValue();
}

void DigitalOutput::pulse(int ms)
{
    Q_UNUSED(ms)
}

void DigitalOutput::sendValue()
{
}
