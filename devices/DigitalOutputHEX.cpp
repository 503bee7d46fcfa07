/*
 * Turns output operations into command bytes and emits them through sent(); delivery is up to
 * whatever is connected to that signal. The base class's turnOn() and turnOff() arrive here
 * through sendValue().
 */
#include "DigitalOutputHEX.h"

DigitalOutputHEX::DigitalOutputHEX(QObject *parent)
    : DigitalOutput(parent)
{
}

char DigitalOutputHEX::pulseLetter(int ms)
{
    // Whole units of 5 ms; the steps grow as v(k+1) = floor(1.25 v(k)) + 1.
    const int units = qMax(ms, 5) / 5;
    // For 500 ms units is 100; the steps run 1, 2, 3, 4, 6, 8 and on to 93 and 117, so the letter
    // is 'q', 585 ms.
    int step = 1;
    for (int k = 0; k < 25; ++k) {
        if (step >= units)
            return char('a' + k);
        step = step * 5 / 4 + 1;
    }
    return 'z';
}

void DigitalOutputHEX::pulse(int ms)
{
    QByteArray command(1, inverted() ? 'b' : 'p');
    command.append(pulseLetter(ms));
    write(command);
}

void DigitalOutputHEX::sendValue()
{
    // No wish ('X') counts as off. An inverted output that is wanted on gets "i0".
    const bool on = charWanted() == '1';
    write(on != inverted() ? QByteArrayLiteral("i1") : QByteArrayLiteral("i0"));
}

void DigitalOutputHEX::pass()
{
    if (m_passCommand.size() == 2)
        write(m_passCommand.toUtf8());
    else
        pulse(500);
}

void DigitalOutputHEX::write(const QByteArray &data)
{
    emit sent(data);
}

void DigitalOutputHEX::read(const QByteArray &data)
{
    emit received(data);
}

void DigitalOutputHEX::setPassCommand(QString passCommand)
{
    if (passCommand == m_passCommand)
        return;
    m_passCommand = passCommand;
    emit passCommandChanged(passCommand);
}
