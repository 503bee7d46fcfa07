/*
 * Checks the checksum routines against python's crcmod and binascii, and against fixed values.
 * routines() maps names to our functions and expected() runs the oracle script, which prints the
 * same names with its own results, so the comparison joins the two maps by key. A routine added to
 * one map needs the same name in the script. The remaining tests cover what the oracle cannot:
 * null pointers, negative lengths, byte order and the pair-shift rule, which is recomputed by
 * hand.
 */
#include "Checksum.h"
#include "TestEnv.h"

#include <QtTest>

#include <functional>

namespace {

using Fn = std::function<quint32(const QByteArray &)>;

// The cast gives unsigned bytes without copying, so the pointer is valid only as long as the
// QByteArray lives unchanged.
const uchar *u(const QByteArray &b)
{
    return reinterpret_cast<const uchar *>(b.constData());
}

// Our routines by the names the oracle script prints.
QMap<QString, Fn> routines()
{
    // Everything is widened to quint32 so that one function type fits 8, 16 and 32-bit results.
    // The "Array" entries call the QByteArray overloads, which must agree with the pointer and
    // length ones.
    return {
        {"crc32", [](const QByteArray &b) { return crc32(u(b), b.size()); }},
        {"crc16Ccitt", [](const QByteArray &b) { return quint32(crc16Ccitt(u(b), b.size())); }},
        {"crc16Dnp", [](const QByteArray &b) { return quint32(crc16Dnp(u(b), b.size())); }},
        {"crc16Modbus", [](const QByteArray &b) { return quint32(crc16Modbus(u(b), b.size())); }},
        {"crc16ModbusArray", [](const QByteArray &b) { return quint32(crc16Modbus(b)); }},
        {"crc16Arc", [](const QByteArray &b) { return quint32(crc16Arc(u(b), b.size())); }},
        {"crc16ArcArray", [](const QByteArray &b) { return quint32(crc16Arc(b)); }},
        {"crc8", [](const QByteArray &b) { return quint32(crc8(u(b), b.size())); }},
        {"crc16Mcu", [](const QByteArray &b) { return quint32(crc16Mcu(u(b), b.size())); }},
        {"crc16McuArray", [](const QByteArray &b) { return quint32(crc16Mcu(b)); }},
        {"checksumSum32", [](const QByteArray &b) { return quint32(checksumSum32(u(b), b.size())); }},
        {"checksumXor", [](const QByteArray &b) { return quint32(checksumXor(u(b), b.size())); }},
        {"checksumSum8", [](const QByteArray &b) { return quint32(checksumSum8(u(b), b.size())); }},
        {"checksumXor8", [](const QByteArray &b) { return quint32(checksumXor8(u(b), b.size())); }},
        {"crc16Reflected8005", [](const QByteArray &b) { return quint32(crc16Reflected8005(b)); }},
    };
}

// crcmod's catalogue and binascii, independent of our code.
const char *oracle = R"PY(
import sys, binascii, crcmod, crcmod.predefined as p
data = bytes.fromhex(sys.stdin.read().strip())
def swap(v): return ((v & 0xFF) << 8) | (v >> 8)
out = {
  'crc32': binascii.crc32(data) & 0xFFFFFFFF,
  'crc16Ccitt': p.mkCrcFun('crc-ccitt-false')(data),
  'crc16Dnp': swap(p.mkCrcFun('crc-16-dnp')(data)),
  'crc16Modbus': p.mkCrcFun('modbus')(data),
  'crc16Arc': p.mkCrcFun('crc-16')(data),
  'crc8': crcmod.mkCrcFun(0x11D, initCrc=0xFF, rev=True, xorOut=0)(data),
  'crc16Mcu': crcmod.mkCrcFun(0x11021, initCrc=0xFFFF, rev=True, xorOut=0)(data),
  'checksumSum32': sum(data) & 0xFFFFFFFF,
  'checksumXor': 0,
  'checksumSum8': sum(data) & 0xFF,
  'crc16Reflected8005': crcmod.mkCrcFun(0x1A001, initCrc=0xFFFF, rev=True, xorOut=0)(data),
}
x = 0
for b in data: x ^= b
out['checksumXor'] = x
out['checksumXor8'] = x
out['crc16ModbusArray'] = out['crc16Modbus']
out['crc16ArcArray'] = out['crc16Arc']
out['crc16McuArray'] = out['crc16Mcu']
for k, v in out.items(): print(k, v)
)PY";

