// ESC/POS command builders: bytes against the command tables, the mirror
// document, pictures read back as a printer would, and text encodings
// checked against python's codecs.
#include "CP852TextCodec.h"
#include "LogCapture.h"
#include "RasterReader.h"
#include "TestEnv.h"
#include "TicketPrinter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextCodec>
#include <QtTest>

// Test table columns travel through QVariant, so the function type has to be a declared metatype
// before addColumn and QFETCH can name it. The alias Builder is the same type, so this one
// declaration covers it.
Q_DECLARE_METATYPE(std::function<QByteArray(TicketPrinter &)>)

using Builder = std::function<QByteArray(TicketPrinter &)>;

// Each test below builds a printer of its own, so a setting made in one row or test can't leak
// into another. Only the codec registered in initTestCase outlives a single test. Bytes are
// compared directly, pictures are rebuilt from the bytes first, and the mirror document is read
// next to them.
class TestEscPos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registered for the whole run, as the program's entry does.
        static CP852TextCodec *codec = new CP852TextCodec;
        // Qt takes ownership of a codec when it is constructed and deletes it at exit, so nothing
        // here frees it. The pointer itself is never read again.
        Q_UNUSED(codec)
    }

    void commandBytes_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QByteArray>("bytes");
        // Taking the lambda as a Builder parameter converts it to the column's type; a bare lambda
        // streamed into the row would have a type of its own. fromHex turns the table's hex text
        // into the expected bytes.
        auto row = [](const char *name, Builder b, const char *hex) {
            QTest::newRow(name) << b << QByteArray::fromHex(hex);
        };
        // The last byte 12 is the default code page 18 in hex. With code page 0, as in the next
        // row, the second command is left out altogether.
        row("reset with the default code page", [](TicketPrinter &p) { return p.cmdReset(); }, "1b401b7412");
        row("reset without code page", [](TicketPrinter &p) { p.setCodePage(0); return p.cmdReset(); }, "1b40");
        // 0x1FF is 511 and takes two bytes, but the command has room for one, so only ff is sent.
        row("code page low byte", [](TicketPrinter &p) { return p.cmdCodePage(0x1FF); }, "1b74ff");
        row("font B", [](TicketPrinter &p) { return p.cmdFont(1); }, "1b4d01");
        row("bold on", [](TicketPrinter &p) { return p.cmdBold(); }, "1b4701");
        row("bold off", [](TicketPrinter &p) { return p.cmdBold(false); }, "1b4700");
        row("align left", [](TicketPrinter &p) { return p.cmdAlign(Qt::AlignLeft); }, "1b6100");
        row("align centre", [](TicketPrinter &p) { return p.cmdAlign(Qt::AlignCenter); }, "1b6101");
        row("align right", [](TicketPrinter &p) { return p.cmdAlign(Qt::AlignRight); }, "1b6102");
        // When both flags are set centre wins over right, and the last byte is the same 01 as for
        // plain centre.
        row("align right and centre", [](TicketPrinter &p) { return p.cmdAlign(Qt::AlignRight | Qt::AlignHCenter); }, "1b6101");
        // One byte holds both sizes, the first argument in the high half and the second in the low
        // half: (1, 1) gives 11, (1) gives 10 and no arguments give 00.
        row("double size", [](TicketPrinter &p) { return p.cmdFontSize(1, 1); }, "1d2111");
        row("double width", [](TicketPrinter &p) { return p.cmdFontSize(1); }, "1d2110");
        row("normal size", [](TicketPrinter &p) { return p.cmdFontSize(); }, "1d2100");
        // A line feed (0a) goes out ahead of the cut command. The full and the partial cut differ
        // only in the last byte, 30 or 31.
        row("full cut", [](TicketPrinter &p) { return p.cmdCut(); }, "0a1d5630");
        row("partial cut", [](TicketPrinter &p) { return p.cmdCut(true); }, "0a1d5631");
        row("drawer pin 2", [](TicketPrinter &p) { return p.cmdDrawer(); }, "1b703032c8");
        row("drawer pin 5", [](TicketPrinter &p) { p.setDrawerPin(5); return p.cmdDrawer(); }, "1b703132c8");
        // Pins 2 and 5 select 30 and 31 in the third byte. For pin 3 the builder returns an empty
        // array, which openDrawer relies on to send nothing.
        row("drawer pin 3", [](TicketPrinter &p) { p.setDrawerPin(3); return p.cmdDrawer(); }, "");
        // The count 02 00 covers the two bytes after it, 30 and the argument. Of 0x102 only the
        // low byte 02 is kept.
        row("utf-8 switch", [](TicketPrinter &p) { return p.cmdUTF8(0x102); }, "1c284302003002" "02");
        // Five commands in a fixed order: model, module size, error correction, store the data,
        // print. The 04 and the 31 are the defaults of qrSize (4) and qrCorrection (49). The store
        // command counts 06 bytes, three for "abc" and three for its own header.
        row("qr by the printer",
            [](TicketPrinter &p) { p.setQrMode(1); return p.cmdQRCode("abc"); },
            "1d286b0400314132001d286b03003143041d286b03003145311d286b060031503061626" "31d286b0300315130");
        // Only the count in the first command differs from the row above, 03 here and 04 there.
        // This builder also needs no qrMode to be set.
        row("qr of the other family",
            [](TicketPrinter &p) { return p.cmdQRCodeZ91("abc"); },
            "1d286b0300314132001d286b03003143041d286b03003145311d286b060031503061626" "31d286b0300315130");
        // Setting the encoding only stores its name. Until loadTextCodec is called cmdText sends
        // UTF-8, two bytes for each of these letters.
        row("text before any codec is utf-8",
            [](TicketPrinter &p) { p.setTextEncoding("IBM852"); return p.cmdText(QString::fromUtf8("Đž")); },
            "c490c5be");
        // After the four command bytes come the width in bytes and the height in rows, low byte
        // first: 02 00 and 01 00. Eight black dots fill the first byte (ff) and the row carries
        // one more, empty byte.
        row("raster image", [](TicketPrinter &p) {
                p.setImageMode(0);
                QImage black(8, 1, QImage::Format_RGB32);
                black.fill(Qt::black);
                return p.cmdImage(black);
            }, "1d7630000200010" "0ff00");
        // The default image mode sends bands of 24 dots, three bytes to a column. A picture
        // exactly 24 high gives one full band and one empty band, each ended by a line feed. The
        // line spacing is changed before the bands and put back to the default after them.
        row("column image", [](TicketPrinter &p) {
                QImage black(1, 24, QImage::Format_RGB32);
                black.fill(Qt::black);
                return p.cmdImage(black);
            }, "1b3310" "1b2a210100ffffff0a" "1b2a2101000000000a" "1b32");
    }

    void commandBytes()
    {
        QFETCH(Builder, build);
        QFETCH(QByteArray, bytes);
        TicketPrinter printer;
        // Both sides go through toHex so that a failure shows the bytes in the same notation as
        // the table.
        QCOMPARE(build(printer).toHex(), bytes.toHex());
    }

    // The data count covers the UTF-8 bytes plus three, low byte first.
    void qrDataCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("count");
        // 254 + 3 is 257, or 0x0101, so the count needs its high byte as well.
        QTest::newRow("254 bytes") << QString(254, 'x') << QByteArray::fromHex("0101");
        // Two letters make four UTF-8 bytes, and 4 + 3 is 7. Counting characters would give 5.
        // This row also fixes the byte order, which 01 01 can't show.
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("šđ") << QByteArray::fromHex("0700");
    }

    void qrDataCount()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, count);
        TicketPrinter printer;
        printer.setQrMode(1);
        const QByteArray bytes = printer.cmdQRCode(text);
        // The bytes 31 50 30 are the three that the count adds to the text. The search is for this
        // command alone, since the size, correction and print commands surround it.
        const QByteArray store = QByteArray::fromHex("1d286b") + count + QByteArray::fromHex("315030") + text.toUtf8();
        QVERIFY2(bytes.contains(store), bytes.toHex().constData());
    }

    // The QR picture, printed in either bit-image form and read back as
    // the printer lays it on paper, is a symbol an outside scanner reads.
    void qrPictureScans_data()
    {
        QTest::addColumn<int>("imageMode");
        QTest::addColumn<QString>("text");
        QTest::newRow("column mode") << 27 << "https://efi.tax.gov.me/ic/#/verify?iic=2C8A&tin=02657597";
        QTest::newRow("raster mode") << 0 << "https://suf.purs.gov.rs/v/?vl=A1RBWEI";
    }

    void qrPictureScans()
    {
        QFETCH(int, imageMode);
        QFETCH(QString, text);
        TicketPrinter printer;
        printer.setImageMode(imageMode);
        const QByteArray bytes = printer.cmdQRCode(text);
        const QImage paper = imageMode == 27 ? RasterReader::fromColumnMode(bytes) : RasterReader::fromRasterMode(bytes);
        QVERIFY(!paper.isNull());
        // The printed symbol has no quiet zone of its own, as qrPictureSize checks, so the picture
        // is framed before the scanner sees it.
        QCOMPARE(RasterReader::decodeWithZbar(RasterReader::framed(paper, 32, 2)), text);
        // The mirror gets a line break and the same picture.
        QCOMPARE(printer.mirrorDocument()->toPlainText().left(1), QString("\n"));
        // Plain text can't tell a picture from other embedded objects, so the image tag is looked
        // for in the HTML.
        QVERIFY(printer.mirrorDocument()->toHtml().contains("<img"));
    }

    // Module size 4: a version 1 symbol of 21 modules is 84 pixels wide.
    void qrPictureSize()
    {
        TicketPrinter printer;
        printer.setImageMode(0);
        const QImage paper = RasterReader::fromRasterMode(printer.cmdQRCode("1"));
        // Height is the exact measure here. A raster row is made of whole bytes and 84 is not a
        // multiple of eight, so the width read back would include padding.
        QCOMPARE(paper.height(), 84);
        // No quiet zone: the finder pattern's seven modules start at the
        // first dot and its white separator follows.
        QCOMPARE(paper.pixelColor(0, 0), QColor(Qt::black));
        // Seven modules of four dots cover columns 0 to 27, so column 28 is the first one of the
        // separator.
        QCOMPARE(paper.pixelColor(4 * 7 - 1, 0), QColor(Qt::black));
        QCOMPARE(paper.pixelColor(4 * 7, 0), QColor(Qt::white));
        // Column 83 is the outer edge of the right-hand finder pattern, which confirms the
        // symbol's width of 84 dots.
        QCOMPARE(paper.pixelColor(83, 0), QColor(Qt::black));
    }

    // 5000 bytes are more than the largest QR symbol can hold. The builder logs the failure and
    // still returns a raster image command.
    void qrTooLongForASymbol()
    {
        TicketPrinter printer;
        printer.setImageMode(0);
        LogCapture log;
        log.setQuiet(true);
        const QByteArray bytes = printer.cmdQRCode(QString(5000, 'x'));
        QVERIFY(log.contains(QtCriticalMsg, "QR kod nije napravljen"));
        // The length is given because the literal ends in a zero byte, which would otherwise be
        // taken as the end of the string.
        QCOMPARE(bytes.left(4), QByteArray("\x1D\x76\x30\x00", 4));
    }

    void translateNationalLetters()
    {
        TicketPrinter printer;
        // Each of the ten letters becomes one ASCII character, for example Š to [ and š to {, so
        // the output is ten bytes long.
        QCOMPARE(printer.translate(QString::fromUtf8("ŠšŽžĐđČčĆć")), QByteArray("[{@`\\|^~]}"));
        // Characters outside that table, here ï and €, pass through as UTF-8.
        QCOMPARE(printer.translate(QString::fromUtf8("Naïve €5")), QString::fromUtf8("Naïve €5").toUtf8());
    }

    // Text through the code page 852 codec is what python's cp852 makes.
    void codePage852MatchesPython_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("IBM852") << "IBM852";
        QTest::newRow("CP852") << "CP852";
    }

    void codePage852MatchesPython()
    {
        QFETCH(QString, encoding);
        const QString text = QString::fromUtf8("Čaša, Đorđe, šećer, žuto; ŠŽĆ 12.50 EUR");
        int exitCode = -1;
        // The text goes in and out through python's binary streams, so the locale of the machine
        // can't change the reference bytes.
        const QByteArray expected = TestEnv::run(TestEnv::python(),
            {"-c", "import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8').encode('cp852'))"},
            text.toUtf8(), &exitCode);
        // The code starts at -1, so a run that never reports an exit code fails here and not in
        // the byte comparison.
        QCOMPARE(exitCode, 0);
        TicketPrinter printer;
        printer.setTextEncoding(encoding);
        // Has to come after setTextEncoding, because it looks up the codec by the stored name.
        printer.loadTextCodec();
        QCOMPARE(printer.cmdText(text).toHex(), expected.toHex());
        // The mirror keeps the text itself and not the encoded bytes, so it reads the same under
        // any code page.
        QCOMPARE(printer.mirrorDocument()->toPlainText(), text);
    }

    void unknownEncoding()
    {
        TicketPrinter printer;
        printer.setObjectName("tp");
        printer.setTextEncoding("KLINGON");
        LogCapture log;
        log.setQuiet(true);
        printer.loadTextCodec();
        QVERIFY(printer.textCodec() == nullptr);
        QVERIFY(log.contains(QtCriticalMsg, "Nije prepoznat textEncoding"));
        QVERIFY(log.contains(QtCriticalMsg, "KLINGON"));
        // IBM852 was never set here, so finding it shows that the log names other encodings
        // besides the rejected one.
        QVERIFY(log.contains(QtCriticalMsg, "IBM852"));
        // Without a codec the text still goes out, as UTF-8.
        QCOMPARE(printer.cmdText(QString::fromUtf8("š")), QByteArray("\xC5\xA1"));
    }

    void mirror()
    {
        TicketPrinter printer;
        const qreal base = printer.mirrorDocument()->defaultFont().pointSizeF();
        printer.cmdText("A");
        printer.cmdFontSize(1, 1);
        printer.cmdText("B");
        // The mirror's point size follows the second argument: 1 doubles the base size, and the 0
        // further down brings it back.
        QCOMPARE(printer.mirrorCursor().charFormat().font().pointSizeF(), base * 2);
        QCOMPARE(printer.mirrorCursor().charFormat().font().stretch(), 50);
        printer.cmdFontSize(1, 0);
        printer.cmdBold();
        printer.cmdText("C");
        QCOMPARE(printer.mirrorCursor().charFormat().font().pointSizeF(), base);
        QCOMPARE(printer.mirrorCursor().charFormat().font().stretch(), 100);
        QVERIFY(printer.mirrorCursor().charFormat().font().bold());
        // Each size command starts a block of its own.
        QCOMPARE(printer.mirrorDocument()->toPlainText(), QString("A\nB\nC"));
        // Reset empties the mirror along with the printer's state, so a mirror read after a ticket
        // that begins with a reset holds that ticket alone.
        printer.cmdReset();
        QVERIFY(printer.mirrorDocument()->isEmpty());
    }

    // From a size that is too wide it steps down until the zeros fit, from
    // one that fits it steps up until one more point would not fit.
    void calibrateFont_data()
    {
        QTest::addColumn<int>("start");
        QTest::newRow("too wide") << 60;
        QTest::newRow("fits") << 4;
    }

    void calibrateFont()
    {
        QFETCH(int, start);
        TicketPrinter printer;
        QFont font = printer.mirrorDocument()->defaultFont();
        font.setPointSize(start);
        printer.mirrorDocument()->setDefaultFont(font);
        printer.calibrateFont();
        QFont fitted = printer.mirrorDocument()->defaultFont();
        QCOMPARE(fitted.weight(), 75);
        const QString zeros(48, '0');
        // 48 characters and 576 dots are the defaults of textWidth and pixelWidth, which this test
        // leaves as they are.
        QVERIFY(QFontMetrics(fitted).horizontalAdvance(zeros) <= 576);
        // The font is a copy, so raising it changes nothing in the document. Fitting at one size
        // and not at the next proves the result is the largest that fits.
        fitted.setPointSize(fitted.pointSize() + 1);
        QVERIFY(QFontMetrics(fitted).horizontalAdvance(zeros) > 576);
    }

    // No size fits, or every size does: the search ends at its bounds.
    void calibrateFontIsBounded_data()
    {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<int>("points");
        // 48 zeros can't fit into one dot, so the search stops at 1 point. With zero or a negative
        // number of characters the row takes no room, and the search climbs to 100.
        QTest::newRow("nothing fits") << 48 << 1 << 1;
        QTest::newRow("no characters") << 0 << 576 << 100;
        QTest::newRow("negative width") << -3 << 576 << 100;
    }

    void calibrateFontIsBounded()
    {
        QFETCH(int, textWidth);
        QFETCH(int, pixelWidth);
        QFETCH(int, points);
        TicketPrinter printer;
        printer.setTextWidth(textWidth);
        printer.setPixelWidth(pixelWidth);
        printer.calibrateFont();
        QCOMPARE(printer.mirrorDocument()->defaultFont().pointSize(), points);
    }

    // The logo covers a tenth of the picture, centred at the top, on white.
    void applyLogo()
    {
        TicketPrinter printer;
        QImage picture(400, 250, QImage::Format_RGB32);
        // Red marks the untouched area: any pixel of another colour below counts as part of the
        // logo or its white ground.
        picture.fill(Qt::red);
        printer.applyLogo(&picture);
        int touched = 0;
        // The bounds start outside the picture, so the first touched pixel sets both of them.
        int left = picture.width();
        int right = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) != QColor(Qt::red)) {
                    ++touched;
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        // 400 x 250 is 100000 pixels and a tenth is 10000. The tolerance leaves room for sides
        // rounded to whole pixels.
        QVERIFY2(qAbs(touched - 10000) < 400, qPrintable(QString::number(touched)));
        QCOMPARE(picture.pixelColor(200, 250 - 1), QColor(Qt::red));
        // The middle of the touched columns may be one pixel off the picture's middle at 200,
        // again because of rounding.
        QVERIFY(qAbs((left + right) / 2 - 200) <= 1);
        QVERIFY(picture.pixelColor(left, 0) != QColor(Qt::red));
        // A null picture is left alone.
        QImage none;
        printer.applyLogo(&none);
        printer.applyLogo(nullptr);
    }
};

// Fonts and text documents need a GUI application, which this macro creates. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestEscPos)
#include "tst_escpos.moc"
