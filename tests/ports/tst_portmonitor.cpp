// IODeviceMonitorForm attached to a bare port: typed input, escapes, line
// grouping with a pinned clock, and what the log view shows.
#include "FixedClock.h"
#include "IODeviceMonitorForm.h"
#include "LogCapture.h"
#include "Port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// The upper input acts as the port's write side and the lower one as its read side. The log view
// shows traffic whether or not its direction is checked; the check boxes decide what logData
// emits.
class TestPortMonitor : public QObject
{
    Q_OBJECT

private:
    // Gives each test a fresh port with a form attached. The destructor body deletes the form
    // before the port member is destroyed, so the form never holds a dead device.
    struct Setup {
        Port port;
        IODeviceMonitorForm *form = new IODeviceMonitorForm;
        Setup()
        {
            port.setObjectName("tilde-port");
            form->attachDevice(&port);
        }
        ~Setup() { delete form; }
        QLineEdit *upper() { return form->findChild<QLineEdit *>("write"); }
        QLineEdit *lower() { return form->findChild<QLineEdit *>("read"); }
        void mode(const char *combo, int index) { form->findChild<QComboBox *>(combo)->setCurrentIndex(index); }
        void logBoth()
        {
            form->findChild<QCheckBox *>("writeLog")->setChecked(true);
            form->findChild<QCheckBox *>("readLog")->setChecked(true);
        }
    };

private slots:
    // Modes 0, 1 and 2 append CRLF, CR and LF, mode 3 reads the text as hex bytes, and mode 4
    // appends nothing.
    void typedLines_data()
    {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("escapes as typed") << true << 4 << "41\\x42\\r\\n" << QByteArray("41B\r\n");
        // The typed \r\n escapes become one line end and mode 0 adds another, hence two CRLF
        // pairs.
        QTest::newRow("escapes CRLF") << true << 0 << "41\\x42\\r\\n" << QByteArray("41B\r\n\r\n");
        QTest::newRow("CR") << true << 1 << "a" << QByteArray("a\r");
        QTest::newRow("LF") << true << 2 << "a\\t" << QByteArray("a\t\n");
        QTest::newRow("hex") << true << 3 << "01 02 ff" << QByteArray("\x01\x02\xff");
        QTest::newRow("backslash") << true << 4 << "a\\\\b" << QByteArray("a\\b");
        // One hex digit is enough: \x4 becomes the single byte 04.
        QTest::newRow("short hex escape") << true << 4 << "a\\x4" << QByteArray("a\x04");
        // With no hex digit after \x, the escape and the two characters following it vanish,
        // leaving "a" and "b".
        QTest::newRow("no hex digits") << true << 4 << "a\\xzzb" << QByteArray("ab");
        // The lower input does not interpret escapes, so the backslash and the r stay two separate
        // bytes; line ends are still appended by mode, as the next row shows.
        QTest::newRow("lower keeps escapes") << false << 4 << "a\\r" << QByteArray("a\\r");
        QTest::newRow("lower CRLF") << false << 0 << "ok" << QByteArray("ok\r\n");
    }

    void typedLines()
    {
        QFETCH(bool, upper);
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        Setup s;
        QSignalSpy sent(&s.port, &Port::sent);
        QSignalSpy received(&s.port, &Port::received);
        QLineEdit *line = upper ? s.upper() : s.lower();
        s.mode(upper ? "writeMode" : "readMode", mode);
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
        // The upper input ends in the port's write() and so in sent, the lower one in read() and
        // so in received.
        QSignalSpy &spy = upper ? sent : received;
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toByteArray(), bytes);
        QVERIFY(line->text().isEmpty());
        // Up recalls the text as typed.
        QTest::keyClick(line, Qt::Key_Up);
        // History keeps the raw text, not the converted bytes, so a line with escapes can be sent
        // again unchanged.
        QCOMPARE(line->text(), typed);
    }

    void grouping()
    {
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
        Setup s;
        s.logBoth();
        s.mode("logMode", 1);
        QSignalSpy logged(s.form, &IODeviceMonitorForm::logData);

        s.port.read("A");
        clock.advance(50);
        s.port.read("B");
        clock.advance(100);
        s.port.read("C");
        clock.advance(150);
        s.port.read("D");
        clock.advance(1);
        s.port.write("E");
        clock.advance(1);
        s.port.read("F");

        QStringList texts;
        for (const auto &args : logged)
            texts << args.at(0).toString();
        // Gaps of 50 and 100 ms continue the line, so B and C are emitted as bare " 42" and " 43".
        // D follows after 150 ms and gets a new stamp, at 50 + 100 + 150 = 300 ms. E and F start
        // lines because the direction changes, although each is only 1 ms later.
        QCOMPARE(texts, (QStringList{"\r\n09:30:00.000 <-  41", " 42", " 43", "\r\n09:30:00.300 <-  44",
                                     "\r\n09:30:00.301 ->  45", "\r\n09:30:00.302 <-  46"}));
        // In the view the "\r\n" in front of each stamp shows up as two line breaks.
        QCOMPARE(s.form->findChild<QTextEdit *>("log")->toPlainText(),
                 QString("\n\n09:30:00.000 <-  41 42 43\n\n09:30:00.300 <-  44\n\n09:30:00.301 ->  45"
                         "\n\n09:30:00.302 <-  46"));
    }

    void onlyCheckedDirectionsAreLogged()
    {
        Setup s;
        s.form->findChild<QCheckBox *>("writeLog")->setChecked(true);
        QSignalSpy logged(s.form, &IODeviceMonitorForm::logData);
        s.port.read("in");
        s.port.write("out");
        QCOMPARE(logged.count(), 1);
        // The default log mode renders bytes as text, so the entry ends in the written characters
        // and not in hex.
        QVERIFY(logged.at(0).at(0).toString().endsWith("-> out"));
    }

    void deviceTextIsNotMarkup()
    {
        Setup s;
        s.port.read("<b>x</b><img src=y>");
        // Had the chunk been inserted as HTML, the tags would be consumed and the plain text would
        // hold only "x".
        QVERIFY(s.form->findChild<QTextEdit *>("log")->toPlainText().contains("<b>x</b><img src=y>"));
    }

    void attaching()
    {
        Port port;
        port.setObjectName("display");
        Object::registerObject("/display-port", &port);
        IODeviceMonitorForm form;
        QCOMPARE(form.windowTitle(), QString("Communication monitor"));
        form.setIODevice("/display-port");
        QCOMPARE(form.windowTitle(), QString("display"));
        QCOMPARE(form.device(), &port);
        // Attaching twice keeps one connection each way.
        form.attachDevice(&port);
        QSignalSpy logged(&form, &IODeviceMonitorForm::logData);
        form.findChild<QCheckBox *>("readLog")->setChecked(true);
        port.read("x");
        // Doubled connections would emit logData twice for this one chunk.
        QCOMPARE(logged.count(), 1);

        LogCapture log;
        form.setIODevice("/nema");
        QVERIFY(log.contains(QtCriticalMsg, " Ne mogu da pronadjem uredjaj "));
        // A failed lookup reports the error and keeps the device attached before.
        QCOMPARE(form.device(), &port);
        QVERIFY(qobject_cast<PortInterface *>(&form));
    }
};

// With the widgets module in use, this macro creates the QApplication that has to exist before any
// form is built.
QTEST_MAIN(TestPortMonitor)
#include "tst_portmonitor.moc"
