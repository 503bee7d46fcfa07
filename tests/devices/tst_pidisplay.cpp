// The remote sign: the composed text (number, word, colours, nothing cut)
// with its stop/go signals, what it sends, the sign's answers fed in every
// chunking, the repaint timer, and the TCP variant against a real socket.
#include "Chunkings.h"
#include "LogCapture.h"
#include "PiDisplay.h"
#include "SignalLog.h"
#include "SpyBytes.h"
#include "TcpSocket.h"
#include "TextDisplayIP.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

// Without feedback a display takes its own text as shown as soon as it is sent; with feedback,
// textOn changes by what the sign answers. The tests choose between the two by setFeedback, while
// the TCP sign starts with feedback on.
class TestPiDisplay : public QObject
{
    Q_OBJECT

private slots:
    void newDisplayShowsStop()
    {
        PiDisplay display;
        QCOMPARE(display.text(), QString(" * STOP#F00#000"));
        QCOMPARE(display.textOn(), display.text());
        // A negative number stands for no number and is shown as a star, so the start text has " *
        // " where digits would be.
        QCOMPARE(display.intValue(), -1);
        QCOMPARE(display.cols(), 8);
        QCOMPARE(display.rows(), 1);
        QVERIFY(display.connected());
        QVERIFY(!display.feedback());
        // Zero means that no repaint timer runs.
        QCOMPARE(display.interval(), 0);
    }

