// The hex text reader: card and button commands with the XOR and Wiegand
// rules, its own older framing fed in every split, and the wiring as an
// addressed master of the tilde-framed layer.
#include "CardReaderHEX.h"
#include "LogCapture.h"
#include "Object.h"
#include "Port.h"
#include "ReaderFixture.h"
#include "SpyBytes.h"
#include "TildeProtocol.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Table text with "@" for the zero byte (the reader's address).
QByteArray line(const char *text)
{
    // A zero byte would end the C string, so the table writes "@" and it is replaced after the
    // conversion. The texts therefore can't contain a real "@".
    return QByteArray(text).replace('@', '\0');
}

} // namespace

// Commands enter in three ways: bare through read(), in the older framing through readOld(), and
// through the tilde layer, which takes the frame off before the reader sees them.
class TestHexReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the two switches, one command, and the codes, button presses and log text
    // expected from it.
    void commands_data()
    {
        QTest::addColumn<bool>("checksum");
        QTest::addColumn<bool>("wiegand");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("logged");
        // 01 ^ 02 ^ 03 ^ 04 = 04: the fifth byte checks the first four.
        QTest::newRow("xor right") << true << false << QByteArray("k0102030404") << QStringList{"0102030404"} << 0 << "";
        // The first four bytes give 04 as above, but the fifth is 05, so no code comes out.
        QTest::newRow("xor wrong") << true << false << QByteArray("k0102030405") << QStringList{} << 0
                                   << " nije ispravan, pogresna check-suma";
        // The checksum needs five bytes, that is ten digits, so a shorter number is refused for
        // its length.
        QTest::newRow("eight digits") << true << false << QByteArray("k01020304") << QStringList{} << 0
                                      << ", mora imati 10 karaktera";
        // A command may begin with a digit: then the whole text is the number and no letter is cut
        // off. The check holds, as A1 ^ B2 = 13, 13 ^ C3 = D0 and D0 ^ D4 = 04.
        QTest::newRow("bare number") << true << false << QByteArray("A1B2C3D404") << QStringList{"A1B2C3D404"} << 0 << "";
        QTest::newRow("no hex digit") << true << false << QByteArray("kzzzzzzzzzz") << QStringList{"zzzzzzzzzz"} << 0 << "";
        // Without the checksum the rule of ten digits falls away too.
        QTest::newRow("checksum off") << false << false << QByteArray("k123") << QStringList{"123"} << 0 << "";
        QTest::newRow("zero byte ends the code") << false << false << line("k12@34") << QStringList{"12"} << 0
                                                 << "";
        // 3FFFFFF is 26 bits, all ones. Without the parity bit at each end 24 ones remain, which
        // is 16777215 in decimal. The seven digits also show that the Wiegand setting goes before
        // the checksum's length rule.
        QTest::newRow("wiegand parity dropped") << true << true << QByteArray("k3FFFFFF") << QStringList{"16777215"} << 0
                                                << "";
        QTest::newRow("wiegand not hex") << true << true << QByteArray("kXYZ") << QStringList{"0"} << 0 << "";
        // The number needs 33 bits, so the conversion fails and the code is 0, as for text that is
        // not hex.
        QTest::newRow("wiegand beyond 32 bits") << true << true << QByteArray("k1FFFFFFFF") << QStringList{"0"} << 0 << "";
        QTest::newRow("button") << true << false << QByteArray("t") << QStringList{} << 1 << "";
        // Known but without effect: unlike the unknown letter in the next row, it must not log a
        // warning.
        QTest::newRow("b ignored") << true << false << QByteArray("b") << QStringList{} << 0 << "";
        QTest::newRow("unknown") << true << false << QByteArray("x12") << QStringList{} << 0 << "nepoznata komanda ";
    }

    void commands()
    {
        QFETCH(bool, checksum);
        QFETCH(bool, wiegand);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, codes);
        QFETCH(int, buttons);
        QFETCH(QString, logged);
        READER_FIXTURE(db);
        CardReaderHEX reader;
        reader.setObjectName("hex");
        reader.setChecksum(checksum);
        reader.setWiegand(wiegand);
        QSignalSpy detected(&reader, &CardReader::codeDetected);
        QSignalSpy button(&reader, &CardReaderHEX::buttonPressed);
        QSignalSpy received(&reader, &CardReaderHEX::received);
        LogCapture log;
        reader.read(payload);
        QCOMPARE(texts(detected), codes);
        QCOMPARE(button.count(), buttons);
        // The signal carries the command as it came, with its letter, even when the command is
        // refused.
        QCOMPARE(joined(received), payload);
        // A row without a log text demands that no warning or critical message was logged at all.
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.dump()));
        else
            QCOMPARE(log.count(QtWarningMsg, "") + log.count(QtCriticalMsg, ""), 0);
        if (!codes.isEmpty())
            QCOMPARE(ReaderFixture::card(codes.first(), "mifare")->code(), codes.first());
    }

    // An empty read ends before the received signal, while execute() takes an empty command for an
    // unknown one and warns.
    void emptyInputIsNothing()
    {
        CardReaderHEX reader;
        QSignalSpy received(&reader, &CardReaderHEX::received);
        LogCapture log;
        reader.read(QByteArray());
        QCOMPARE(received.count(), 0);
        reader.execute(QByteArray());
        QVERIFY(log.contains(QtWarningMsg, "nepoznata komanda "));
    }

    void messagesToTheReader()
    {
        CardReaderHEX reader;
        QCOMPARE(reader.type(), QString("mifare"));
        QSignalSpy sent(&reader, &CardReaderHEX::sent);
        // Collects the three signals in one list, because separate spies could not show that the
        // message goes out before the decision is announced.
        QStringList order;
        connect(&reader, &CardReaderHEX::sent, this, [&](QByteArray b) { order << "sent:" + b; });
        connect(&reader, &CardReader::success, this, [&] { order << "success"; });
        connect(&reader, &CardReader::failure, this, [&] { order << "failure"; });
        reader.blink();
        reader.identify();
        reader.bell();
        reader.unlock();
        reader.acceptOld();
        reader.refuseOld();
        // In the order of the calls above. The two older messages carry their own frame: the
        // tilde, the zero address and the line end.
        const QList<QByteArray> expected{"b", "a", "uP", "d", line("~@s\r\n"), line("~@z\r\n")};
        QCOMPARE(sent.count(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(sent.at(i).at(0).toByteArray(), expected.at(i));
        // The six messages above are in the list too and would spoil the comparison below.
        order.clear();
        reader.onSuccess();
        reader.onFailure();
        reader.setSuccessMessage("OTVORI");
        reader.setFailureMessage("ŽUTO");
        reader.onSuccess();
        reader.onFailure();
        // The first pair uses the default messages, the second the ones just set. The text with
        // the accented letter goes out as UTF-8.
        QCOMPARE(order, QStringList({"sent:si", "success", "sent:zr", "failure", "sent:OTVORI", "success",
                                     QString::fromUtf8("sent:ŽUTO"), "failure"}));
    }

    void settersSignalOnlyChanges()
    {
        CardReaderHEX reader;
        QSignalSpy checksum(&reader, &CardReaderHEX::checksumChanged);
        QSignalSpy wiegand(&reader, &CardReaderHEX::wiegandChanged);
        QSignalSpy success(&reader, &CardReaderHEX::successMessageChanged);
        QSignalSpy failure(&reader, &CardReaderHEX::failureMessageChanged);
        // The four calls repeat the defaults: checksum on, Wiegand off, "si" and "zr". None of
        // them may signal.
        reader.setChecksum(true);
        reader.setWiegand(false);
        reader.setSuccessMessage("si");
        reader.setFailureMessage("zr");
        QCOMPARE(checksum.count() + wiegand.count() + success.count() + failure.count(), 0);
        reader.setChecksum(false);
        reader.setWiegand(true);
        QCOMPARE(checksum.count() + wiegand.count(), 2);
    }

    void olderFraming_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("buttons");
        // Counts the warnings about unknown commands. In "k12ab" the "a" ends the card command and
        // is itself unknown, while the "b" is ignored without a warning, which makes one.
        QTest::addColumn<int>("unknown");
        // The "k" ends the button command before it, and the line end closes the card command.
        QTest::newRow("button then card") << line("~@tk12AB\r") << QStringList{"12AB"} << 1 << 0;
        // Bytes before the tilde are skipped, and so is the frame for address 1. A line feed
        // closes a command as well as a carriage return does.
        QTest::newRow("noise and another address") << line("xx~\x01k55\r~@k66\n") << QStringList{"66"} << 0 << 0;
        // A lower-case hex digit starts a new command.
        QTest::newRow("lower-case digits") << line("~@k12ab\r") << QStringList{"12"} << 0 << 1;
        // A "~" inside a frame only ends it: up to the next "~" all is ignored.
        QTest::newRow("tilde ends the frame") << line("~@k1~@t\r") << QStringList{"1"} << 0 << 0;
        // A space closes the last command too.
        QTest::newRow("two frames") << line("~@k1\r\n~@k2 ") << QStringList{"1", "2"} << 0 << 0;
        // Digits with no letter before them are skipped, unlike in read(), where a bare number is
        // a card.
        QTest::newRow("digits without a command") << line("~@123t\r") << QStringList{} << 1 << 0;
        // The overlong command is dropped whole, not cut short: it gives neither a code nor a
        // warning, and the next frame is read normally.
        QTest::newRow("overlong command dropped") << line("~@k") + QByteArray(80, '7') + line("\r~@k8\r")
                                                  << QStringList{"8"} << 0 << 0;
    }

    void olderFraming()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, codes);
        QFETCH(int, buttons);
        QFETCH(int, unknown);
        READER_FIXTURE(db);
        for (const Split &split : feedings(line)) {
            CardReaderHEX reader;
            // The codes in the table are shorter than ten digits, which the checksum would refuse.
            reader.setChecksum(false);
            QSignalSpy detected(&reader, &CardReader::codeDetected);
            QSignalSpy button(&reader, &CardReaderHEX::buttonPressed);
            QSignalSpy received(&reader, &CardReaderHEX::received);
            LogCapture log;
            log.setQuiet(true);
            for (const QByteArray &chunk : split.chunks)
                reader.readOld(chunk);
            QVERIFY2(texts(detected) == codes, qPrintable(split.name));
            QCOMPARE(button.count(), buttons);
            QCOMPARE(log.count("nepoznata komanda "), unknown);
            // The received signal belongs to read(); the older framing does not emit it.
            QCOMPARE(received.count(), 0);
        }
    }

    // In installations the reader is a master of the tilde-framed layer,
    // which strips the frame and its address.
    void behindTheTildeLayer()
    {
        READER_FIXTURE(db);
        const QByteArray frame("~AW1k0102030404\r");
        // The frame reaches the port in every split, so here it is the layer that must put the
        // pieces together.
        for (const Split &split : feedings(frame)) {
            Port port;
            TildeProtocol layer;
            CardReaderHEX reader;
            // The layer is given names, not pointers, so both ends are registered before the names
            // are set.
            Object::registerObject("/hex-port", &port);
            Object::registerObject("/hex-reader", &reader);
            layer.setSlave("/hex-port");
            // The part after the tilde is the address that the layer matches in incoming frames
            // and puts into outgoing ones.
            layer.setMaster("/hex-reader~AW1");
            QSignalSpy detected(&reader, &CardReader::codeDetected);
            QSignalSpy wire(&port, &Port::sent);
            for (const QByteArray &chunk : split.chunks)
                port.read(chunk);
            // The checksum is on by default, so the code gets through only if the layer has
            // removed the tilde, the address and the line end.
            QVERIFY2(texts(detected) == QStringList{"0102030404"}, qPrintable(split.name));
            // The way back: the reader sends the bare "si", and the layer must put the frame
            // around it before the port sends it.
            reader.onSuccess();
            const QByteArray out = joined(wire);
            QVERIFY2(out.startsWith("~AW1") && out.contains("si") && out.endsWith('\r'), out.constData());
        }
    }
};

QTEST_MAIN(TestHexReader)
#include "tst_hexreader.moc"
