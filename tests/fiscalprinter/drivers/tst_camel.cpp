// The Camel printer's packets worked by hand, its receiver fed in every
// split, its status bytes, and the driver's ring, roll call and replies
// against a scripted line and against an imitated printer.
#include "Camel.h"
#include "CamelRing.h"
#include "CamelFrame.h"
#include "CamelFrameReader.h"
#include "CamelImitator.h"
#include "RecordingPort.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "Splits.h"

#include <QtTest>

#include <functional>

namespace {

// QByteArray::fromHex skips what is not a hex digit, and adjacent literals join up, so the rows
// can be written in pieces, one per frame.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The reader's verdicts on a byte stream: "R:<reply hex>" or "LRC".
QStringList readAll(const QByteArray &stream)
{
    // One reader takes the whole stream, so whatever a damaged or broken-off frame leaves in it
    // meets the bytes that follow, as on a real line.
    CamelFrameReader reader;
    QStringList events;
    for (const char c : stream) {
        // A reply is read from one past the buffer's start, for replyLength() bytes: the STX is
        // left out, the end byte is kept and the check byte is not counted. 02 41 40 03 02 gives
        // "R:414003", while a single control byte has length 0 and gives a bare "R:".
        const CamelFrameReader::Result r = reader.feed(uchar(c));
        if (r == CamelFrameReader::LrcError)
            events << QStringLiteral("LRC");
        else if (r == CamelFrameReader::Reply)
            events << QStringLiteral("R:") + QString::fromLatin1(
                          QByteArray(reinterpret_cast<const char *>(reader.buffer()) + 1, reader.replyLength()).toHex());
    }
    return events;
}

QString flags(const CamelStatus &s)
{
    QStringList set;
    // The names come out in the order of this list, not in the order the bits were set, so the
    // expected strings in the test rows must follow it too.
    const QList<QPair<const char *, bool>> all = {
        {"otvorenFiskalni", s.otvorenFiskalni}, {"otvorenNefiskalni", s.otvorenNefiskalni},
        {"bufferPun", s.bufferPun}, {"memorijaPuna", s.memorijaPuna},
        {"memorijaPriKraju", s.memorijaPriKraju}, {"fiskalniMod", s.fiskalniMod},
        {"errMemorijaPuna", s.errMemorijaPuna}, {"errGreskaMemorije", s.errGreskaMemorije},
        {"errFiskalnaGreska", s.errFiskalnaGreska}, {"errKomanda", s.errKomanda},
        {"errKorisnik", s.errKorisnik}, {"errPorez", s.errPorez}, {"errIznos", s.errIznos},
        {"errDisplej", s.errDisplej}, {"errPapir", s.errPapir}, {"errOpstaGreska", s.errOpstaGreska},
        {"fpOtvoren", s.fpOtvoren}, {"senzorFioke", s.senzorFioke}, {"nemaFirme", s.nemaFirme}};
    for (const auto &f : all) {
        if (f.second)
            set << QString::fromLatin1(f.first);
    }
    return set.join(QLatin1Char(' '));
}

// A driver on a scripted line with an empty ring, idle.
struct Rig
{
    // Members are built in this order and destroyed in reverse: the clock stands still before the
    // driver is made, and the port outlives the driver that points to it. The spies come last
    // because they need a finished driver.
    FixedClock clock;
    RecordingPort port;
    Camel camel;
    QSignalSpy packets{&camel, &Camel::StigaoPaket};
    QSignalSpy receipts{&camel, &Camel::StampaRacuna};
    QSignalSpy busy{&camel, &Camel::StampacZauzet};

    Rig()
    {
        // A new driver starts out busy, so it is released here. The spies are cleared after that,
        // and the counts in the tests begin at zero with what the test itself causes.
        camel.setPort(&port);
        camel.Oslobodi();
        packets.clear();
        receipts.clear();
        busy.clear();
    }