    void composedText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("signalled");
        // The number takes three places, " 5 ", and the word four, here blank; the two colours
        // follow. A number above zero signals go.
        QTest::newRow("free places") << 5 << "" << "#FFF" << "#000" << " 5     #FFF#000" << QStringList{"go()"};
        // Zero leaves the three number places blank, and the word STOP signals stop.
        QTest::newRow("no number, STOP") << 0 << "STOP" << "#FFF" << "#000" << "   STOP#FFF#000" << QStringList{"stop()"};
        // The word is compared without regard to case, and it overrides the go that the 3 would
        // give.
        QTest::newRow("stop wins over go") << 3 << "stop" << "#FFF" << "#000" << " 3 stop#FFF#000" << QStringList{"stop()"};
        // A short word is centred in its four places and the odd blank goes to the left: "A"
        // becomes two blanks, "A" and one blank.
        QTest::newRow("one letter, nothing") << 0 << "A" << "#FFF" << "#000" << "     A #FFF#000" << QStringList{};
        QTest::newRow("three letters") << 0 << "xyz" << "#FFF" << "#000" << "    xyz#FFF#000" << QStringList{};
        QTest::newRow("two digits, two letters") << 12 << "ab" << "#FFF" << "#000" << "12  ab #FFF#000" << QStringList{"go()"};
        // Both parts are longer than their places, so the text grows to nine characters before the
        // colours instead of losing any.
        QTest::newRow("nothing is cut") << 1234 << "ABCDE" << "#0F0" << "#000" << "1234ABCDE#0F0#000" << QStringList{"go()"};
        // The star takes the number's place, and with neither a positive number nor the word stop
        // there is no signal.
        QTest::newRow("negative number") << -9 << "PUNO" << "#F00" << "#FF0" << " * PUNO#F00#FF0" << QStringList{};
    }
    void composedText()
    {
        QFETCH(int, number);
        QFETCH(QString, word);
        QFETCH(QString, font);
        QFETCH(QString, back);
        QFETCH(QString, expected);
        QFETCH(QStringList, signalled);
        PiDisplay display;
        SignalLog log(&display, Object::staticMetaObject);
        QSignalSpy sent(&display, &PiDisplay::sent);
        display.setText(number, word, font, back);
        QCOMPARE(display.text(), expected);
        QCOMPARE(display.intValue(), number);
        // Composing a new text sends other signals too, so just stop and go are picked out. In the
        // second round below the whole list is compared, which makes any extra signal a failure.
        QCOMPARE(log.entries.filter(QRegularExpression("^(stop|go)\\(")), signalled);
        // The plain display sends the bare text in UTF-8, with no line end; the TCP sign adds one.
        QCOMPARE(joined(sent), expected.toUtf8());
        QCOMPARE(display.textOn(), expected);

        // The same text again: nothing sent, nothing signalled but the
        // stop/go of composing; the number is stored all the same.
        sent.clear();
        log.entries.clear();
        display.setText(number, word, font, back);
        QCOMPARE(sent.count(), 0);
        QCOMPARE(log.entries, signalled);
    }

    void shortcuts()
    {
        PiDisplay display;
        display.setIntValue(7);
        QCOMPARE(display.text(), QString(" 7     #FFF#000"));
        QCOMPARE(display.textOn(), display.text());
        QSignalSpy stop(&display, &PiDisplay::stop);
        display.setStop();
        QCOMPARE(display.text(), QString(" * STOP#F00#000"));
        QCOMPARE(stop.count(), 1);
        // A new width blanks the sign.
        display.setCols(3);
        // The width is now 3, so the text is three blanks without colours.
        QCOMPARE(display.text(), QString("   "));
    }

    void signsAnswer_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("textOn");
        QTest::newRow("one answer") << QByteArray(" 5     #FFF#000\n") << " 5     #FFF#000";
        // Both answers are taken in turn and the later one stays.
        QTest::newRow("newest of two") << QByteArray("STARO\nNOVO\n") << "NOVO";
        QTest::newRow("letters in UTF-8") << QString::fromUtf8("ŽUTO 12\n").toUtf8() << QString::fromUtf8("ŽUTO 12");
        // The NUL cuts the answer at "abc", but the line still runs on to the LF. The length 8
        // keeps the part behind the NUL.
        QTest::newRow("up to a NUL") << QByteArray("abc\0def\n", 8) << "abc";
        // "POLA" has no line end yet, so it is held back and textOn keeps the last complete
        // answer.
        QTest::newRow("unfinished waits") << QByteArray("GOTOVO\nPOLA") << "GOTOVO";
        QTest::newRow("an empty answer") << QByteArray("\n") << "";
    }
    void signsAnswer()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, textOn);
        for (const Split &split : chunkings(stream)) {
            PiDisplay display;
            // Feedback has to be on before the text is set; otherwise setText would change textOn
            // by itself and the answer would prove nothing.
            display.setFeedback(true);
            display.setText("nesto");
            QCOMPARE(display.textOn(), QString(" * STOP#F00#000"));
            QSignalSpy received(&display, &PiDisplay::received);
            for (const QByteArray &chunk : split.chunks)
                display.read(chunk);
            QVERIFY2(display.textOn() == textOn, qPrintable(split.name));
            // Every byte is passed on as it came, the NUL and the unfinished tail included,
            // however the stream was split.
            QCOMPARE(joined(received), stream);
        }
    }

    // A sign that never ends its line cannot grow the buffer without end:
    // the overlong answer is dropped and the next one counts.
    void overlongAnswerDropped()
    {
        LogCapture log;
        log.setQuiet(true);
        PiDisplay display;
        display.setFeedback(true);
        // This fills the line up to the limit. The next chunk goes over it, and the LF in that
        // same chunk ends the dropping, so "OK" starts a new line.
        display.read(QByteArray(PiDisplay::maxLineSize, 'x'));
        display.read(QByteArray(100, 'x') + "\n");
        QCOMPARE(display.textOn(), QString(" * STOP#F00#000"));
        QVERIFY(log.contains(QtWarningMsg, "Odbacen odgovor displeja"));
        display.read("OK\n");
        QCOMPARE(display.textOn(), QString("OK"));
    }

    void repaintTimer()
    {
        PiDisplay display;
        QSignalSpy interval(&display, &PiDisplay::intervalChanged);
        QSignalSpy sent(&display, &PiDisplay::sent);
        display.setInterval(10);
        display.setInterval(10);
        // Setting the same period again is no change and sends no second signal.
        QCOMPARE(interval.count(), 1);
        QTRY_VERIFY(sent.count() >= 2);
        QCOMPARE(sent.first().at(0).toByteArray(), QByteArray(" * STOP#F00#000"));
        display.setInterval(0);
        QCOMPARE(interval.count(), 2);
        QCOMPARE(interval.last().at(0).toInt(), 0);
        sent.clear();
        // This is five times the old period, enough for a timer still running to show itself.
        QTest::qWait(50);
        QCOMPARE(sent.count(), 0);
    }

    // The TCP sign on a real socket: connects once started, sends each text
    // as a line, takes its answers, and after losing the line tries again
    // on its timer.
    void overTcp()
    {
        QTcpServer sign;
        // Port 0 lets the system pick a free port, which the display then gets from serverPort().
        QVERIFY(sign.listen(QHostAddress::LocalHost, 0));
        LogCapture log;
        log.setQuiet(true);
        TextDisplayIP display;
        display.setObjectName("ulaz");
        QVERIFY(!display.connected());
        QVERIFY(display.feedback());
        QCOMPARE(display.port(), 4001);
        QCOMPARE(display.as("TcpSocket"), static_cast<QObject *>(display.socket()));
        display.setHost("127.0.0.1");
        display.setPort(sign.serverPort());

        // Sending before there is a connection logs a warning and drops nothing silently.
        display.sendText();
        QVERIFY(log.contains(QtWarningMsg, "Display not connected, unable to write"));

        display.start();
        QVERIFY(display.reconnectTimer()->isActive());
        QCOMPARE(display.reconnectTimer()->interval(), 10000);
        // The wait is shorter than the 10 second retry period, so this connection comes from start
        // itself and not from the timer.
        QVERIFY(sign.waitForNewConnection(5000));
        QTcpSocket *peer = sign.nextPendingConnection();
        QTRY_VERIFY(display.connected());
        // Once connected, the shown text is unknown until the sign answers, so textOn is empty.
        QCOMPARE(display.textOn(), QString());
        QVERIFY(!display.reconnectTimer()->isActive());
        QVERIFY(display.sendTimer()->isActive());
        QCOMPARE(display.sendTimer()->interval(), 10000);
        QVERIFY(log.contains(QtInfoMsg, "Connected"));

        QByteArray got;
        display.setIntValue(12);
        // The macro evaluates its first argument on each try, so += gathers a line that arrives in
        // several pieces. A further read of an empty socket adds nothing.
        QTRY_COMPARE(got += peer->readAll(), QByteArray("12     #FFF#000\n"));
        got.clear();
        // The timer is fired by hand to check the repeated send without waiting ten seconds.
        QMetaObject::invokeMethod(display.sendTimer(), "timeout");
        QTRY_COMPARE(got += peer->readAll(), QByteArray("12     #FFF#000\n"));

        // The sign answers in pieces.
        peer->write("12   ");
        peer->flush();
        // The pause lets the first piece arrive alone; the answer counts once the LF has come with
        // the second.
        QTest::qWait(20);
        peer->write("  #FFF#000\n");
        QTRY_COMPARE(display.textOn(), QString("12     #FFF#000"));

        peer->close();
        QTRY_VERIFY(!display.connected());
        // Losing the line clears textOn and swaps the timers: the retry timer starts and the send
        // timer stops.
        QCOMPARE(display.textOn(), QString());
        QVERIFY(display.reconnectTimer()->isActive());
        QVERIFY(!display.sendTimer()->isActive());
        QVERIFY(log.contains(QtWarningMsg, "Disconnected from"));
        QMetaObject::invokeMethod(display.reconnectTimer(), "timeout");
        QVERIFY(sign.waitForNewConnection(5000));
        QTRY_VERIFY(display.connected());

        // start(0) stops attempts under way only: a line lost later is
        // still tried again on the last period.
        display.start(0);
        sign.nextPendingConnection()->close();
        QTRY_VERIFY(!display.connected());
        QVERIFY(display.reconnectTimer()->isActive());
        QCOMPARE(display.reconnectTimer()->interval(), 10000);
    }

    void startWithZeroNeverConnects()
    {
        QTcpServer sign;
        QVERIFY(sign.listen(QHostAddress::LocalHost, 0));
        TextDisplayIP display;
        display.setHost("127.0.0.1");
        display.setPort(sign.serverPort());
        display.start(0);
        QVERIFY(!display.reconnectTimer()->isActive());
        QVERIFY(!sign.waitForNewConnection(200));
        // The state would also betray an attempt that was under way but had not reached the
        // server.
        QCOMPARE(display.socket()->socket()->state(), QAbstractSocket::UnconnectedState);
    }
};

QTEST_MAIN(TestPiDisplay)
#include "tst_pidisplay.moc"
