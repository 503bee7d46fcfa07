/*
 * Translates between a letter-based text protocol and the card reader base class. Incoming data
 * passes from read, directly or through the older framing, to execute, which picks the action by
 * the first letter; card numbers go on to cardCommand, which decodes or verifies them before
 * checkCode. Outgoing commands all end in write, which only emits sent, so the transport has to be
 * connected to that signal.
 */
#include "CardReaderHEX.h"

#include <QDebug>

CardReaderHEX::CardReaderHEX(QObject *parent)
    : CardReader(parent)
    , m_old(0)
{
    setType(QStringLiteral("mifare"));
    m_address = 0;
}

void CardReaderHEX::blink() { write("b"); }
void CardReaderHEX::identify() { write("a"); }
void CardReaderHEX::bell() { write("uP"); }
void CardReaderHEX::unlock() { write("d"); }

void CardReaderHEX::acceptOld()
{
    write(QByteArray("~") + char(m_address) + "s\r\n");
}

void CardReaderHEX::refuseOld()
{
    write(QByteArray("~") + char(m_address) + "z\r\n");
}

void CardReaderHEX::onSuccess()
{
    // The configured message is emitted before the base class does its own handling of the result.
    write(m_successMessage.toUtf8());
    CardReader::onSuccess();
}

void CardReaderHEX::onFailure()
{
    write(m_failureMessage.toUtf8());
    CardReader::onFailure();
}

void CardReaderHEX::write(QByteArray data)
{
    emit sent(data);
}

void CardReaderHEX::read(QByteArray data)
{
    if (data.isEmpty())
        return;
    emit received(data);
    // Address 0 means the payload arrives without framing and is one whole command. "04A1B2C3D4"
    // becomes "k04A1B2C3D4", while a number starting with a lower-case hex letter would be taken
    // for a command, so its first letter must be upper case.
    if (m_address != 0) {
        readOld(data);
        return;
    }
    // A payload that does not start with a command letter is a bare card number.
    if (HexCardText::isCommandLetter(data.at(0)))
        execute(data);
    else
        execute(QByteArray("k") + data);
}

void CardReaderHEX::readOld(QByteArray data)
{
    // One call may carry a fragment or several commands; the parser keeps its state between calls,
    // and each finished command runs before the next byte is looked at.
    for (const char byte : qAsConst(data)) {
        QByteArray command;
        switch (m_old.take(byte, &command)) {
        case HexCardText::OldFraming::Command:
            execute(command);
            break;
        case HexCardText::OldFraming::Overflow:
            qWarning() << objectName() << "predugacka komanda, odbacena";
            break;
        case HexCardText::OldFraming::Nothing:
            break;
        }
    }
}

void CardReaderHEX::execute(QByteArray cmd)
{
    // An empty command becomes a zero letter and falls to the warning instead of reading past the
    // end.
    const char letter = cmd.isEmpty() ? '\0' : cmd.at(0);
    switch (letter) {
    case 'k':
        cardCommand(cmd.mid(1));
        return;
    case 't':
        emit buttonPressed();
        return;
    // Accepted without action, which keeps it out of the unknown-command warning.
    case 'b':
        return;
    default:
        qWarning() << objectName() << "nepoznata komanda " << cmd;
    }
}

void CardReaderHEX::cardCommand(const QByteArray &payload)
{
    // Wiegand mode wins over the checksum setting, which is not consulted on this path.
    if (m_wiegand) {
        const QString code = HexCardText::wiegandCode(payload);
        qDebug() << objectName() << " primaknuta kartica " << code;
        checkCode(code);
        return;
    }
    qDebug() << objectName() << " primaknuta kartica " << payload;
    if (m_checksum) {
        // "1234567808" passes, since 12 ^ 34 ^ 56 ^ 78 gives 08 in hex and the fifth byte cancels
        // it. A failed check ends here, so checkCode never sees that number.
        switch (HexCardText::checkXorCode(payload)) {
        case HexCardText::CodeCheck::BadChecksum:
            qCritical() << objectName() << " kod " << payload << " nije ispravan, pogresna check-suma";
            return;
        case HexCardText::CodeCheck::BadLength:
            qCritical() << objectName() << " checksum provjera ukljucena " << payload << ", mora imati 10 karaktera";
            return;
        case HexCardText::CodeCheck::Accepted:
            break;
        }
    }
    // The check byte stays in the code: all ten characters are passed on.
    checkCode(HexCardText::codeText(payload));
}

void CardReaderHEX::setChecksum(bool arg)
{
    // Setting the same value again emits nothing, which keeps two-way bindings from looping; the
    // other setters follow the same rule.
    if (m_checksum == arg)
        return;
    m_checksum = arg;
    emit checksumChanged(arg);
}

void CardReaderHEX::setWiegand(bool arg)
{
    if (m_wiegand == arg)
        return;
    m_wiegand = arg;
    emit wiegandChanged(arg);
}

void CardReaderHEX::setSuccessMessage(QString successMessage)
{
    if (m_successMessage == successMessage)
        return;
    m_successMessage = successMessage;
    emit successMessageChanged(successMessage);
}

void CardReaderHEX::setFailureMessage(QString failureMessage)
{
    if (m_failureMessage == failureMessage)
        return;
    m_failureMessage = failureMessage;
    emit failureMessageChanged(failureMessage);
}
