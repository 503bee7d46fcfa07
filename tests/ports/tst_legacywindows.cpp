// The packet port's status frame and monitor window, offscreen.
#include "CPort.h"
#include "PortFr.h"
#include "PortW.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// A virtual port in a frame with its window open.
struct Bench {
    // The port is declared before the owner so that it outlives the frame, which the owner deletes
    // as its child.
    CPort port;
    QWidget owner;
    PortFr *frame = new PortFr(&owner);
    // A guarded pointer, because the window deletes itself when closed. It then turns null, and
    // the delete in the destructor does nothing.
    QPointer<PortW> window;

    Bench()
    {
        // The description holds markup on purpose, so the tests can tell whether it is shown as
        // text or interpreted.
        port.setOpis("COM3 <b>x</b>");
        port.setAdresa("COM3");
        port.setIpPort(4001);
        frame->setPort(&port);
        // The window is opened the way a user does it, by a double click, and only then can
        // frame->window() return it. The port has to be set first, since a frame without one opens
        // nothing.
        QTest::mouseDClick(frame, Qt::LeftButton);
        window = frame->window();
    }
    ~Bench() { delete window; }
    // Finds a widget by type and object name, so the names used in the tests must match those in
    // PortW. A wrong name gives null.
    template <typename T>
    T *child(const char *name) const { return window->findChild<T *>(name); }
    // Each line has its own mode box: "Predaja" uses txMode, the other line rxMode. The mode is
    // chosen before Return is pressed, because Return is what sends the text.
    void type(const char *line, const char *mode, const QString &text)
    {
        child<QComboBox>(QByteArray(line) == "Predaja" ? "txMode" : "rxMode")->setCurrentText(mode);
        QLineEdit *edit = child<QLineEdit>(line);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString log() const { return child<QPlainTextEdit>("log")->toPlainText(); }
};

} // namespace

class TestLegacyWindows : public QObject
{
    Q_OBJECT

private slots:
    void frameWithoutPort()
    {
        PortFr frame;
        QCOMPARE(frame.objectName(), QString("PortFr"));
        frame.Prikazi();
        QCOMPARE(frame.opisLabel()->text(), QString("<font color='black'> --- </font>"));
        QTest::mouseDClick(&frame, Qt::LeftButton);
        QVERIFY(!frame.window());
    }

    void closedPortBlinksOpenPortDoesNot()
    {
        Bench b;
        QSet<QString> seen;
        QElapsedTimer clock;
        clock.start();
        // Polls for 1.2 seconds and collects the distinct texts, so both colours are found
        // whichever one the blinking starts with.
        while (clock.elapsed() < 1200) {
            b.frame->Prikazi();
            seen.insert(b.frame->opisLabel()->text());
            QTest::qWait(20);
        }
        // The description is shown as text, never as markup.
        const QString opis = "COM3 &lt;b&gt;x&lt;/b&gt;";
        QVERIFY2(seen.contains("<font color='red'>" + opis + "</font>"), qPrintable(QStringList(seen.values()).join('|')));
        QVERIFY(seen.contains("<font color='cyan'>" + opis + "</font>"));

        b.port.Otvori();
        b.frame->Prikazi();
        // An open port shows its description with no font tag, but still escaped.
        QCOMPARE(b.frame->opisLabel()->text(), opis);
    }

    void lampsLightOnTraffic()
    {
        Bench b;
        // The idle lamp takes the window background colour, so it is read from the palette and not
        // written as a fixed value.
        const QString idle = "background-color: " + b.owner.palette().color(QPalette::Window).name();
        b.frame->Prikazi();
        QCOMPARE(b.frame->txLamp()->styleSheet(), idle);
        // The port was never opened, so the lamp follows the attempt to send and does not depend
        // on a working transport.
        b.port.PosaljiZnak('x');
        b.frame->Prikazi();
        QCOMPARE(b.frame->txLamp()->styleSheet(), QString("background-color: blue"));
        QCOMPARE(b.frame->rxLamp()->styleSheet(), idle);
        b.port.ObradiPaket();
        b.frame->Prikazi();
        QCOMPARE(b.frame->rxLamp()->styleSheet(), QString("background-color: lime"));
        // The extra 50 ms carry the wait past the lamp time. The lamp goes out only when Prikazi()
        // runs again.
        QTest::qWait(PortFr::lampMs + 50);
        b.frame->Prikazi();
        QCOMPARE(b.frame->txLamp()->styleSheet(), idle);
    }

