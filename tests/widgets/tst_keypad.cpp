/*
 * Clicks the number pad's buttons by object name and checks what its display shows, how the dialog
 * ends and which text it leaves in value. The keypress cases run from a table through press(),
 * then read the "number" edit, the visibility and the result. Further tests confirm through the
 * edit's own signal, redirect the keys into an outside line edit, and check the position
 * arithmetic and the compact arrangement.
 */
#include "NumpadForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QLayout>
#include <QtTest>

class TestKeypad : public QObject
{
    Q_OBJECT

private:
    // Keys are button object names separated by spaces, so "digit4 digit2 enter" makes three
    // clicks. QVERIFY2 returns from this helper only: a missing button marks the test as failed,
    // but the calling test runs on.
    static void press(NumpadForm &pad, const QString &keys)
    {
        for (const QString &key : keys.split(' ', Qt::SkipEmptyParts)) {
            auto *button = pad.findChild<QToolButton *>(key);
            QVERIFY2(button, qPrintable(key));
            button->click();
        }
    }

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("open");

        // A digit typed right after a preset replaces all of it, while backspace in the next row
        // removes just the last character: "12.50" becomes "12.5".
        QTest::newRow("first key replaces preset") << "12.50" << "digit3" << "3" << 0 << "" << true;
        QTest::newRow("backspace ignores selection") << "12.50" << "backspace" << "12.5" << 0 << "" << true;
        // The dot is substituted only in value; the display keeps the comma that was preset. The
        // comma button itself types a dot, as "operators and dot" shows.
        QTest::newRow("comma becomes dot") << "3,5" << "enter" << "3,5" << int(QDialog::Accepted) << "3.5" << false;
        QTest::newRow("empty enter") << "" << "enter" << "" << int(QDialog::Accepted) << "" << false;
        // Cancel works in two stages: with text it empties the display and stays open, with an
        // empty display it rejects.
        QTest::newRow("cancel clears first") << "12" << "cancel" << "" << 0 << "" << true;
        QTest::newRow("cancel on empty rejects") << "12" << "cancel cancel" << "" << int(QDialog::Rejected) << "" << false;
        QTest::newRow("no arithmetic") << "" << "digit2 asterisk digit3 enter" << "2*3" << int(QDialog::Accepted) << "2*3" << false;
        QTest::newRow("operators and dot") << "" << "digit1 comma digit5 slash plus minus" << "1.5/+-" << 0 << "" << true;
        QTest::newRow("backspace on empty") << "" << "backspace" << "" << 0 << "" << true;
    }
    void keys()
    {
        QFETCH(QString, preset);
        QFETCH(QString, keys);
        QFETCH(QString, display);
        QFETCH(int, result);
        QFETCH(QString, value);
        QFETCH(bool, open);

        NumpadForm pad(nullptr);
        pad.setNumber(preset);
        pad.show();
        press(pad, keys);
        QCOMPARE(pad.findChild<QLineEdit *>("number")->text(), display);
        QCOMPARE(pad.isVisible(), open);
        // Rows that stay open carry 0 as a filler, which equals QDialog::Rejected, so the result
        // is compared only once the pad has closed.
        if (!open)
            QCOMPARE(pad.result(), result);
        QCOMPARE(pad.value, value);
    }

    void returnInTheDisplayConfirms()
    {
        NumpadForm pad(nullptr);
        pad.show();
        auto *number = pad.findChild<QLineEdit *>("number");
        number->setText("7,25");
        emit number->returnPressed();
        QCOMPARE(pad.result(), int(QDialog::Accepted));
        QCOMPARE(pad.value, QString("7.25"));
    }

    void targetEditTakesTheKeys()
    {
        QLineEdit target;
        // With a target set, digits land in the target and the pad's own display stays empty.
        // Enter fires the target's returnPressed once and fills value, but leaves the pad open.
        QSignalSpy returned(&target, &QLineEdit::returnPressed);
        NumpadForm pad(nullptr);
        pad.setLineEdit(&target);
        pad.show();
        press(pad, "digit4 digit2 enter");
        QCOMPARE(target.text(), QString("42"));
        QCOMPARE(pad.findChild<QLineEdit *>("number")->text(), QString());
        QCOMPARE(returned.count(), 1);
        QCOMPARE(pad.value, QString("42"));
        QVERIFY(pad.isVisible());
        press(pad, "cancel cancel");
        QVERIFY(pad.isVisible()); // with a target, cancel never closes
    }

    void placement_data()
    {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        const QSize pad(347, 456);
        // The pad is centred on the cursor with integer halves: 347 / 2 = 173 and 456 / 2 = 228,
        // giving (627, 272).
        QTest::newRow("centred") << QPoint(800, 500) << pad << QPoint(800 - 173, 500 - 228);
        // Centring would put the right edge at 1737 + 347 = 2084, past 1920, so the pad is pushed
        // back to x = 1573; likewise y becomes 624.
        QTest::newRow("bottom right") << QPoint(1910, 1070) << pad << QPoint(1920 - 347, 1080 - 456);
        QTest::newRow("top left") << QPoint(5, 5) << pad << QPoint(0, 0);
        // Fitting the far edge alone would give 1920 - 3000 = -1080, so the limit at zero has to
        // win over it.
        QTest::newRow("larger than desktop") << QPoint(100, 100) << QSize(3000, 2000) << QPoint(0, 0);
    }
    void placement()
    {
        QFETCH(QPoint, cursor);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(NumpadForm::placement(cursor, size, QSize(1920, 1080)), expected);
    }

    void windowFlagsAndCompactArrangement()
    {
        NumpadForm pad(nullptr);
        QVERIFY(pad.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(pad.windowFlags() & Qt::BypassWindowManagerHint);
        QVERIFY(ResponsiveWidget::instances().contains(&pad));
        pad.show();
        pad.responsive();
        QVERIFY(!pad.findChild<QLabel *>("title")->isVisible());
        QVERIFY(!pad.findChild<QLineEdit *>("number")->isVisible());
        auto *d1 = pad.findChild<QToolButton *>("digit1");
        auto *d6 = pad.findChild<QToolButton *>("digit6");
        // Geometry may change only when the event loop handles the layout request, hence the
        // polling check.
        QTRY_VERIFY(d6->geometry().top() > d1->geometry().top());
        QCOMPARE(pad.layout()->spacing(), 0);
    }
};

QTEST_MAIN(TestKeypad)
#include "tst_keypad.moc"
