// Fuzz entry for the hex reader's text: the older "~"-framing byte by byte,
// and every command it yields (or the input itself) through the card
// number checks, with checksum and Wiegand.
#include "HexCardText.h"
#include "QuietFuzzing.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    if (data[0] & 1) {
        command(rest);
        return 0;
    }
    HexCardText::OldFraming framing(char(data[0] >> 1 & 1));
    for (const char byte : rest) {
        QByteArray cmd;
        if (framing.take(byte, &cmd) == HexCardText::OldFraming::Command)
            command(cmd);
        if (framing.buffer().size() > HexCardText::OldFraming::maxCommand)
            __builtin_trap();
    }
    return 0;
}