    void windowShowsAndEditsThePort()
    {
        Bench b;
        QVERIFY(b.window);
        QVERIFY(b.window->isVisible());
        QCOMPARE(b.window->windowTitle(), b.port.opis());
        QCOMPARE(b.child<QLineEdit>("adresa")->text(), QString("COM3"));
        QCOMPARE(b.child<QLineEdit>("port")->text(), QString("4001"));
        QCOMPARE(b.child<QLineEdit>("vrsta")->text(), QString("0"));

        b.child<QLineEdit>("baud")->setText("19200");
        // Text that is no number leaves the kind at 0. The edits take effect as the text changes,
        // without Return.
        b.child<QLineEdit>("vrsta")->setText("tri");
        b.child<QLineEdit>("opis")->setText("novi");
        QCOMPARE(b.port.baud(), 19200);
        QCOMPARE(b.port.vrsta(), 0);
        QCOMPARE(b.port.opis(), QString("novi"));
        b.child<QCheckBox>("logRX")->setChecked(true);
        QVERIFY(b.port.logRx());
        QTest::mouseClick(b.child<QCheckBox>("ehoRX"), Qt::LeftButton);
        QVERIFY(b.port.ehoRx());

        QTest::mouseClick(b.child<QToolButton>("Otvori"), Qt::LeftButton);
        QVERIFY(b.port.isOpen());
        // The "otvoren" label is brought up to date by the frame's Prikazi(), not by the button
        // itself.
        b.frame->Prikazi();
        QCOMPARE(b.child<QLabel>("otvoren")->text(), QString("1"));
        QTest::mouseClick(b.child<QToolButton>("Zatvori"), Qt::LeftButton);
        QVERIFY(!b.port.isOpen());

        // Closing deletes the window; the next double click opens a new one.
        b.window->close();
        // The window is not deleted inside close() but later, from the event loop, so its
        // disappearance is awaited.
        QTRY_VERIFY(!b.window);
        QVERIFY(!b.frame->window());
        QTest::mouseDClick(b.frame, Qt::LeftButton);
        QVERIFY(b.frame->window());
        // The bench still points at the first window, now null, so its destructor would not delete
        // this second one. It is closed here instead.
        b.frame->window()->close();
    }

    void transmitLine_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("escape, plain") << "-" << "AT\\r" << QByteArray("AT\r");
        // The escape gives one carriage return and the mode adds CR and LF after it, so the packet
        // ends in three control bytes.
        QTest::newRow("escape, CRLF") << "CRLF" << "AT\\r" << QByteArray("AT\r\r\n");
        QTest::newRow("hex escapes") << "-" << "\\x02ok\\x03" << QByteArray("\x02ok\x03");
        QTest::newRow("CR") << "CR" << "a\\tb" << QByteArray("a\tb\r");
        QTest::newRow("LF") << "LF" << "a\\\\b" << QByteArray("a\\b\n");
        QTest::newRow("hex mode") << "HEX" << "01 02 0a" << QByteArray("\x01\x02\x0a");
        // A byte an escape produced is not read again as an escape.
        QTest::newRow("no rescan") << "-" << "\\x5cx41" << QByteArray("\\x41");
        // Return on an empty line still sends one packet, with no bytes in it.
        QTest::newRow("empty") << "-" << "" << QByteArray();
    }

    void transmitLine()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        Bench b;
        QSignalSpy sent(&b.port, &CPort::PoslatPaket);
        b.type("Predaja", qPrintable(mode), text);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), bytes);
        // The line is cleared after sending, ready for the next entry.
        QVERIFY(b.child<QLineEdit>("Predaja")->text().isEmpty());
    }

    void injectedLineReachesReceivers()
    {
        Bench b;
        QSignalSpy received(&b.port, &CPort::StigaoPaket);
        // In HEX mode "41 42" becomes the two bytes 0x41 and 0x42, which are "AB".
        b.type("Prijem", "HEX", "41 42");
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("AB"));
        // Not the port's own input: its receive time stays unset.
        QVERIFY(!b.port.rxTime().isValid());
        // No escapes on this line.
        b.type("Prijem", "-", "a\\n");
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("a\\n"));
    }

    void trafficLogLines()
    {
        Bench b;
        // The signal is emitted directly, so only the window's log is involved. Two packets in
        // quick succession run on in one line, under the time of one stamp.
        emit b.port.StigaoPaket("ab");
        emit b.port.StigaoPaket("cd");
        QStringList lines = b.log().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d <- abcd$").match(lines[0]).hasMatch(), qPrintable(lines[0]));

        // A pause longer than runOnMs ends the running line, so the next received packet starts a
        // new one.
        QTest::qWait(PortW::runOnMs + 50);
        b.child<QComboBox>("logMode")->setCurrentText("HEX");
        emit b.port.StigaoPaket("\x01\xff");
        lines = b.log().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].endsWith("<-  01 FF"), qPrintable(lines[1]));

        // A sent packet has a line of its own, and the next received one starts another.
        b.port.PosaljiPaket(QByteArray("\r\n"));
        // "Z" follows at once, well within the run-on time, yet it gets its own line because a
        // sent packet came between.
        emit b.port.StigaoPaket("Z");
        lines = b.log().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[2].endsWith("->  0D 0A"), qPrintable(lines[2]));
        QVERIFY2(lines[3].endsWith("<-  5A"), qPrintable(lines[3]));

        // Text stops at the first NUL.
        b.child<QComboBox>("logMode")->setCurrentText("TEXT");
        // The length is given because a plain string would end at the NUL: 2 + 1 + 8 bytes make
        // 11.
        b.port.PosaljiPaket(QByteArray("ok\0skriveno", 11));
        QVERIFY(b.log().endsWith("-> ok"));
    }
};

QTEST_MAIN(TestLegacyWindows)
#include "tst_legacywindows.moc"
