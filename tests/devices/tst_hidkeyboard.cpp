// The keyboard reader port does not read its device on this platform: it
// says so on every open, close and read, and stays closed.
#include "HIDKeyboard.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestHIDKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void staysClosedAndSaysWhy()
    {
        HIDKeyboard keyboard;
        keyboard.setObjectName("scanner");
        keyboard.setAddress("/dev/input/event3");
        QSignalSpy connected(&keyboard, &Port::connected);
        QSignalSpy disconnected(&keyboard, &Port::disconnected);
        QSignalSpy openChanged(&keyboard, &Port::isOpenChanged);
        QSignalSpy received(&keyboard, SIGNAL(received(QByteArray)));
        LogCapture log;
        log.setQuiet(true);

        keyboard.open();
        QVERIFY(!keyboard.isOpen());
        QCOMPARE(log.count(QtDebugMsg, "scanner: otvaram uredjaj /dev/input/event3"), 1);
        QCOMPARE(log.count(QtCriticalMsg, "Klasa nije zavrsena za WIN_OS"), 1);

        keyboard.close();
        QVERIFY(!keyboard.isOpen());
        QCOMPARE(log.count(QtCriticalMsg, "Klasa nije zavrsena za WIN_OS"), 2);
        QCOMPARE(log.count(QtWarningMsg, "scanner: Zatvaram uredjaj /dev/input/event3"), 1);

        for (int i = 0; i < 2; ++i)
            keyboard.readEvents();
        QCOMPARE(log.count(QtCriticalMsg, "Klasa nije zavrsena za WIN_OS"), 4);

        QCOMPARE(connected.count() + disconnected.count() + openChanged.count() + received.count(), 0);
        // nothing starts the retry timer, since the device never opens
        QCOMPARE(keyboard.reopenTimer()->interval(), 5000);
        QVERIFY(!keyboard.reopenTimer()->isActive());
    }
};

QTEST_GUILESS_MAIN(TestHIDKeyboard)
#include "tst_hidkeyboard.moc"