    // One roll call a little later than the last.
    void roll(int ms = 10)
    {
        // The clock has to move first: a second roll call within the same millisecond counts as
        // the one before and writes nothing.
        clock.advance(ms);
        camel.Prozivka();
    }

    // Queues, starts the job and lets the first roll call write.
    void start(const std::function<void()> &queue)
    {
        // Queued commands go out at a roll call, not when they are queued. The port's record is
        // cleared just before that roll call, so port.written then begins with the first queued
        // command.
        queue();
        camel.Zauzmi();
        port.written.clear();
        roll();
    }

    bool runUntil(const std::function<bool()> &done, int steps = 3000)
    {
        for (int i = 0; i < steps; ++i) {
            roll();
            QCoreApplication::processEvents();
            if (done())
                return true;
        }
        return false;
    }
};

} // namespace

// Each slot builds its own driver, port and clock, so no test depends on the order of the others.
// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
class TstCamel : public QObject
{
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("wire");
        // A framed command is STX, the text, ETX and a check byte, which is the XOR of the text
        // and the ETX: 53 ^ 31 ^ 03 = 61.
        QTest::newRow("S1") << QByteArray("S1") << hex("0253310361");
        QTest::newRow("ENQ") << hex("05") << hex("05");
        QTest::newRow("ACK") << hex("06") << hex("06");
        QTest::newRow("DC1") << hex("11") << hex("11");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The first byte decides on the framing. Control bytes and e0 go out bare, while a space
        // is already framed; e0 further inside a command, as in the X report row, changes nothing.
        QTest::newRow("high first byte") << hex("e04141") << hex("e04141");
        QTest::newRow("space first byte") << QByteArray(" A") << hex("0220410362");
        QTest::newRow("X report") << hex("49e058") << hex("0249e05803f2");
    }

    void frames()
    {
        QFETCH(QByteArray, command);
        QTEST(CamelFrame::build(command), "wire");
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("status frame") << hex("0241400302") << QStringList{"R:414003"};
        QTest::newRow("wrong check byte") << hex("0241400307") << QStringList{"LRC"};
        // A damaged frame is dropped; the repeated frame behind it is read.
        QTest::newRow("damaged then sound") << hex("0241400307" "0241400302") << QStringList{"LRC", "R:414003"};
        QTest::newRow("lone ACK") << hex("06") << QStringList{"R:"};
        // A NAK inside a frame ends it at once: the 41 received before it is lost and the reply
        // has no bytes.
        QTest::newRow("NAK breaks a frame") << hex("024115") << QStringList{"R:"};
        QTest::newRow("noise before a frame") << hex("4142025303" "50") << QStringList{"R:5303"};
        // ETB closes a frame just as ETX does, and enters the check in the same way: 41 ^ 17 = 56.
        QTest::newRow("ETB ends a frame") << hex("02411756") << QStringList{"R:4117"};
        // A new STX throws away the unfinished 41, and the check covers what follows it: 42 ^ 03 =
        // 41.
        QTest::newRow("STX starts over") << hex("0241024203" "41") << QStringList{"R:4203"};
        QTest::newRow("empty frame") << hex("020303") << QStringList{"R:03"};
        QTest::newRow("two frames") << hex("0241400302" "0253310361") << QStringList{"R:414003", "R:533103"};
        // Past 255 bytes the receiver starts over: no check is made of the
        // runaway frame, and what follows its end is a reply of no bytes.
        QTest::newRow("runaway frame") << (hex("02") + QByteArray(300, 'A') + hex("0341")) << QStringList{"R:"};
    }

    void reader()
    {
        QFETCH(QByteArray, stream);
        QTEST(readAll(stream), "events");
    }

    // The driver decodes the same replies whatever chunks the port hands over.
    void repliesInEverySplit()
    {
        const QByteArray stream = hex("4142" "0241400307" "0241400302");
        QList<Split> all = splits(stream);
        all += randomSplits(stream);
        for (const Split &split : all) {
            // A fresh rig for each split, because the sound reply moves the ring past the ENQ.
            Rig rig;
            rig.start([&] { rig.camel.PosaljiENQ(); rig.camel.Info1(); });
            QCOMPARE(rig.port.written, hex("05"));
            LogCapture log;
            log.setQuiet(true);
            for (const QByteArray &chunk : split.chunks)
                rig.port.deliver(chunk);
            QVERIFY2(rig.packets.size() == 1, qPrintable(split.name));
            QCOMPARE(rig.packets.at(0).at(0).toByteArray(), QByteArray("SS") + hex("414003"));
            // Of the two frames just the sound one is answered, with the single 06. The damaged
            // one leaves a line in the log and no byte on the wire. S1 is now the current command
            // but stays unwritten until the next roll call.
            QCOMPARE(rig.port.written, hex("0506"));
            QCOMPARE(log.count(QtCriticalMsg, "LRC greska FP paketa"), 1);
            QCOMPARE(rig.camel.trenutnaKomanda(), QByteArray("S1"));
        }
    }

    void statusBytes_data()
    {
        // The replies are pairs of status bytes, decoded one after another into the same object.
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QString>("set");
        QTest::newRow("fiscal block open") << hex("4140") << "otvorenFiskalni";
        QTest::newRow("first byte bits") << hex("7f00") << "otvorenFiskalni otvorenNefiskalni bufferPun memorijaPuna memorijaPriKraju fiskalniMod";
        QTest::newRow("paper") << hex("4041") << "errPapir errOpstaGreska";
        QTest::newRow("display") << hex("4042") << "errDisplej errOpstaGreska";
        // In the second byte, 20 and 10 each open a group of errors, and the bits of 0c pick the
        // error within it. So 64 is 40 + 20 + 04, a memory error, and 7c opens both groups with
        // 0c, giving errMemorijaPuna and errKomanda together. Paper (01) and display (02) have
        // bits of their own. Each error row also raises errOpstaGreska.
        QTest::newRow("fiscal error") << hex("4060") << "errFiskalnaGreska errOpstaGreska";
        QTest::newRow("memory error 04") << hex("4064") << "errGreskaMemorije errOpstaGreska";
        QTest::newRow("memory error 08") << hex("4068") << "errGreskaMemorije errOpstaGreska";
        QTest::newRow("memory full") << hex("406c") << "errMemorijaPuna errOpstaGreska";
        QTest::newRow("wrong amount") << hex("4050") << "errIznos errOpstaGreska";
        QTest::newRow("tax") << hex("4054") << "errPorez errOpstaGreska";
        QTest::newRow("no user") << hex("4058") << "errKorisnik errOpstaGreska";
        QTest::newRow("wrong command") << hex("405c") << "errKomanda errOpstaGreska";
        QTest::newRow("both groups") << hex("407c") << "errMemorijaPuna errKomanda errOpstaGreska";
        // A group whose bit is clear keeps what the last reply said of it.
        QTest::newRow("group kept") << hex("405c" "4041") << "errKomanda errPapir errOpstaGreska";
        // A second byte of 40 wipes the errors kept from earlier replies, unlike the 41 in the row
        // above, which adds to them.
        QTest::newRow("0x40 clears") << hex("405c" "4040") << "";
    }

    void statusBytes()
    {
        QFETCH(QByteArray, replies);
        CamelStatus status;
        for (int i = 0; i + 1 < replies.size(); i += 2)
            status.decodeStatus(uchar(replies.at(i)), uchar(replies.at(i + 1)));
        QTEST(flags(status), "set");

        CamelStatus dc1;
        // 29 is 20 + 08 + 01, one bit for each of the three flags. The same object then takes 40,
        // which shows that this decoding sets the flags anew and keeps nothing.
        dc1.decodeDc1(0x29);
        QCOMPARE(flags(dc1), QStringLiteral("fpOtvoren senzorFioke nemaFirme"));
        dc1.decodeDc1(0x40);
        QCOMPARE(flags(dc1), QString());
    }

    void statusReplyAdvancesOrHolds()
    {
        Rig rig;
        rig.start([&] { rig.camel.PosaljiENQ(); rig.camel.Info1(); });
        // The first byte, 40, opens nothing and the second, 41, reports paper. The frame is sound
        // and gets its 06, but the error holds the ring: ENQ stays current and the next roll call
        // asks again. The reply 41 40 then lets S1 come up.
        rig.port.deliver(hex("0240410302"));
        QVERIFY(rig.camel.errOpstaGreska && rig.camel.errPapir);
        QCOMPARE(rig.camel.trenutnaKomanda(), hex("05"));

        rig.roll();
        rig.port.deliver(hex("0241400302"));
        QVERIFY(rig.camel.otvorenFiskalni && !rig.camel.errOpstaGreska);
        QCOMPARE(rig.camel.trenutnaKomanda(), QByteArray("S1"));
        QCOMPARE(rig.port.written, hex("05" "06" "05" "06"));
    }

    void closedPrinterIsOpenedFirst()
    {
        Rig rig;
        rig.camel.setLozinka(QStringLiteral("11111"));
        rig.start([&] { rig.camel.PosaljiDC1(); rig.camel.Info1(); rig.camel.Info2(); });
        QCOMPARE(rig.port.written, hex("11"));
        // The answer 40 lacks the bit for an open printer. The driver then puts the opening
        // command and the cashier's sign-in before the DC1, which stays in the ring to be asked
        // again, and S1 and S2 keep their places behind it.
        rig.port.deliver(CamelImitator::frame(hex("40")));
        QCOMPARE(pending(rig.camel), (QList<QByteArray>{"o0111111", "511111", hex("11"), "S1", "S2"}));
        QVERIFY(rig.camel.zauzet);

        // One command per roll call: an ACK takes the opening command and then the sign-in off the
        // ring, and the 41 in answer to the repeated DC1 takes that off as well.
        rig.roll();
        rig.port.deliver(hex("06"));
        rig.roll();
        rig.port.deliver(hex("06"));
        rig.roll();
        rig.port.deliver(CamelImitator::frame(hex("41")));
        QCOMPARE(pending(rig.camel), (QList<QByteArray>{"S1", "S2"}));
        QCOMPARE(rig.packets.last().at(0).toByteArray(), QByteArray("S0") + hex("4103"));
    }

    void sixthNakEndsTheJob()
    {
        Rig rig;
        rig.start([&] { rig.camel.Info1(); });
        // Set so that the failure signal can be told from one that carries no receipt number.
        rig.camel.brojRacuna = 9;
        // The first write came from start(), and five NAKs are each followed by a repeat, which
        // makes six writes. After the sixth NAK nothing more is sent: the ring is emptied, the
        // printer is reported free and receipt 9 is reported as failed.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(rig.busy.size(), 1);
            rig.port.deliver(hex("15"));
            rig.roll();
        }
        QCOMPARE(rig.port.written, hex("0253310361").repeated(6));
        QCOMPARE(rig.busy.last().at(0).toBool(), false);
        QCOMPARE(rig.receipts.size(), 1);
        QCOMPARE(rig.receipts.at(0).at(0).toUInt(), 9u);
        QCOMPARE(rig.receipts.at(0).at(1).toBool(), false);
        QVERIFY(rig.camel.prazan());
    }

    void closingAckReportsTheReceipt()
    {
        Rig rig;
        // "18" is the closing command that ZatvoriRacun('8') queues in the last test; its ACK is
        // what reports the receipt as printed.
        rig.start([&] { rig.camel.DodajKomandu("18"); });
        rig.camel.brojRacuna = 7;
        rig.port.deliver(hex("06"));
        QCOMPARE(rig.receipts.size(), 1);
        QCOMPARE(rig.receipts.at(0).at(0).toUInt(), 7u);
        QCOMPARE(rig.receipts.at(0).at(1).toBool(), true);
        QCOMPARE(rig.packets.last().at(0).toByteArray(), QByteArray("ACK"));

        // The number was used up by the first signal, so the one at the end of the job carries 0
        // and false. It says nothing about receipt 7, and a listener has to look at the number.
        rig.roll(); // the ring ran empty: the job ends
        QCOMPARE(rig.receipts.size(), 2);
        QCOMPARE(rig.receipts.at(1).at(0).toUInt(), 0u);
        QCOMPARE(rig.receipts.at(1).at(1).toBool(), false);
        QCOMPARE(rig.camel.zauzet, quint8(0));
    }

    void rejectedCommandEndsAfterStatus()
    {
        Rig rig;
        rig.start([&] { rig.camel.ZatvoriStampac(); rig.camel.Info1(); });
        // An ENQ coming from the printer means that it refused the command. The driver names the
        // command in a packet starting with '?' and answers 06, but the job goes on until the next
        // status reply. That reply ends it even though it shows no error, and the S1 behind is
        // dropped.
        rig.port.deliver(hex("05"));
        QCOMPARE(rig.packets.last().at(0).toByteArray(), QByteArray("?Pogresna  komanda: zz"));
        QCOMPARE(rig.port.written, CamelFrame::build("zz") + hex("06"));
        rig.port.deliver(hex("0241400302"));
        QCOMPARE(rig.camel.zauzet, quint8(0));
        QVERIFY(rig.camel.prazan());
    }

    void rollCallTiming()
    {
        Rig rig;
        rig.start([&] { rig.camel.Info1(); });
        QCOMPARE(rig.port.writes.size(), 1);
        // With the last reception no older than the last sending, the driver no longer waits for
        // an answer. The ring has not moved, so the next write is due as soon as the clock does.
        rig.camel.zadnjiPrijem = rig.camel.zadnjeSlanje; // pretend an answer came
        rig.camel.Prozivka(); // same millisecond: counts as the last one
        QCOMPARE(rig.port.writes.size(), 1);
        rig.roll(1);
        QCOMPARE(rig.port.writes.size(), 2);

        // No reply: ENQ after 5 s, and again after each further 5 s.
        rig.roll(5000);
        QCOMPARE(rig.port.writes.size(), 2);
        rig.roll(1);
        QCOMPARE(rig.port.writes.last(), hex("05"));
        rig.roll(4999);
        QCOMPARE(rig.port.writes.size(), 3);
        rig.roll(2);
        QCOMPARE(rig.port.writes.size(), 4);
        QCOMPARE(rig.port.writes.last(), hex("05"));
        // The status reply to that ENQ moves past the unanswered command.
        rig.port.deliver(hex("0240400303"));
        QVERIFY(rig.camel.prazan());
    }

    void fullRingRefusesAndKeepsWhatItHolds()
    {
        Rig rig;
        // The ring holds 127 commands, here "0" to "126". The next one is refused with false, an
        // error text and a '?' packet, and neither the first nor the last command held is
        // overwritten.
        for (int i = 0; i < 127; ++i)
            QVERIFY(rig.camel.DodajKomandu(QByteArray::number(i)));
        QVERIFY(!rig.camel.OdjaviKasira());
        QVERIFY(rig.camel.lastError().contains(QStringLiteral("pun")));
        QCOMPARE(rig.camel.naCekanju(), 127);
        QCOMPARE(rig.camel.trenutnaKomanda(), QByteArray("0"));
        QCOMPARE(pending(rig.camel).last(), QByteArray("126"));
        QVERIFY(rig.packets.last().at(0).toByteArray().startsWith('?'));
    }

    void passwordAndPrinterId()
    {
        Rig rig;
        rig.camel.setLozinka(QStringLiteral("12345"));
        // An empty password stands for the one set above. The printer number is padded to two
        // digits, 2 becoming 02, and the leading zeros of a password are kept.
        QVERIFY(rig.camel.OtvoriStampac(2, QString()));
        QVERIFY(rig.camel.OtvoriStampac(37, QStringLiteral("54321")));
        QVERIFY(rig.camel.PrijaviKasira(QString()));
        QVERIFY(rig.camel.PrijaviKasira(QStringLiteral("00007")));
        QCOMPARE(pending(rig.camel), (QList<QByteArray>{"o0212345", "o3754321", "512345", "500007"}));

        // A letter in the password, a sixth digit and a printer number of three digits are each
        // refused before anything is queued, so the count stays at four.
        QVERIFY(!rig.camel.PrijaviKasira(QStringLiteral("12a45")));
        QVERIFY(!rig.camel.OtvoriStampac(1, QStringLiteral("123456")));
        QVERIFY(!rig.camel.OtvoriStampac(100, QString()));
        QCOMPARE(rig.camel.naCekanju(), 4);
    }

    void portLines()
    {
        {
            // The inner block ends this clock and driver before the Rig below makes its own.
            FixedClock clock;
            Camel camel; // no port: the first roll call gives up the job
            QSignalSpy packets(&camel, &Camel::StigaoPaket);
            clock.advance(10);
            camel.Prozivka();
            QCOMPARE(packets.at(0).at(0).toByteArray(), QByteArray("?Stampac nema port!"));
            QCOMPARE(camel.zauzet, quint8(0));
        }
        // The packet port's modem lines are not wired (they answer false):
        // a printer on it counts as connected and ready and gets its command.
        Rig rig;
        QVERIFY(!rig.port.dsr() && !rig.port.cts());
        rig.start([&] { rig.camel.Info1(); });
        QVERIFY(rig.camel.povezan);
        QVERIFY(rig.camel.spreman);
        QCOMPARE(rig.port.written, hex("0253310361"));
        QVERIFY(rig.camel.zauzet);
    }

    void receiptAgainstImitatedPrinter_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("whole") << 0;
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("chunks of 3") << 3;
    }

    void receiptAgainstImitatedPrinter()
    {
        QFETCH(int, chunk);
        FixedClock clock;
        RecordingPort port;
        CamelImitator printer(&port);
        // The chunk size is how the imitated printer cuts up its replies; the commands and signals
        // expected below are the same for each row.
        printer.chunk = chunk;
        Camel camel; // starts busy with a status request
        camel.setPort(&port);
        QSignalSpy receipts(&camel, &Camel::StampaRacuna);
        QSignalSpy busy(&camel, &Camel::StampacZauzet);
        camel.PosaljiDC1();
        camel.PosaljiENQ();
        // The number and the whole receipt are in place before Zauzmi() and the first roll call,
        // so the ring cannot run empty halfway through the receipt.
        camel.brojRacuna = 4242;
        camel.OtvoriRacun();
        camel.ProdajArtikal(1, 1.0f);
        camel.ZatvoriRacun('8');
        camel.Zauzmi();

        bool done = false;
        // At most 500 roll calls of 10 ms, 5 s on the fixed clock. The loop ends earlier once the
        // last busy signal says false; a driver that never finishes fails at the check after it.
        for (int i = 0; i < 500 && !done; ++i) {
            clock.advance(10);
            camel.Prozivka();
            QCoreApplication::processEvents();
            done = !busy.isEmpty() && !busy.last().at(0).toBool();
        }
        QVERIFY(done);
        // The receipt's own commands begin at "e". The two before it were not queued by the test:
        // the driver added them on finding the printer closed, which is also why the printer ends
        // up open.
        QCOMPARE(printer.commands, (QList<QByteArray>{"o0190463", "590463", "e", "*0000100000001", "18"}));
        QVERIFY(printer.open);
        QCOMPARE(receipts.size(), 2);
        QCOMPARE(receipts.at(0).at(0).toUInt(), 4242u);
        QCOMPARE(receipts.at(0).at(1).toBool(), true);
        QCOMPARE(receipts.at(1).at(0).toUInt(), 0u);
    }
};

// Supplies a QCoreApplication without any display, which the processEvents() calls need.
QTEST_GUILESS_MAIN(TstCamel)
#include "tst_camel.moc"
