// The Camel diagnostic window: its log, the information replies it takes
// apart, its status panels, and what each button queues on the driver or
// writes to the port.
#include "Camel.h"
#include "CamelRing.h"
#include "CamelW.h"
#include "RecordingPort.h"
#include "FixedClock.h"
#include "LogCapture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A window bound to an idle driver on a recording port.
struct Rig
{
    FixedClock clock{QDateTime(QDate(2026, 1, 15), QTime(9, 30, 5, 25))};
    RecordingPort port;
    Camel camel;
    CamelW w;
    QSignalSpy busy{&camel, &Camel::StampacZauzet};

    // Setup itself may make the driver report busy or free, so the spy is emptied last. Without
    // that, buttons() could not count on exactly one signal per click.
    Rig()
    {
        camel.setPort(&port);
        camel.Oslobodi();
        w.setCamel(&camel);
        busy.clear();
    }

    // Finds a widget by its object name. A name or type that does not match gives null, and the
    // callers dereference the result at once, so renaming a widget in the form crashes the tests
    // here.
    template<class T>
    T *child(const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    QString field(const char *name) { return child<QLineEdit>(name)->text(); }
    void click(const char *name) { child<QToolButton>(name)->click(); }

    // Reads the log back one text block per entry. An empty document still holds one blank block,
    // so blanks are skipped and an untouched log comes back as an empty list.
    QStringList log()
    {
        QStringList lines;
        for (QTextBlock b = child<QPlainTextEdit>("Odgovor")->document()->begin(); b.isValid(); b = b.next()) {
            if (!b.text().isEmpty())
                lines << b.text();
        }
        return lines;
    }
};

// An INFO1 reply whose every byte tells its position: 'a' + position % 26.
QByteArray positional(const QByteArray &head, int size)
{
    QByteArray p = head;
    // The letter depends on the size before the append, so the byte at index 2 is 'c' and index 26
    // starts again at 'a'. A slice taken one byte off therefore shows up as different text.
    while (p.size() < size)
        p.append(char('a' + p.size() % 26));
    return p;
}

} // namespace

