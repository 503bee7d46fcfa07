// Fuzz entry for the hex reader's text: the older "~"-framing byte by byte,
// and every command it yields (or the input itself) through the card
// number checks, with checksum and Wiegand.
#include "HexCardText.h"
#include "FuzzEntry.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

volatile unsigned sink = 0;

void command(const QByteArray &cmd)
{
    if (!HexCardText::isCommandLetter(cmd.isEmpty() ? '\0' : cmd.at(0)))
        return;
    const QByteArray payload = cmd.mid(1);
    sink += int(HexCardText::checkXorCode(payload));
    sink += HexCardText::wiegandCode(payload).size();
    sink += HexCardText::codeText(payload).size();
}

} // namespace

void fuzzInput(unsigned char road, const QByteArray &rest)
{
    if (road & 1) {
        command(rest);
        return;
    }
    HexCardText::OldFraming framing(char(road >> 1 & 1));
    for (const char byte : rest) {
        QByteArray cmd;
        if (framing.take(byte, &cmd) == HexCardText::OldFraming::Command)
            command(cmd);
        if (framing.buffer().size() > HexCardText::OldFraming::maxCommand)
            __builtin_trap();
    }
}
