// The character display's byte stream (cursor home, line feeds, text filled
// to whole lines, code page 852 as python encodes it) and the customer
// display's document and idle screens, on its own port and on a serial
// line.
#include "CP852TextCodec.h"
#include "DbFixture.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FiscalDisplay.h"
#include "LogCapture.h"
#include "Port.h"
#include "SerialFixture.h"
#include "SerialPort.h"
#include "TestEnv.h"
#include "TextDisplay.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// One array per emission, so comparing lists checks how the bytes are split into writes as well as
// the bytes.
QList<QByteArray> writes(const QSignalSpy &spy)
{
    QList<QByteArray> all;
    for (const QList<QVariant> &args : spy)
        all << args.at(0).toByteArray();
    return all;
}

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// Python's own codec gives the expected bytes, independent of the one under test. The text travels
// as UTF-8 through stdin, and code starts at -1 so that a run that sets no exit code counts as
// failed; the words returned then break the comparison visibly.
QByteArray pythonCp852(const QString &text)
{
    int code = -1;
    const QByteArray out = TestEnv::run(
        TestEnv::python(), {"-c", "import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8').encode('cp852'))"},
        text.toUtf8(), &code);
    return code == 0 ? out : QByteArray("python failed");
}

// The item has no parent and is not deleted here, so the caller takes it over.
DocumentItem *line(const QString &description, double price, double quantity)
{
    auto *item = new DocumentItem;
    item->setDescription(description);
    item->setPrice(price);
    item->setQuantity(quantity);
    return item;
}

} // namespace

// Each display writes through its port, whose sent signal the tests record, so the bytes can be
// checked without a device. Only the last test puts a serial line and a peer behind the port.
class TestTextDisplay : public QObject
{
    Q_OBJECT

    CP852TextCodec *codec = nullptr;

private slots:
    void initTestCase()
    {
        // Registered for the whole run, as the program's entry does.
        codec = new CP852TextCodec;
    }

