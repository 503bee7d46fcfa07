/*
 * Drives the CrcKalkulator widget as a user would, by setting the text of its line edit and
 * reading the result labels. Both are found by object name, so renaming them in the form breaks
 * these tests. The lists of labels, empty values and python results are matched by position, and a
 * change of order in one must be made in the others. CrcKalkulator::parse() is also tested
 * directly for the rules that turn text into bytes.
 */
#include "Checksum.h"
#include "CrcKalkulator.h"
#include "TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QStringList labels{"CRC8", "CRC16", "CRC32", "MODBus16", "XModem16", "DNP16", "MCU16", "CXOR", "CSUM32"};
// What the labels show for zero bytes, in the order of the list above: the start value of each
// checksum in upper-case hex.
const QStringList emptyValues{"FF", "0", "0", "FFFF", "FFFF", "FFFF", "FFFF", "0", "0"};

QStringList shown(CrcKalkulator &w)
{
    QStringList values;
    // There is no null check here; a missing label is reported by formAndInitialState().
    for (const QString &name : labels)
        values << w.findChild<QLabel *>(name)->text();
    return values;
}

void type(CrcKalkulator &w, const QString &text)
{
    auto *edit = w.findChild<QLineEdit *>("lineEdit");
    // QLineEdit signals only a real change of text. Without this detour, setting "" in a new
    // widget or repeating the last text would signal nothing and the labels would keep their old
    // content.
    edit->setText(text + "?");
    edit->setText(text);
}

} // namespace

class TestCrcCalculator : public QObject
{
    Q_OBJECT

private slots:
    void formAndInitialState()
    {
        CrcKalkulator w;
        QCOMPARE(w.windowTitle(), QString("CRC Kalkulator"));
        QCOMPARE(w.size(), QSize(640, 128));
        QVERIFY(w.findChild<QLineEdit *>("lineEdit"));
        for (const QString &name : labels) {
            auto *label = w.findChild<QLabel *>(name);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), QString("-"));
        }
    }

    void valuesMatchIndependentCatalogue()
    {
        // a Modbus read request, checked by crcmod/binascii
        const QByteArray bytes = QByteArray::fromHex("010300000002");
        const char *script = R"PY(
import sys, binascii, crcmod, crcmod.predefined as p
d = bytes.fromhex(sys.stdin.read().strip())
def swap(v): return ((v & 0xFF) << 8) | (v >> 8)
x = 0
for b in d: x ^= b
vals = [crcmod.mkCrcFun(0x11D, initCrc=0xFF, rev=True, xorOut=0)(d), p.mkCrcFun('crc-16')(d),
        binascii.crc32(d) & 0xFFFFFFFF, p.mkCrcFun('modbus')(d), p.mkCrcFun('crc-ccitt-false')(d),
        swap(p.mkCrcFun('crc-16-dnp')(d)), crcmod.mkCrcFun(0x11021, initCrc=0xFFFF, rev=True, xorOut=0)(d),
        x, sum(d)]
print(' '.join('%X' % v for v in vals))
)PY";
        const QStringList expected = QString::fromLatin1(
            TestEnv::run(TestEnv::python(), {"-c", script}, bytes.toHex() + "\n").trimmed()).split(' ');
        // Splitting empty output gives one element, so a script that failed is caught here and not
        // in the comparison below.
        QCOMPARE(expected.size(), 9);

        CrcKalkulator w;
        // The same six bytes with different separators, also leading and trailing ones, must give
        // the same results.
        for (const QString &text : {"010300000002", "01 03 00 00 00 02", "01:03:00:00:00:02", " 01-03-00-00-00-02 "}) {
            type(w, text);
            QCOMPARE(shown(w), expected);
        }
    }

    void parsingRules()
    {
        // Digits are paired from the left, and the C left without a partner is dropped.
        QCOMPARE(CrcKalkulator::parse("ABC"), QByteArray("\xAB"));
        // The space parts the two digits, so neither finds a partner and no byte comes out.
        QCOMPARE(CrcKalkulator::parse("A B"), QByteArray());
        QCOMPARE(CrcKalkulator::parse("0a0B"), QByteArray("\x0A\x0B"));
        // a lone digit before a separator is dropped
        QCOMPARE(CrcKalkulator::parse("1 23"), QByteArray("\x23"));
        // characters beyond Latin-1 are separators
        QCOMPARE(CrcKalkulator::parse(QString::fromUtf8("1\u0661" "23")), QByteArray("\x23"));
        // the count wraps at 256: byte 257 lands at the first position
        QCOMPARE(CrcKalkulator::parse(QString("AA").repeated(256)), QByteArray());
        QCOMPARE(CrcKalkulator::parse(QString("AA").repeated(256) + "5C"), QByteArray("\x5C"));
    }

    void emptyInputsShowInitialRegisters()
    {
        CrcKalkulator w;
        for (const QString &text : {"", "A B", "7"}) {
            type(w, text);
            QCOMPARE(shown(w), emptyValues);
        }
        type(w, QString("12").repeated(256));
        QCOMPARE(shown(w), emptyValues);
    }

    void noLeadingZeros()
    {
        // a byte whose CRC8 is 0x0A shows as "A", not "0A"
        int found = -1;
        // Over a single byte a CRC8 gives 256 different results for the 256 inputs, so one of them
        // must be 0x0A.
        for (int b = 0; b < 256 && found < 0; ++b) {
            const uchar byte = uchar(b);
            if (crc8(&byte, 1) == 0x0A)
                found = b;
        }
        QVERIFY(found >= 0);
        CrcKalkulator w;
        // Padded to two digits, because a value below 16 would otherwise be typed as a lone digit
        // and dropped.
        type(w, QString("%1").arg(found, 2, 16, QChar('0')));
        QCOMPARE(shown(w).at(0), QString("A"));
    }

    void languageChangeResetsValues()
    {
        CrcKalkulator w;
        type(w, "01");
        // Makes sure that a value was on display, or the check for "-" below would pass without
        // any reset.
        QVERIFY(shown(w).at(0) != "-");
        QEvent event(QEvent::LanguageChange);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack.
        QApplication::sendEvent(&w, &event);
        QCOMPARE(shown(w).at(0), QString("-"));
    }
};

QTEST_MAIN(TestCrcCalculator)
#include "tst_crccalculator.moc"
