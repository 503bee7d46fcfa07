// The Custom printer's jobs and frames worked by hand, with the CRC
// checked against a bit-by-bit reference, and its test window.
#include "Custom.h"
#include "CustomP.h"
#include "CustomS.h"
#include "CustomW.h"
#include "RecordingPort.h"
#include "LogCapture.h"

#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// CRC-16 with the reflected CCITT polynomial from 0xFFFF, bit by bit.
quint16 referenceCrc(const QByteArray &bytes)
{
    // The reflected form takes the lowest bit first, so the byte is xored into the low half and
    // the register shifts right. The result is returned without a final inversion.
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc;
}

using Compose = std::function<void(Custom &)>;

} // namespace

// Lets a std::function travel through a test data column, which stores its values in QVariant. The
// macro must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Compose)

class TstCustom : public QObject
{
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("frame");
        // Worked whole: six fixed bytes, the length 02, the two payload bytes, then the CRC 0xAE85
        // with its low byte first. The other rows leave the frame column empty and are checked by
        // structure alone.
        QTest::newRow("initialise") << hex("1b40") << hex("aa551100010202" "1b40" "85ae");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("300 bytes") << QByteArray(300, 'x') << QByteArray();
    }

    void frames()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, frame);
        const QByteArray out = Custom::frame(payload);
        if (!frame.isEmpty())
            QCOMPARE(out, frame);
        QCOMPARE(out.left(6), hex("aa5511000102"));
        // The length field is a single byte holding the size modulo 256. For 300 bytes it reads
        // 44, though the whole payload is still copied and the frame is 309 bytes long.
        QCOMPARE(uchar(out.at(6)), uchar(payload.size() & 0xFF));
        QCOMPARE(out.mid(7, payload.size()), payload);
        QCOMPARE(out.size(), payload.size() + 9);
        // The CRC covers everything before it: the fixed bytes, the length and the payload.
        const quint16 crc = referenceCrc(out.left(out.size() - 2));
        QCOMPARE(uchar(out.at(out.size() - 2)), uchar(crc & 0xFF));
        QCOMPARE(uchar(out.at(out.size() - 1)), uchar(crc >> 8));
    }

    void composing_data()
    {
        QTest::addColumn<Compose>("compose");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("title") << Compose([](Custom &c) { c.Naslov(); }) << hex("1b2128" "1b6131");
        QTest::newRow("text") << Compose([](Custom &c) { c.Tekst(QString::fromUtf8("Čaj")); }) << hex("c48c616a");
        QTest::newRow("centre") << Compose([](Custom &c) { c.Centriraj(QStringLiteral("x")); }) << hex("1b6131");
        QTest::newRow("modes") << Compose([](Custom &c) { c.Rezim2(); c.Rezim1(); })
                               << hex("1b21020a0a" "1b21010a0a");
        QTest::newRow("barcode 8") << Compose([](Custom &c) { c.Barkod(QStringLiteral("01234567")); })
                                   << hex("1d7c34" "1d7702" "1d68a0" "1d4832" "1d6b4508" "3031323334353637");
        QTest::newRow("barcode 4") << Compose([](Custom &c) { c.Barkod(QStringLiteral("0123")); })
                                   << hex("1d7c34" "1d7702" "1d68a0" "1d4832" "1d6b4508" "30313233");
        QTest::newRow("cuts") << Compose([](Custom &c) { c.DjelimicnoOdsijeci(); c.Odsijeci(); }) << hex("1b6d" "1b69");
        QTest::newRow("FE FC") << Compose([](Custom &c) { c.KomandaFE(7); c.KomandaFC(2); }) << hex("1bfe07" "1bfc02");
        // The size goes out halved, low byte first: 1000 / 2 = 500 = 0x01F4, sent as F4 01. An odd
        // size rounds down, so 513 gives 256, sent as 00 01.
        QTest::newRow("FB 1000") << Compose([](Custom &c) { c.KomandaFB(1000); }) << hex("1bfbf401");
        QTest::newRow("FB 513") << Compose([](Custom &c) { c.KomandaFB(513); }) << hex("1bfb0001");
        QTest::newRow("FC FB") << Compose([](Custom &c) { c.KomandaFCFB(3, 4); }) << hex("1bfc03" "1bfb0200");
        // Inicijalizuj() empties the buffer before adding its own command, so text composed
        // earlier is lost and it has to come first on a page.
        QTest::newRow("initialise clears") << Compose([](Custom &c) { c.Tekst("x"); c.Inicijalizuj(); }) << hex("1b40");
    }

    void composing()
    {
        QFETCH(Compose, compose);
        Custom c(5);
        // No port is set: composing just appends to bafer, and sending is a separate step.
        compose(c);
        QTEST(c.bafer, "bytes");
    }

    void imageTransferAnnounce()
    {
        Custom c(0);
        // A nonzero start makes the reset by KomandaFB visible. The driver keeps the full 1000 as
        // the image length, unlike the halved value it sends, and the image buffer is 32768 bytes
        // whatever the announced length.
        c.brojacA = 4;
        c.KomandaFB(1000);
        QCOMPARE(c.duzinaSlike, 1000);
        QCOMPARE(c.brojacA, 0);
        QCOMPARE(c.slika.size(), 32768);
    }

    void testPageGoesOutInOneFrame()
    {
        RecordingPort port;
        Custom c(0);
        c.setPort(&port);
        c.TestStrana();
        // The page comes to 65 bytes, so the length byte holds it without wrapping and one frame
        // of 74 bytes carries it.
        const QByteArray page = hex("1b40" "1b2128" "1b6131") + "NASLOV\n" + hex("1b21020a0a") + "Tekst\n" + hex("1b6d")
                                + hex("1d7c34" "1d7702" "1d68a0" "1d4832" "1d6b4508") + "01234567" + hex("1b21010a0a")
                                + "Tekst\n" + hex("1b69");
        // The buffer still holds the page after sending, and the busy flag is down again by the
        // time TestStrana() returns.
        QCOMPARE(c.bafer, page);
        QCOMPARE(port.writes, QList<QByteArray>{Custom::frame(page)});
        QVERIFY(!c.zauzet);

        Custom portless(0);
        LogCapture log;
        QVERIFY(!portless.Posalji());
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("nema port")));
    }

    void testWindow()
    {
        RecordingPort port;
        Custom c(0);
        c.setPort(&port);
        CustomW w;
        w.setCustom(&c);
        auto button = [&](const char *name) { return w.findChild<QToolButton *>(QLatin1String(name)); };
        auto *log = w.findChild<QPlainTextEdit *>(QStringLiteral("Odgovor"));

        // While the driver is free these three buttons neither write nor log; Test is the one that
        // sends.
        for (const char *idle : {"Posalji", "Ucitaj", "Otvori"})
            button(idle)->click();
        QVERIFY(port.writes.isEmpty());
        QVERIFY(log->toPlainText().isEmpty());
        button("Test")->click();
        QCOMPARE(port.writes.size(), 1);

        // Set by hand because a write to the recording port is over before another click could
        // arrive. All four buttons must then answer with a log line and send nothing.
        c.zauzet = true; // as while a frame is being written
        for (const char *any : {"Test", "Posalji", "Ucitaj", "Otvori"})
            button(any)->click();
        QCOMPARE(port.writes.size(), 1);
        QCOMPARE(log->toPlainText(), QStringLiteral("Zauzet\nZauzet\nZauzet\nZauzet"));

        CustomP p;
        CustomS s;
        QVERIFY(!p.parent() && !s.parent());
    }
};

QTEST_MAIN(TstCustom)
#include "tst_custom.moc"