// Every test builds its own Rig, so no queue, log or field text carries over from one test or data
// row to the next.
class TstCamelWindow : public QObject
{
    Q_OBJECT

private slots:
    void logLines()
    {
        Rig rig;
        emit rig.camel.StigaoPaket("ACK");
        // The event loop does not run here, so the sent line must be logged during this call,
        // between the two received ones.
        rig.camel.PosaljiPaket("S1");
        emit rig.camel.StigaoPaket("<b>&x");
        const QStringList lines = rig.log();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("09:30:05.025")));
        QVERIFY(lines.at(0).endsWith(QStringLiteral("ACK")) && !lines.at(0).contains(QStringLiteral(">>")));
        QVERIFY(lines.at(1).contains(QStringLiteral(" >> ")) && lines.at(1).contains(QStringLiteral("S1")));
        // Received text is shown literally: the tag and the ampersand must survive rather than be
        // taken as markup.
        QVERIFY(lines.at(2).endsWith(QStringLiteral("<b>&x")));
    }

    void infoReplies_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("texts");
        const QStringList info1 = {"S10", "S11", "S12", "S13", "S14", "S15", "S16", "S17", "S18", "S19"};
        QByteArray full = positional("S1", 92);
        QStringList texts;
        // Pairs of offset and length. One byte separates neighbouring fields: the first covers 2
        // and 3, byte 4 is skipped, the next runs from 5 to 17. The last ends at 86 + 6 = 92, the
        // size of the full packet.
        const int slices[][2] = {{2, 2}, {5, 13}, {19, 8}, {28, 4}, {33, 8}, {42, 8}, {51, 13}, {65, 13}, {79, 6}, {86, 6}};
        for (const auto &s : slices)
            texts << QString::fromLatin1(full.mid(s[0], s[1]));
        QTest::newRow("INFO1 whole") << full << info1 << texts;
        // A short reply fills what it can: bytes 2 and 3 give "cd", the 13-byte field at 5 gets
        // just the five bytes left, and fields starting past the end are emptied.
        QTest::newRow("INFO1 of 10 bytes") << positional("S1", 10) << info1
                                           << QStringList{"cd", "fghij", "", "", "", "", "", "", "", ""};
        // A zero byte ends a field early. S11 starts at 5, so with the zero at 7 it keeps bytes 5
        // and 6, "fg".
        QByteArray zero = positional("S1", 20);
        zero[7] = '\0';
        QTest::newRow("zero at 7") << zero << QStringList{"S11"} << QStringList{"fg"};
        QTest::newRow("INFO2") << QByteArray("S20000000012.34 0000000000042 0007 003 1")
                               << QStringList{"S21", "S22", "S23", "S24", "S25"}
                               << QStringList{"0000000012.34", "0000000000042", "0007", "003", "1"};
        // The packet stops after three values, so the two remaining fields must come out empty.
        QTest::newRow("INFO3") << QByteArray("S31800 0800 0000")
                               << QStringList{"S30", "S31", "S32", "S33", "S39"}
                               << QStringList{"1800", "0800", "0000", "", ""};
    }

    void infoReplies()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, texts);
        Rig rig;
        // Marker texts in the other two panels show whether an INFO1 reply touches fields that are
        // not its own.
        rig.child<QLineEdit>("S21")->setText(QStringLiteral("stays"));
        rig.child<QLineEdit>("S30")->setText(QStringLiteral("stays"));
        LogCapture log;
        log.setQuiet(true);
        emit rig.camel.StigaoPaket(packet);
        QCOMPARE(rig.w.lastPacket, packet);
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(rig.field(fields.at(i).toLatin1()), texts.at(i));
        if (packet.at(1) == '1') {
            QCOMPARE(rig.field("S21"), QStringLiteral("stays"));
            QCOMPARE(rig.field("S30"), QStringLiteral("stays"));
        }
        QCOMPARE(log.count(QtCriticalMsg, QString()), 1);
    }

    void statusTextsAreNotDecoded()
    {
        Rig rig;
        LogCapture log;
        // These start with S too, but the second byte is missing or is not 1, 2 or 3. They must be
        // logged like any packet and leave the information fields alone; the bare "S" also checks
        // that a one-byte packet is handled.
        for (const QByteArray &p : {QByteArray("S"), QByteArray("SS") + hex("414003"), QByteArray("S0") + hex("4103")})
            emit rig.camel.StigaoPaket(p);
        QCOMPARE(rig.log().size(), 3);
        QCOMPARE(log.count(QtCriticalMsg, QString()), 0);
        QCOMPARE(rig.field("S10"), QString());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("komanda");
        QTest::addColumn<QString>("parametri");
        QTest::addColumn<QList<QByteArray>>("queued");
        const QString none;
        QTest::newRow("ENQ") << "ENQ" << none << none << QList<QByteArray>{hex("05")};
        QTest::newRow("ENQ2") << "ENQ2" << none << none << QList<QByteArray>{hex("11")};
        QTest::newRow("info1") << "info1" << none << none << QList<QByteArray>{"S1"};
        QTest::newRow("info2") << "info2" << none << none << QList<QByteArray>{"S2"};
        QTest::newRow("info3") << "info3" << none << none << QList<QByteArray>{"S3"};
        QTest::newRow("X") << "XIzvjestaj" << none << none << QList<QByteArray>{hex("49e058")};
        QTest::newRow("Z") << "ZIzvjestaj" << none << none << QList<QByteArray>{hex("49e05a")};
        QTest::newRow("items") << "Artikli" << none << none << QList<QByteArray>{hex("49e050")};
        // The packet is 'o', the two-digit printer id 01 and the password 90463, both taken from
        // the texts the form starts with.
        QTest::newRow("open") << "OtvoriStampac" << none << none << QList<QByteArray>{"o0190463"};
        QTest::newRow("close") << "ZatvoriStampac" << none << none << QList<QByteArray>{"zz"};
        QTest::newRow("log in") << "PrijaviKasira" << none << none << QList<QByteArray>{"590463"};
        QTest::newRow("log out") << "OdjaviKasira" << none << none << QList<QByteArray>{"6"};
        QTest::newRow("define") << "DefinisiKasira" << none << none
                                << QList<QByteArray>{"PC0190463Kasir           "};
        // The hex field's bytes go first and the text follows as UTF-8, so the letter Č becomes
        // the two bytes C4 8C.
        QTest::newRow("hex+text") << "PosaljiKomandu" << "49 e0" << QString::fromUtf8("Čx")
                                  << QList<QByteArray>{hex("49e0") + "\xc4\x8c" "x"};
        QTest::newRow("text only") << "PosaljiKomandu" << none << "S1" << QList<QByteArray>{"S1"};
        // Nothing typed still queues one packet, of length zero, which is not the same as an empty
        // queue.
        QTest::newRow("both empty") << "PosaljiKomandu" << none << none << QList<QByteArray>{QByteArray()};
        QTest::newRow("test receipt") << "toolButton_3" << none << none
                                      << QList<QByteArray>{hex("11"), hex("05"), "e", "*0000100000001", "18"};
    }

    void buttons()
    {
        QFETCH(QString, button);
        Rig rig;
        QFETCH(QString, komanda);
        QFETCH(QString, parametri);
        rig.child<QLineEdit>("komanda")->setText(komanda);
        rig.child<QLineEdit>("parametri")->setText(parametri);
        rig.click(button.toLatin1());
        // A click fills the ring and marks the driver busy, but nothing is written to the port
        // within the click. The busy signal comes once even for the test receipt, which queues
        // five packets.
        QTEST(pending(rig.camel), "queued");
        QCOMPARE(rig.busy.size(), 1);
        QVERIFY(rig.camel.zauzet);
        QVERIFY(rig.port.written.isEmpty());
        if (button == QLatin1String("toolButton_3"))
            QVERIFY(rig.camel.brojRacuna <= 32767);
    }

    // The typed printer id and password reach the printer.
    void typedLogInFields()
    {
        Rig rig;
        // An id that is not a number is sent as 00, so the open packet is 'o' + "00" + "12345".
        // The second click finds the driver already busy and is still queued behind the first.
        rig.child<QLineEdit>("idStampaca")->setText(QStringLiteral("ab"));
        rig.child<QLineEdit>("lozinka")->setText(QStringLiteral("12345"));
        rig.click("OtvoriStampac");
        rig.click("PrijaviKasira");
        QCOMPARE(pending(rig.camel), (QList<QByteArray>{"o0012345", "512345"}));
    }

    void hexEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pairs") << "1B 40" << hex("1b40");
        QTest::newRow("mixed case") << "AbCd" << hex("abcd");
        QTest::newRow("0x prefix") << "0x41" << hex("41");
        // Two digits make a byte only when they stand side by side. In "1 2" neither has a
        // partner, so the result is empty.
        QTest::newRow("split digits") << "1 2" << QByteArray();
        QTest::newRow("odd digit dropped") << "123" << hex("12");
        // U+0661 is an Arabic digit one and must not count as hex. Cut to its low byte it would be
        // 61, the letter 'a', and the text would wrongly give 1a f2; instead the lone 1 is dropped
        // and F2 remains.
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("1\u0661F2") << hex("f2");
        // 600 pairs are cut to 255 bytes, the upper limit of one entry.
        QTest::newRow("bounded") << QString(QStringLiteral("41")).repeated(600) << QByteArray(255, 'A');
    }

    void hexEntry()
    {
        QFETCH(QString, text);
        QTEST(CamelW::hexBytes(text), "bytes");
    }

    // Raw bytes go to the port at once, past the ring and the log.
    void rawHexGoesStraightToThePort()
    {
        Rig rig;
        rig.child<QLineEdit>("komanda")->setText(QStringLiteral("05 11"));
        rig.click("PosaljiHEX");
        QCOMPARE(rig.port.written, hex("0511"));
        QVERIFY(rig.camel.prazan());
        QVERIFY(rig.busy.isEmpty());
        QVERIFY(rig.log().isEmpty());

        // Text without hex digits still makes a write, of zero bytes, so the number of writes has
        // to be checked and not just the bytes written.
        rig.child<QLineEdit>("komanda")->setText(QStringLiteral("zz"));
        rig.click("PosaljiHEX");
        QCOMPARE(rig.port.writes.size(), 2);
        QCOMPARE(rig.port.writes.last(), QByteArray());

        // With no port set the click must not crash; the window leaves a text starting with '?' in
        // lastPacket instead.
        Camel portless;
        CamelW w;
        w.setCamel(&portless);
        w.findChild<QToolButton *>(QStringLiteral("PosaljiHEX"))->click();
        QVERIFY(w.lastPacket.startsWith('?'));
    }

    void enterKeys()
    {
        Rig rig;
        auto *hexField = rig.child<QLineEdit>("komanda");
        hexField->setText(QStringLiteral("4142"));
        // Return queues the packet as the PosaljiKomandu button does and selects the field's text,
        // so that typing again replaces it.
        QTest::keyClick(hexField, Qt::Key_Return);
        QCOMPARE(hexField->selectedText(), QStringLiteral("4142"));
        QCOMPARE(pending(rig.camel), QList<QByteArray>{"AB"});
        QVERIFY(rig.port.written.isEmpty());

        auto *text = rig.child<QLineEdit>("parametri");
        text->setText(QStringLiteral("x"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(text->selectedText(), QStringLiteral("x"));
        QCOMPARE(pending(rig.camel).size(), 2);
    }

    void statusPanels()
    {
        Rig rig;
        rig.camel.decodeStatus(0x21, 0x5F);
        rig.camel.decodeDc1(0x08);
        // Leaves requests waiting in the ring, so the index label is checked on a driver in use.
        // The panels are brought up to date by Prikazi().
        for (int i = 0; i < 3; ++i)
            rig.camel.Info1();
        rig.w.Prikazi();
        QCOMPARE(rig.child<QLabel>("rxtxbr")->text(),
                 QStringLiteral("RX-TX %1/%2").arg(rig.camel.upis).arg(rig.camel.citanje));
        QStringList ticked;
        // Collects ticked boxes from the whole window, so one ticked by mistake fails the test as
        // surely as one missing. The list is sorted because findChildren follows the widget tree,
        // not the names.
        for (QCheckBox *b : rig.w.findChildren<QCheckBox *>()) {
            if (b->isChecked())
                ticked << b->objectName();
        }
        ticked.sort();
        QCOMPARE(ticked, (QStringList{"errDisplej", "errKomanda", "errOpstaGreska", "errPapir", "fiskalniMod",
                                      "otvorenFiskalni", "senzorFioke"}));

        rig.camel.decodeStatus(0x00, 0x00);
        rig.w.Prikazi();
        QVERIFY(!rig.child<QCheckBox>("errPapir")->isChecked());
    }

    void ringIndicesText()
    {
        Rig rig;
        // Two different values set by hand fix the order in the label: upis before the slash,
        // citanje after it.
        rig.camel.upis = 3;
        rig.camel.citanje = 0;
        rig.w.Prikazi();
        QCOMPARE(rig.child<QLabel>("rxtxbr")->text(), QStringLiteral("RX-TX 3/0"));
    }

    void languageChange()
    {
        Rig rig;
        emit rig.camel.StigaoPaket(positional("S1", 92));
        emit rig.camel.StigaoPaket(positional("S3", 90));
        rig.child<QLineEdit>("lozinka")->setText(QStringLiteral("11111"));
        const QString s10 = rig.field("S10");
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers at once, so the fields can be checked straight away. The form's own
        // texts come back: S16 and S36 go blank and lozinka returns to 90463, while S10 and the
        // log keep their contents.
        QCoreApplication::sendEvent(&rig.w, &change);
        QCOMPARE(rig.field("S16"), QString());
        QCOMPARE(rig.field("S36"), QString());
        QCOMPARE(rig.field("S10"), s10);
        QCOMPARE(rig.field("lozinka"), QStringLiteral("90463"));
        QCOMPARE(rig.log().size(), 2);
    }

    // Bound twice to one driver, the window logs each packet twice.
    void boundTwice()
    {
        Rig rig;
        // The Rig has already bound the window once. A second call adds connections without
        // dropping the first, so one signal runs the handler twice.
        rig.w.setCamel(&rig.camel);
        emit rig.camel.StigaoPaket("ACK");
        QCOMPARE(rig.log().size(), 2);
    }
};

// Widgets need a QApplication, which this macro creates. The moc include below it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstCamelWindow)
#include "tst_camelwindow.moc"
