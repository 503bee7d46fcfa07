// The keypad's lines fed in every chunking, and the keypad and device
// monitor panels offscreen: binding, the test line, the lamps and the
// traffic monitor.
#include "Chunkings.h"
#include "IODeviceForm.h"
#include "IODeviceMonitorForm.h"
#include "KeyPad.h"
#include "KeyPadForm.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "Object.h"
#include "Port.h"
#include "SignalLog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The name must match a label in the form, as a failed lookup returns null and is used without a
// check.
QString labelText(QWidget &form, const char *name)
{
    return form.findChild<QLabel *>(name)->text();
}

QString title(QWidget &form)
{
    return form.findChild<QGroupBox *>("group")->title();
}

// Types the text into the next input dialog and confirms or cancels it.
void answerInput(const QString &text, bool confirm)
{
    // The answer is set up before the dialog exists, so the text and the choice are captured by
    // value: this function has returned by the time the callback runs. A modal widget of another
    // class is left as it is.
    ModalHelper::onNextModal([text, confirm](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        if (!dialog)
            return;
        dialog->setTextValue(text);
        if (confirm)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// The keypad, the port and the form are made once and registered under paths, because the panels
// bind to objects by path. They keep their state between tests, so a test that counts their
// signals attaches its spy just before the step it checks. The line tests use keypads of their
// own.
class TestKeyPad : public QObject
{
    Q_OBJECT

    KeyPad *keyPad = nullptr;
    Port *port = nullptr;
    // A widget cannot have a plain QObject as parent, so this one is not owned by the test object
    // and is deleted in cleanupTestCase.
    IODeviceForm *ioForm = nullptr;

private slots:
    void initTestCase()
    {
        keyPad = new KeyPad(this);
        keyPad->setObjectName("BarCode adapter");
        port = new Port(this);
        port->setObjectName("bc-port");
        ioForm = new IODeviceForm;
        // The refusal rows look these paths up; "/kp/none" is left unregistered on purpose.
        Object::registerObject("/kp/bc", keyPad);
        Object::registerObject("/kp/port", port);
        Object::registerObject("/kp/form", ioForm);
    }

    void cleanupTestCase() { delete ioForm; }

    void lines_data()
    {
        // A finished line gives two signals, the number first and then the text, so the expected
        // list holds them in pairs.
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("number") << QByteArray("123\r") << QStringList{"inputInt(123)", "inputString(123)"};
        // Text that is not a number still reaches inputString; the failed conversion gives 0 for
        // inputInt.
        QTest::newRow("letters read as 0") << QByteArray("AB12\r") << QStringList{"inputInt(0)", "inputString(AB12)"};
        // CR and LF each end a line, and an empty line sends nothing, so the LF and the second CR
        // add no signals.
        QTest::newRow("CR LF CR gives one line") << QByteArray("42\r\n\r") << QStringList{"inputInt(42)", "inputString(42)"};
        // The conversion to a number skips the blanks around "-7", while the text is passed on
        // with them.
        QTest::newRow("blanks and sign") << QByteArray("  -7 \n") << QStringList{"inputInt(-7)", "inputString(  -7 )"};
        QTest::newRow("plus sign") << QByteArray("+5\n") << QStringList{"inputInt(5)", "inputString(+5)"};
        QTest::newRow("three lines in order")
            << QByteArray("1\n2\r\n3\r")
            << QStringList{"inputInt(1)", "inputString(1)", "inputInt(2)", "inputString(2)", "inputInt(3)", "inputString(3)"};
        // The first letter takes two bytes, so some splits cut it in half. The line has to be
        // decoded as a whole, not chunk by chunk.
        QTest::newRow("UTF-8 letters") << QString::fromUtf8("Šifra9\n").toUtf8()
                                       << QStringList{"inputInt(0)", QString::fromUtf8("inputString(Šifra9)")};
        // The NUL cuts the text but does not end the line: the "x" is dropped and the LF still
        // completes it. The length 5 keeps the bytes behind the NUL in the stream.
        QTest::newRow("text up to a NUL") << QByteArray("77\0x\n", 5) << QStringList{"inputInt(77)", "inputString(77)"};
        QTest::newRow("no end yet") << QByteArray("9876") << QStringList{};
    }
    void lines()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, expected);
        // A new keypad for each split keeps bytes left from one split out of the next. The message
        // names the split and the signals that came, since the row name alone would not tell which
        // split failed.
        for (const Split &split : chunkings(stream)) {
            KeyPad pad;
            SignalLog log(&pad, Object::staticMetaObject);
            for (const QByteArray &chunk : split.chunks)
                pad.read(chunk);
            QVERIFY2(log.entries == expected, qPrintable(split.name + ": " + log.entries.join(' ')));
        }
    }

    void unfinishedLineWaits()
    {
        KeyPad pad;
        QSignalSpy text(&pad, &KeyPad::inputString);
        pad.read("12");
        // The first piece is held without a signal; the CR then completes "123" and empties the
        // buffer.
        QCOMPARE(pad.pending(), QByteArray("12"));
        pad.read("3\r");
        QCOMPARE(text.count(), 1);
        QCOMPARE(text.at(0).at(0).toString(), QString("123"));
        QVERIFY(pad.pending().isEmpty());
    }

    // A scanner that never ends its line cannot grow the buffer without
    // end: the line is dropped and the next one counts.
    void overlongLineDropped()
    {
        LogCapture log;
        log.setQuiet(true);
        KeyPad pad;
        SignalLog signalLog(&pad, Object::staticMetaObject);
        // The division rounds down and the loop runs once more than its result, so the total
        // passes the limit whatever its value. With a limit of 4096, for example, five chunks
        // would give 5000 bytes.
        for (int i = 0; i <= KeyPad::maxLineSize / 1000; ++i)
            pad.read(QByteArray(1000, '5'));
        QVERIFY(pad.pending().size() <= KeyPad::maxLineSize);
        // The first "5" still belongs to the dropped line, and its CR is what ends the dropping.
        // That is why 7 is the one number reported.
        pad.read("5\r7\r");
        QCOMPARE(signalLog.entries, (QStringList{"inputInt(7)", "inputString(7)"}));
        QVERIFY(log.contains(QtWarningMsg, "Odbacena linija duza od"));
    }

    void keyPadForm()
    {
        KeyPadForm form;
        QCOMPARE(form.objectName(), QString("KeyPadForm"));
        QCOMPARE(title(form), QString("Forma nije konfigurisana!"));
        QCOMPARE(labelText(form, "text"), QString("Nije dodijeljen uredjaj"));
        QVERIFY(!form.findChild<QLabel *>("icon")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!form.findChild<QToolButton *>("test")->icon().isNull());
        // isHidden is asked because the form itself is not shown, so isVisible would be false for
        // all its children.
        QVERIFY(form.findChild<QToolButton *>("test")->isHidden());

        form.setViewee("/kp/bc");
        QCOMPARE(title(form), QString("BarCode adapter"));
        QCOMPARE(labelText(form, "text"), QString());
        keyPad->read("3859\r");
        QCOMPARE(labelText(form, "text"), QString("3859"));

        // The test line goes through the keypad as if it had been scanned.
        QSignalSpy numbers(keyPad, &KeyPad::inputInt);
        // The answer has to be waiting before the slot is called, because the result is checked as
        // soon as the call returns.
        answerInput("42", true);
        QMetaObject::invokeMethod(&form, "on_test_clicked");
        QCOMPARE(numbers.count(), 1);
        QCOMPARE(numbers.at(0).at(0).toInt(), 42);
        QCOMPARE(labelText(form, "text"), QString("42"));
        answerInput("99", false);
        QMetaObject::invokeMethod(&form, "on_test_clicked");
        answerInput("", true);
        QMetaObject::invokeMethod(&form, "on_test_clicked");
        // The cancelled "99" and the confirmed empty text both send nothing, so the count stays at
        // the one from "42".
        QCOMPARE(numbers.count(), 1);
    }

    void keyPadFormRefusesOtherObjects_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        // An object of the wrong class is reported by its object name, a missing one by the path
        // that was asked for.
        QTest::newRow("a port") << "/kp/port" << "KeyPadForm: bc-port nije klase KeyPad,";
        QTest::newRow("a form") << "/kp/form" << "KeyPadForm: IODeviceForm nije klase KeyPad,";
        QTest::newRow("nothing") << "/kp/none" << "KeyPadForm: /kp/none nije pronadjen";
    }
    void keyPadFormRefusesOtherObjects()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        LogCapture log;
        log.setQuiet(true);
        KeyPadForm form;
        form.setViewee(path);
        QVERIFY2(log.contains(QtCriticalMsg, error), qPrintable(log.dump()));
        // A refused object leaves the panel as it was before binding, with no part of the new
        // object shown.
        QCOMPARE(title(form), QString("Forma nije konfigurisana!"));
        QCOMPARE(labelText(form, "text"), QString("Nije dodijeljen uredjaj"));
    }

    void lampsFollowTraffic()
    {
        QWidget window;
        window.setStyleSheet(QString());
        // The window owns the form and also supplies the colour that an unlit lamp takes.
        auto *form = new IODeviceForm(&window);
        QCOMPARE(title(*form), QString("Forma nije konfigurisana"));
        form->setViewee("/kp/port");
        QCOMPARE(title(*form), QString("bc-port"));
        QCOMPARE(labelText(*form, "text"), QString());
        auto *rx = form->findChild<QLabel *>("rx");
        auto *tx = form->findChild<QLabel *>("tx");
        auto *rxTimer = form->findChild<QTimer *>("rxTimer");
        auto *txTimer = form->findChild<QTimer *>("txTimer");

        port->read("a");
        QCOMPARE(rx->styleSheet(), QString("background-color: lime"));
        QVERIFY(rxTimer->isActive() && rxTimer->isSingleShot());
        QCOMPARE(rxTimer->interval(), 100);
        // A chunk soon after keeps the lamp lit from then on.
        QTest::qWait(50);
        port->read("b");
        // After the 50 ms wait the first start would leave at most 50 of its 100 ms, so more than
        // 60 shows that the second chunk restarted the timer.
        QVERIFY(rxTimer->remainingTime() > 60);
        // The timeout is raised by name, so the lamp goes out without waiting for the timer.
        QMetaObject::invokeMethod(rxTimer, "timeout");
        QCOMPARE(rx->styleSheet(), "background-color: " + window.palette().color(QPalette::Window).name());

        port->write("c");
        QCOMPARE(tx->styleSheet(), QString("background-color: blue"));
        QVERIFY(txTimer->isActive());
        QMetaObject::invokeMethod(txTimer, "timeout");
        QCOMPARE(tx->styleSheet(), rx->styleSheet());

        IODeviceForm alone;
        // With no parent window to take a colour from, the unlit lamps turn gray.
        alone.rxStop();
        alone.txStop();
        QCOMPARE(alone.findChild<QLabel *>("rx")->styleSheet(), QString("background-color: gray"));
        QCOMPARE(alone.findChild<QLabel *>("tx")->styleSheet(), QString("background-color: gray"));
    }

    void monitorOpensForTheBoundObject()
    {
        LogCapture log;
        log.setQuiet(true);
        IODeviceForm form;
        // With nothing bound, the button just logs a warning.
        QMetaObject::invokeMethod(&form, "on_toolButton_clicked");
        QVERIFY(log.contains(QtWarningMsg, "nije dodijeljen uredjaj za pracenje"));

        form.setViewee("/kp/bc");
        QMetaObject::invokeMethod(&form, "on_toolButton_clicked");
        QMetaObject::invokeMethod(&form, "on_toolButton_clicked");
        QList<IODeviceMonitorForm *> monitors;
        // The form hands out no pointer to the windows it opens, so they are looked up among the
        // top-level widgets. Two clicks give two separate windows.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *monitor = qobject_cast<IODeviceMonitorForm *>(widget))
                monitors << monitor;
        }
        QCOMPARE(monitors.size(), 2);
        for (IODeviceMonitorForm *monitor : monitors) {
            QCOMPARE(monitor->device(), static_cast<QObject *>(keyPad));
            QCOMPARE(monitor->windowTitle(), QString("BarCode adapter"));
            QVERIFY(monitor->isVisible());
            // Closing leaves the deletion to a posted event. The deferred deletes are sent by hand
            // after the loop, since the test does not return to the event loop before it looks
            // again.
            monitor->close();
        }
        // Each window goes away with its closing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<IODeviceMonitorForm *>(widget));
    }
};

QTEST_MAIN(TestKeyPad)
#include "tst_keypad.moc"
