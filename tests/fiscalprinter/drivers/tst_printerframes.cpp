// The older printer facade, its status frames with the port frame and the
// driver windows they open, and the printer tables.
#include "CPort.h"
#include "Camel.h"
#include "CamelFr.h"
#include "CamelW.h"
#include "Custom.h"
#include "CustomW.h"
#include "RecordingPort.h"
#include "FakePortFrame.h"
#include "LegacyPortFrame.h"
#include "LogCapture.h"
#include "PortFr.h"
#include "Stampac.h"
#include "StampacFr.h"
#include "StampacTables.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

// The names of the ticked boxes among all children of the widget. They are sorted, so the expected
// lists are alphabetical and do not depend on the order in which the boxes were created.
QStringList ticked(QWidget &w)
{
    QStringList names;
    for (QCheckBox *b : w.findChildren<QCheckBox *>()) {
        if (b->isChecked())
            names << b->objectName();
    }
    names.sort();
    return names;
}

// Goes through the real button, found by its object name, so the connection from the click to the
// window is tested as well.
void clickDetails(StampacFr &fr)
{
    fr.findChild<QToolButton *>(QStringLiteral("Detalji"))->click();
}

} // namespace

// Covers three layers: the facade Stampac, which passes calls to the driver set in its custom or
// camel pointer; the frames, which show its state and embed a port frame; and the windows opened
// from them. The port frame comes from a factory, replaced here by a fake that counts how often it
// is made and refreshed.
class TstPrinterFrames : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so the count of frames made starts at 0 every time.
    // cleanup() takes the factory away again, so it does not stay set after the test.
    void init()
    {
        LegacyPortFrame::setFactory([] {
            ++FakePortFrame::made;
            return new FakePortFrame;
        });
        FakePortFrame::made = 0;
    }

    void cleanup() { LegacyPortFrame::setFactory({}); }

    void portLayerFrameWithoutAFactory()
    {
        // Without a stand-in the printer frames embed the port layer's own
        // frame and bind it to the port they are given.
        LegacyPortFrame::setFactory({});
        // Created without a parent, so the test owns the frame and the scoped pointer deletes it.
        QScopedPointer<QFrame> frame(LegacyPortFrame::create());
        auto *portFrame = qobject_cast<PortFr *>(frame.data());
        QVERIFY(portFrame);
        CPort port;
        LegacyPortFrame::setPort(frame.data(), &port);
        QCOMPARE(portFrame->port(), &port);
        LegacyPortFrame::refresh(frame.data());
    }

    void statusByte_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opstaGreska");
        // Only bit 6 decides: 40 has it alone, 3F has every lower bit but not it, and C1 has it
        // among others.
        QTest::newRow("0x40") << 0x40 << true;
        QTest::newRow("0x3F") << 0x3F << false;
        QTest::newRow("0xC1") << 0xC1 << true;
    }

    void statusByte()
    {
        QFETCH(int, status);
        Stampac s(1);
        // Set beforehand to show what a status byte touches: zauzet and nemaPapira are cleared,
        // while maloPapira keeps its value.
        s.zauzet = s.nemaPapira = s.maloPapira = true;
        s.StatusStampaca(uchar(status));
        QTEST(s.opstaGreska, "opstaGreska");
        QVERIFY(!s.zauzet && !s.nemaPapira);
        QVERIFY(s.maloPapira);
    }

    void facadeForwardsToItsDrivers()
    {
        RecordingPort port;
        Custom custom(0);
        custom.setPort(&port);
        Stampac s(Stampac::VrstaCustom);
        s.custom = &custom;
        s.Inicijalizuj();
        s.Naslov();
        s.Tekst(QStringLiteral("A"));
        s.Barkod(QStringLiteral("1"));
        s.Rezim2();
        s.Rezim1();
        s.DjelimicnoOdsijeci();
        s.Odsijeci();
        s.Posalji();
        // A second driver gets the same calls directly and only fills its buffer. Comparing with
        // it proves that the facade forwards each call in order, without spelling out the
        // printer's bytes here.
        Custom same(0);
        same.Inicijalizuj();
        same.Naslov();
        same.Tekst(QStringLiteral("A"));
        same.Barkod(QStringLiteral("1"));
        same.Rezim2();
        same.Rezim1();
        same.DjelimicnoOdsijeci();
        same.Odsijeci();
        // A single write: the operations gather in the buffer, and nothing goes to the port before
        // Posalji().
        QCOMPARE(port.writes, QList<QByteArray>{Custom::frame(same.bafer)});

        // Without a driver the text operations are refused, not a crash.
        Stampac bare(Stampac::VrstaCustom);
        LogCapture log;
        bare.Tekst(QStringLiteral("x"));
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Custom")));

        // The port check of a Camel printer goes to the driver.
        Camel camel;
        QSignalSpy packets(&camel, &Camel::StigaoPaket);
        Stampac c(Stampac::VrstaCamel);
        c.camel = &camel;
        c.ProvjeriStanje();
        // The check signals one packet even though this Camel has no port set.
        QCOMPARE(packets.size(), 1);
    }

    void frameShowsACamelPrinter()
    {
        RecordingPort port;
        Camel camel;
        camel.setPort(&port);
        // Sets the state in the driver only. The frame has to fetch it from there, since the
        // facade is not told of it.
        camel.decodeStatus(0x00, 0x41);
        Stampac s(Stampac::VrstaCamel);
        s.camel = &camel;
        s.zauzet = true;
        s.maloPapira = true;
        StampacFr fr;
        fr.setStampac(&s);
        // The facade had no port of its own and gets the driver's when it is given to the frame.
        QCOMPARE(s.port.data(), static_cast<QObject *>(&port));
        fr.Prikazi();
        // zauzet was set on the facade but is not ticked, because the driver's state replaces it.
        // maloPapira is kept from the facade, and the other two come from the driver.
        QCOMPARE(ticked(fr), (QStringList{"maloPapira", "nemaPapira", "opstaGreska"}));
        auto *portFrame = qobject_cast<FakePortFrame *>(fr.portFr.data());
        QVERIFY(portFrame);
        QCOMPARE(portFrame->port.data(), static_cast<QObject *>(&port));
        // One refresh for one Prikazi(); setStampac() binds the port but does not refresh.
        QCOMPARE(portFrame->refreshes, 1);
        QVERIFY(fr.isAncestorOf(portFrame));
    }

    void portFrameFollowsTheFacade()
    {
        RecordingPort first;
        RecordingPort second;
        Stampac withPort(Stampac::VrstaCustom);
        withPort.port = &first;
        Stampac other(Stampac::VrstaDatecs);
        other.port = &second;
        Stampac without(Stampac::VrstaCustom);
        StampacFr fr;
        fr.setStampac(&withPort);
        // A guarded pointer, which turns null when the frame is deleted, so the check after the
        // last setStampac() can tell deleting from merely letting go.
        QPointer<QFrame> made = fr.portFr;
        fr.setStampac(&other);
        // Changing to another printer with a port binds the existing frame to the new port; no
        // second one is made.
        QCOMPARE(fr.portFr, made);
        QCOMPARE(FakePortFrame::made, 1);
        QCOMPARE(qobject_cast<FakePortFrame *>(made.data())->port.data(), static_cast<QObject *>(&second));
        fr.setStampac(&without);
        // A printer without a port has nothing to show, so the embedded frame is deleted at once,
        // not hidden.
        QVERIFY(!fr.portFr && !made);
        fr.Prikazi(); // nothing embedded, nothing to refresh
    }

    void detailsOpensTheDriverWindow()
    {
        Camel camel;
        Stampac s(Stampac::VrstaCamel);
        s.camel = &camel;
        StampacFr fr;
        fr.setStampac(&s);
        clickDetails(fr);
        QPointer<CamelW> first = fr.camelW;
        QVERIFY(first && first->isVisible());
        // Closing only hides the window. The next click has to show the same one again, with what
        // it has gathered.
        first->close();
        clickDetails(fr);
        QCOMPARE(fr.camelW, first);
        QVERIFY(first->isVisible());

        // Bound to the facade's driver, and refreshed with the frame.
        emit camel.StigaoPaket("ACK");
        QVERIFY(first->findChild<QPlainTextEdit *>(QStringLiteral("Odgovor"))->toPlainText().contains("ACK"));
        camel.upis = 5;
        camel.citanje = 2;
        fr.Prikazi();
        // upis comes first and citanje second, so 5 and 2 read 5/2.
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("rxtxbr"))->text(), QStringLiteral("RX-TX 5/2"));

        delete first;
        // The frame's pointer turns null when the window is deleted from outside, so the next
        // click makes a new window instead of using a dead one.
        QVERIFY(!fr.camelW);
        clickDetails(fr);
        QVERIFY(fr.camelW && fr.camelW != first);
        delete fr.camelW;

        Custom custom(0);
        Stampac k(Stampac::VrstaCustom);
        k.custom = &custom;
        fr.setStampac(&k);
        clickDetails(fr);
        QVERIFY(fr.customW && fr.customW->isVisible());
        delete fr.customW;

        // These kinds have no driver window. Both earlier windows were deleted above, so one found
        // here could only come from this click.
        for (int kind : {Stampac::VrstaDatecs, Stampac::VrstaEpson}) {
            Stampac none(kind);
            fr.setStampac(&none);
            clickDetails(fr);
            QVERIFY(!fr.camelW && !fr.customW);
        }
    }

    void camelFrame()
    {
        RecordingPort port;
        Camel camel;
        camel.setPort(&port);
        CamelFr fr;
        FakePortFrame portFrame;
        CamelW window;
        // The port frame and the window are assigned before setCamel(), because that call hands
        // the driver's port to the one and connects the other to the driver's packets.
        fr.portFr = &portFrame;
        fr.camelW = &window;
        fr.setCamel(&camel);
        QCOMPARE(portFrame.port.data(), static_cast<QObject *>(&port));
        emit camel.StigaoPaket("x");
        QCOMPARE(window.lastPacket, QByteArray("x"));

        camel.decodeStatus(0x00, 0x43);
        fr.Prikazi();
        // Compared with the 40 used below, 43 adds the two lowest bits, and they account for all
        // three ticks.
        QCOMPARE(ticked(fr), (QStringList{"greskaDisplej", "nemaPapira", "opstaGreska"}));
        camel.decodeStatus(0x00, 0x40);
        fr.Prikazi(5);
        // Bit 6 alone is no fault here, unlike in the facade's own StatusStampaca(). The refresh
        // also has to take away the earlier ticks.
        QVERIFY(ticked(fr).isEmpty());
    }

    void printerTables()
    {
        {
            // The default connection is used, since KreirajTabeleStampaca() is given none. The
            // inner block ends the life of the connection object and the query before
            // removeDatabase(), which warns about a connection still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            LogCapture log;
            KreirajTabeleStampaca();
            QCOMPARE(log.count(QtWarningMsg, QString()), 0);
            QSqlQuery q(QStringLiteral("SELECT ID, Vrsta FROM StampaciVrste ORDER BY ID"));
            QStringList kinds;
            while (q.next())
                kinds << QStringLiteral("%1 %2").arg(q.value(0).toInt()).arg(q.value(1).toString());
            // Kind 0 holds the word NULL as text; a real SQL NULL would read as an empty string.
            QCOMPARE(kinds, (QStringList{"0 NULL", "1 CAMEL", "2 DATECS", "3 CUSTOM", "4 EPSON"}));
            q.exec(QStringLiteral("SELECT ID, Stampac, VrstaID, PortID FROM Stampaci ORDER BY ID"));
            QStringList printers;
            while (q.next()) {
                printers << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toInt()).arg(q.value(1).toString())
                                .arg(q.value(2).toInt()).arg(q.value(3).toInt());
            }
            QCOMPARE(printers, (QStringList{"0 UStampac1 3 0", "1 VPort1 3 0", "2 Fiskalni 2 0", "3 UStampac2 3 0",
                                            "4 VPort2 3 2"}));

            log.clear();
            KreirajTabeleStampaca();
            // One warning for each of the two tables. Running it again is harmless to the data:
            // the count below is still 5, so the rows are not added twice.
            QCOMPARE(log.count(QtWarningMsg, QStringLiteral("already exists")), 2);
            q.exec(QStringLiteral("SELECT COUNT(*) FROM Stampaci"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 5);
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
};

QTEST_MAIN(TstPrinterFrames)
#include "tst_printerframes.moc"