QMap<QString, quint32> expected(const QByteArray &input)
{
    // Starts as a failure and an empty map is returned unless the script exits with 0, so the
    // caller can tell a missing oracle from a wrong checksum.
    int code = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(), {"-c", oracle}, input.toHex() + "\n", &code);
    QMap<QString, quint32> result;
    if (code != 0)
        return result;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // The text after the last newline splits into a single empty part and is skipped here.
        if (parts.size() == 2)
            result.insert(QString::fromLatin1(parts[0]), parts[1].toUInt());
    }
    return result;
}

// The 128 bytes from 0x80 to 0xFF. They are negative where char is signed, which exposes a routine
// that extends the sign.
QByteArray highBytes()
{
    QByteArray b;
    for (int i = 0x80; i <= 0xFF; ++i)
        b.append(char(i));
    return b;
}

} // namespace

class TestChecksum : public QObject
{
    Q_OBJECT

private slots:
    void matchesIndependentCatalogue_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("abc") << QByteArray("abc");
        QTest::newRow("123456789") << QByteArray("123456789");
        QTest::newRow("high bytes") << highBytes();
        QTest::newRow("DLE and zeros") << QByteArray::fromHex("1002000010ff03");
        QTest::newRow("long") << QByteArray(3000, '\xA5');
    }

    void matchesIndependentCatalogue()
    {
        QFETCH(QByteArray, input);
        const QMap<QString, quint32> want = expected(input);
        // Without this check a python without crcmod would be reported as a missing key instead of
        // as a missing oracle.
        QVERIFY2(!want.isEmpty(), "python3-crcmod oracle did not run");
        const QMap<QString, Fn> ours = routines();
        for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
            // value() returns 0 for an unknown key, which could pass as a real result, so the key
            // is checked first.
            QVERIFY2(want.contains(it.key()), qPrintable(it.key()));
            // Compared as hex text so that a failure prints the values in the form in which CRCs
            // are usually written.
            QCOMPARE(QString::number(it.value()(input), 16), QString::number(want.value(it.key()), 16));
        }
    }

    // Fixed numbers that need no python. The last two can be checked by hand: 97 + 98 + 99 = 294,
    // and 0x61 ^ 0x62 ^ 0x63 = 0x60.
    void knownValuesOfAbc()
    {
        const QByteArray abc("abc");
        QCOMPARE(crc32(u(abc), 3), 0x352441C2u);
        QCOMPARE(crc16Ccitt(u(abc), 3), quint16(0x514A));
        QCOMPARE(crc16Dnp(u(abc), 3), quint16(0x57E9));
        QCOMPARE(crc16Modbus(abc), quint16(0x5749));
        QCOMPARE(crc16Arc(u(abc), 3), quint16(0x9738));
        QCOMPARE(crc8(u(abc), 3), quint8(0xF7));
        QCOMPARE(crc16Mcu(abc), quint16(0x61DA));
        QCOMPARE(checksumSum32(u(abc), 3), 294);
        QCOMPARE(checksumXor(u(abc), 3), 0x60);
    }

    void emptyAndNegativeLengthsNeverRead()
    {
        // a null pointer proves nothing is read
        for (int len : {0, -1, -100}) {
            // With nothing to process each CRC returns its start value after any final XOR. A
            // negative length must act like 0 and not turn into a huge unsigned count.
            QCOMPARE(crc32(nullptr, len), 0u);
            QCOMPARE(crc16Ccitt(nullptr, len), quint16(0xFFFF));
            QCOMPARE(crc16Dnp(nullptr, len), quint16(0xFFFF));
            QCOMPARE(crc16Modbus(nullptr, len), quint16(0xFFFF));
            QCOMPARE(crc16Arc(nullptr, len), quint16(0));
            QCOMPARE(crc8(nullptr, len), quint8(0xFF));
            QCOMPARE(crc16Mcu(nullptr, len), quint16(0xFFFF));
            QCOMPARE(checksumSum32(nullptr, len), 0);
            QCOMPARE(checksumXor(nullptr, len), 0);
            QCOMPARE(checksumSum8(nullptr, len), quint8(0));
            QCOMPARE(checksumXor8(nullptr, len), quint8(0));
            QCOMPARE(crc16PairShift(nullptr, len), quint16(0));
        }
        // Takes only a QByteArray, so there is no pointer or negative length to try.
        QCOMPARE(crc16Reflected8005(QByteArray()), quint16(0xFFFF));
    }

    void sumsTakeBytesAsUnsigned()
    {
        const QByteArray high = highBytes();
        // The sum of 128 to 255 is 383 * 64 = 24512. Bytes taken as signed would give -8256.
        QCOMPARE(checksumSum32(u(high), high.size()), (0x80 + 0xFF) * 128 / 2);
        QVERIFY(checksumXor(u(high), high.size()) < 256);
        QVERIFY(checksumXor(u(high), high.size()) >= 0);
        // the sum wraps at 32 bits instead of overflowing into a sign
        QByteArray ff(1 << 20, '\xFF');
        QCOMPARE(quint32(checksumSum32(u(ff), ff.size())), quint32(0xFF) << 20);
    }

    void modbusResidueIsZero()
    {
        QByteArray framed("abc");
        const quint16 crc = crc16Modbus(framed);
        // Low byte first, the Modbus order, so 0x5749 is appended as 49 57. Only in this order do
        // the CRC bytes cancel the register to 0; the Bisync frames send the high byte first.
        framed.append(char(crc & 0xFF)).append(char(crc >> 8));
        QCOMPARE(framed.right(2), QByteArray::fromHex("4957"));
        QCOMPARE(crc16Modbus(framed), quint16(0));
    }

    // For each byte the register moves left by one, takes XOR 0x8005 if a 1 fell out, and then XOR
    // with the previous byte as high and the current byte as low half. The previous byte counts as
    // 0 at the start, and the two result bytes are swapped at the end.
    void pairShiftFollowsItsRule()
    {
        // one byte: 0 shifted stays 0, XOR 0x0041, swapped
        const QByteArray a("A");
        QCOMPARE(crc16PairShift(u(a), 1), quint16(0x4100));
        // two bytes: (0x0041 << 1) ^ (0x41 << 8 | 0x42), swapped
        const QByteArray ab("AB");
        // 0x0082 ^ 0x4142 = 0x41C0, returned as 0xC041.
        const quint16 v = quint16((0x0041 << 1) ^ 0x4142);
        QCOMPARE(crc16PairShift(u(ab), 2), quint16((v << 8) | (v >> 8)));
        // the high bit shifted out brings in the polynomial
        const QByteArray hi = QByteArray::fromHex("ff80");
        const quint16 first = 0x00FF;
        // The top bit of 0x00FF is clear, so there is no polynomial yet: 0x01FE ^ 0xFF80 = 0xFE7E,
        // returned as 0x7EFE.
        const quint16 second = quint16((first << 1) ^ 0xFF80);
        QCOMPARE(crc16PairShift(u(hi), 2), quint16((second << 8) | (second >> 8)));
        const QByteArray three = QByteArray::fromHex("ff8001");
        // 0xFE7E has its top bit set, so this step uses 0x8005. Shifted and cut to 16 bits it is
        // 0xFCFC, then 0x7CF9, then 0xFCF8 after the byte pair 80 01, returned as 0xF8FC.
        const quint16 afterThree = quint16(((second << 1) ^ 0x8005) ^ 0x8001);
        QCOMPARE(crc16PairShift(u(three), 3), quint16((afterThree << 8) | (afterThree >> 8)));
    }
};

QTEST_MAIN(TestChecksum)
#include "tst_checksum.moc"