    // Expected bytes are 0x0b, one 0x0a per line down, then the text with blanks up to a multiple
    // of the width.
    void byteStream_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("expected");
        // The literal is broken after \x0b because a hex escape swallows all hex digits that
        // follow, and a, b and c are such digits.
        QTest::newRow("defaults, three letters") << 20 << "abc" << 0 << "\x0b" "abc" + blanks(17);
        QTest::newRow("nine letters on line 1") << 20 << "Ukupno za" << 1 << "\x0b\x0a" "Ukupno za" + blanks(11);
        QTest::newRow("exactly one line") << 20 << QString(20, 'x') << 0 << "\x0b" + QByteArray(20, 'x');
        // 21 characters need two lines of 20, so 40 - 21 = 19 blanks follow.
        QTest::newRow("one past a line") << 20 << QString(21, 'x') << 0 << "\x0b" + QByteArray(21, 'x') + blanks(19);
        // Length 0 is already a whole number of lines: the cursor moves and no blanks are sent.
        QTest::newRow("empty text on line 2") << 20 << "" << 2 << QByteArray("\x0b\x0a\x0a");
        QTest::newRow("negative line") << 4 << "ab" << -3 << QByteArray("\x0b" "ab  ");
        QTest::newRow("width 1") << 1 << "abc" << 0 << QByteArray("\x0b" "abc");
    }
    void byteStream()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QByteArray, expected);
        TextDisplay display;
        display.setTextWidth(width);
        QSignalSpy sent(display.port(), &Port::sent);
        display.displayText(text, line);
        QCOMPARE(writes(sent), QList<QByteArray>{expected});
    }

    void lettersInCodePage852()
    {
        const QString text = QString::fromUtf8("Čaša, Đorđe, šećer, žuto ĆŽ");
        TextDisplay display;
        display.setTextWidth(16);
        QSignalSpy sent(display.port(), &Port::sent);
        display.displayText(text, 1);
        // The text has 27 characters, so 5 blanks complete two lines of 16. The fill is counted in
        // characters before encoding, not in UTF-8 bytes.
        const QString filled = text + QString(32 - text.size(), ' ');
        QCOMPARE(writes(sent), QList<QByteArray>{"\x0b\x0a" + pythonCp852(filled)});
    }

    void unknownEncodingSendsUtf8()
    {
        TextDisplay display;
        display.setObjectName("pole");
        display.setTextWidth(4);
        display.setTextEncoding("nema-takvog");
        QSignalSpy sent(display.port(), &Port::sent);
        LogCapture log;
        log.setQuiet(true);
        display.displayText(QString::fromUtf8("žž"));
        // Two letters and two blanks make the width of 4, although the letters take four bytes in
        // UTF-8.
        QCOMPARE(writes(sent), QList<QByteArray>{"\x0b" + QString::fromUtf8("žž  ").toUtf8()});
        // The capture began after setTextEncoding(), so both messages come from the single
        // displayText() call.
        QCOMPARE(log.count("Nije prepoznat textEncoding nema-takvog, Odabrati jedan od: ("), 2);
        QVERIFY(log.contains("IBM852"));
    }

    void properties()
    {
        TextDisplay display;
        display.setObjectName("pole");
        QCOMPARE(display.as("Port"), display.port());
        QCOMPARE(display.port()->objectName(), QString("pole"));
        QSignalSpy width(&display, &TextDisplay::textWidthChanged);
        QSignalSpy height(&display, &TextDisplay::textHeightChanged);
        QSignalSpy encoding(&display, &TextDisplay::textEncodingChanged);
        display.setTextWidth(20);
        display.setTextHeight(2);
        display.setTextEncoding("IBM852");
        display.setTextHeight(4);
        // No signal means 20 and IBM852 were the values already in place; the one height signal
        // below is the step from 2 to 4.
        QCOMPARE(width.count() + encoding.count(), 0);
        QCOMPARE(height.count(), 1);

        // A width below 1 cannot fill lines: refused, the old one stays.
        LogCapture log;
        log.setQuiet(true);
        for (int refused : {0, -7}) {
            display.setTextWidth(refused);
            QCOMPARE(display.textWidth(), 20);
            QVERIFY(display.lastError().contains(QString::number(refused)));
        }
        QCOMPARE(width.count(), 0);

        QSignalSpy sent(display.port(), &Port::sent);
        display.clearDisplay();
        QCOMPARE(writes(sent), QList<QByteArray>{"\x0c"});
    }

    void documentOnTheCustomerDisplay_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("lines"); // description|price|quantity
        QTest::addColumn<QList<QByteArray>>("expected");
        // The upper line shows the item added last, the lower its price at the left and the total
        // at the right: 3.25 * 2 + 1.20 = 7.70, with 12 blanks between to make 20.
        QTest::newRow("during a sale") << 20 << "open" << QStringList{"Sok|3.25|2", "Kafa|1.2|1"}
                                       << QList<QByteArray>{"\x0c", "\x0b" "Kafa" + blanks(16),
                                                            "\x0b\x0a" "1.20" + blanks(12) + "7.70"};
        // Status ok replaces the price with the label: 8 + 8 + 4 characters make 20.
        QTest::newRow("closed") << 20 << "ok" << QStringList{"Sok|3.25|2", "Kafa|1.2|1"}
                                << QList<QByteArray>{"\x0c", "\x0b" "Kafa" + blanks(16),
                                                     "\x0b\x0a" "Ukupno: " + blanks(8) + "7.70"};
        QTest::newRow("status in capitals is not closed") << 20 << "OK" << QStringList{"Kafa|1.2|1"}
                                                          << QList<QByteArray>{"\x0c", "\x0b" "Kafa" + blanks(16),
                                                                               "\x0b\x0a" "1.20" + blanks(12) + "1.20"};
        // Without an item there is no price, so the label appears although the status is open, and
        // the empty first line only homes the cursor.
        QTest::newRow("no lines") << 20 << "open" << QStringList{}
                                  << QList<QByteArray>{"\x0c", "\x0b", "\x0b\x0a" "Ukupno: " + blanks(8) + "0.00"};
        QTest::newRow("description cut to the line") << 10 << "open" << QStringList{"Cedjeni narandza|2|1"}
                                                     << QList<QByteArray>{"\x0c", "\x0b" "Cedjeni na",
                                                                          "\x0b\x0a" "2.00  2.00"};
        // 1234.50 has 7 characters for a width of 6: the label is dropped, the amount is kept
        // whole, and 5 blanks fill it to two lines.
        QTest::newRow("total wider than the line") << 6 << "ok" << QStringList{"Gorivo|1234.5|1"}
                                                   << QList<QByteArray>{"\x0c", "\x0b" "Gorivo",
                                                                        "\x0b\x0a" "1234.50     "};
    }
    void documentOnTheCustomerDisplay()
    {
        QFETCH(int, width);
        QFETCH(QString, status);
        QFETCH(QStringList, lines);
        QFETCH(QList<QByteArray>, expected);
        // Declared before the document, so the database is torn down after it.
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        LogCapture log;
        log.setQuiet(true);
        Document document;
        for (const QString &spec : lines) {
            const QStringList parts = spec.split('|');
            document.documentItemModel()->merge(line(parts.at(0), parts.at(1).toDouble(), parts.at(2).toDouble()));
        }
        document.setStatus(status);

        FiscalDisplay display;
        display.setTextWidth(width);
        QSignalSpy sent(display.port(), &Port::sent);
        // Called by name, as the point-of-sale core does.
        QVERIFY(QMetaObject::invokeMethod(&display, "displayDocument", Q_ARG(Document *, &document)));
        QCOMPARE(writes(sent), expected);

        sent.clear();
        display.displayDocument(nullptr);
        QCOMPARE(writes(sent), QList<QByteArray>{"\x0c"});
    }

    void idleScreenWhenThePortOpens()
    {
        FiscalDisplay display;
        QSignalSpy sent(display.port(), &Port::sent);
        display.port()->setIsOpen(true);
        const QByteArray idle = FiscalDisplay::idleText().toLatin1();
        // Parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(writes(sent), (QList<QByteArray>{"\x0c", "\x0b\x0a" + idle + blanks(20 - idle.size()),
                                                   QByteArray::fromHex("02050b020612")}));
    }

    // The same screen on a real serial line: what the display receives.
    void idleScreenOnASerialLine()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        const QByteArray idle = FiscalDisplay::idleText().toLatin1();
        // A serial line keeps no boundaries between writes, so the three writes become one run of
        // bytes.
        const QByteArray wire = "\x0c\x0b\x0a" + idle + blanks(20 - idle.size()) + QByteArray::fromHex("02050b020612");
        SerialPeer device(pty.b(), 9600, {{wire.toHex(), QByteArray()}});
        QVERIFY(device.isReady());

        LogCapture log;
        log.setQuiet(true);
        SerialPort line;
        line.setAddress(pty.a());
        FiscalDisplay display;
        // Attached before start(), so that the display is there when the line opens and that
        // opening sends the idle screen.
        display.port()->setAgent(&line);
        line.start();
        QVERIFY(line.isOpen());
        QCOMPARE(device.finish().value(0), QString::fromLatin1(wire.toHex()));
        line.close();
    }
};

QTEST_MAIN(TestTextDisplay)
#include "tst_textdisplay.moc"
