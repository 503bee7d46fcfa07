/*
 * Gets reference checksums from a single Python run, sending each input as a line of hex and
 * reading back one decimal number per line.
 */
#include "PythonCrc8.h"

#include "TestEnv.h"

QList<int> pythonCrc8(const QList<QByteArray> &inputs)
{
    // crcmod wants the polynomial's top bit written out, so 0x1D becomes 0x11D.
    const char *script = R"PY(
import sys, crcmod
crc8 = crcmod.mkCrcFun(0x11D, initCrc=0xFF, rev=True, xorOut=0)
for line in sys.stdin.read().split():
    print(crc8(bytes.fromhex(line)))
)PY";
    QByteArray input;
    for (const QByteArray &bytes : inputs)
        input += bytes.toHex() + "\n";
    int code = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(), {"-c", script}, input, &code);
    QList<int> values;
    if (code != 0)
        return values;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            values << line.trimmed().toInt();
    }
    return values;
}
