/*
 * Checks the line edit family: typed setters, keys passed on to the parent, focus signals, number
 * entry through the pad, and filter settings. KeyHost and SignalOrder record what leaves an edit,
 * either as key events or as signals in sequence. The pad tests tell DialogAnswerer how to close
 * the dialog before they call showNumpad(), then compare the edit's text and the signals it sent.
 */
#include "ActionLineEdit.h"
#include "DialogAnswerer.h"
#include "FilterLineEdit.h"
#include "LineEdit.h"
#include "LogCapture.h"
#include "NumpadLineEdit.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QDialog>
#include <QtTest>

// Stands in as the parent widget. Qt offers a key event to the parent when the child ignores it,
// so keys holds just what the edit let through.
class KeyHost : public QWidget
{
    Q_OBJECT
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// Several signals write into one list, which shows their relative order; separate QSignalSpy
// objects would only give a count for each.
class SignalOrder : public QObject
{
    Q_OBJECT
public:
    QStringList order;
public slots:
    void returned() { order << "returnPressed"; }
    void finished() { order << "editingFinished"; }
    void focusIn() { order << "focusIn"; }
    void mouseFocusIn() { order << "mouseFocusIn"; }
};

class TestLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void typedSetters_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("text");
        // Doubles are written with six significant digits: 2500000 turns into "2.5e+06", and
        // 12.3456789 is rounded to "12.3457".
        QTest::newRow("2.5e6") << QVariant(2500000.0) << "2.5e+06";
        QTest::newRow("2") << QVariant(2.0) << "2";
        QTest::newRow("0.1") << QVariant(0.1) << "0.1";
        QTest::newRow("12.3456789") << QVariant(12.3456789) << "12.3457";
        QTest::newRow("int") << QVariant(-42) << "-42";
        QTest::newRow("bool true") << QVariant(true) << "true";
        QTest::newRow("bool false") << QVariant(false) << "false";
        QTest::newRow("variant text") << QVariant(QStringLiteral("abc")) << "abc";
    }
    void typedSetters()
    {
        QFETCH(QVariant, input);
        QFETCH(QString, text);
        LineEdit edit;
        // The type stored in the variant selects the setter, so text reaches setVariant() through
        // the default branch.
        switch (input.userType()) {
        case QMetaType::Double: edit.setDouble(input.toDouble()); break;
        case QMetaType::Int: edit.setInt(input.toInt()); break;
        case QMetaType::Bool: edit.setBool(input.toBool()); break;
        default: edit.setVariant(input);
        }
        QCOMPARE(edit.text(), text);
    }

    void ignoredKeysReachTheParent()
    {
        KeyHost host;
        auto *edit = new LineEdit(&host);
        edit->addIgnoreKey(Qt::Key_Asterisk);
        // Registering a key twice must not store it twice.
        edit->addIgnoreKey(Qt::Key_Asterisk);
        QCOMPARE(edit->ignoredKeys().size(), 1);
        edit->setText("12");
        edit->setCursorPosition(2);
        LogCapture log;
        QTest::keyClick(edit, Qt::Key_Asterisk, Qt::NoModifier);
        // An ignored key leaves the text untouched and shows up in the host instead; the 3 typed
        // below is handled by the edit as usual.
        QCOMPARE(edit->text(), QString("12"));
        QCOMPARE(host.keys, QList<int>({Qt::Key_Asterisk}));
        QVERIFY(log.contains(QtDebugMsg, "LineEdit event ignored"));
        QTest::keyClick(edit, Qt::Key_3);
        QCOMPARE(edit->text(), QString("123"));
    }

    void focusSignalsAndSelection()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit;
        auto *edit = new LineEdit;
        layout->addWidget(other);
        layout->addWidget(edit);
        edit->setText("hello");
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus events arrive only in an active window, so the focus changes below have to wait
        // for activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus is parked on the other edit, so that the next setFocus() on the tested edit is a
        // real change.
        other->setFocus();
        SignalOrder rec;
        connect(edit, &LineEdit::focusIn, &rec, &SignalOrder::focusIn);
        connect(edit, &LineEdit::mouseFocusIn, &rec, &SignalOrder::mouseFocusIn);
        QSignalSpy out(edit, &LineEdit::focusOut);

        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(rec.order, QStringList({"focusIn"}));
        QCOMPARE(edit->selectedText(), QString("hello"));
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(out.count(), 1);
        rec.order.clear();
        edit->setFocus(Qt::MouseFocusReason);
        // Focus by mouse sends the general signal first and the mouse signal after it; focus by
        // Tab sent only the first.
        QCOMPARE(rec.order, QStringList({"focusIn", "mouseFocusIn"}));
    }

    void numpadOnReadOnlyEditDoesNothing()
    {
        NumpadLineEdit edit(nullptr);
        edit.setReadOnly(true);
        QSignalSpy finished(&edit, &QLineEdit::editingFinished);
        // No answer is prepared here, because a read-only edit must return without opening the pad
        // at all.
        edit.showNumpad();
        QCOMPARE(finished.count(), 0);
    }

    void numpadConfirmedWithAppendReturn()
    {
        NumpadLineEdit edit(nullptr);
        QCOMPARE(edit.title(), QString("Unesite vrijednost"));
        edit.setAppendReturn(true);
        edit.setText("5");
        SignalOrder rec;
        connect(&edit, &QLineEdit::returnPressed, &rec, &SignalOrder::returned);
        connect(&edit, &QLineEdit::editingFinished, &rec, &SignalOrder::finished);
        // The answer must be in place before showNumpad(), because the checks right after the call
        // expect the pad to be closed already.
        DialogAnswerer::instance()->answer("NumpadForm", "enter");
        edit.showNumpad();
        QCOMPARE(edit.text(), QString("5"));
        // With appendReturn set, a confirmed value sends returnPressed before editingFinished.
        QCOMPARE(rec.order, QStringList({"returnPressed", "editingFinished"}));
    }

    void numpadCancelledOrEmpty_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << "7" << true;
        QTest::newRow("empty confirm") << "" << false;
    }
    void numpadCancelledOrEmpty()
    {
        QFETCH(QString, start);
        QFETCH(bool, cancel);
        NumpadLineEdit edit(nullptr);
        edit.setAppendReturn(true);
        edit.setText(start);
        SignalOrder rec;
        connect(&edit, &QLineEdit::returnPressed, &rec, &SignalOrder::returned);
        connect(&edit, &QLineEdit::editingFinished, &rec, &SignalOrder::finished);
        if (cancel)
            DialogAnswerer::instance()->answerResult("NumpadForm", QDialog::Rejected);
        else
            DialogAnswerer::instance()->answer("NumpadForm", "enter");
        edit.showNumpad();
        QCOMPARE(edit.text(), start);
        // Cancelling, or confirming an empty pad, keeps the text and suppresses returnPressed even
        // though appendReturn is set. editingFinished is sent in both cases.
        QCOMPARE(rec.order, QStringList({"editingFinished"}));
    }

    void numbersFromText()
    {
        NumpadLineEdit edit(nullptr);
        edit.setText("12.5");
        // The whole text must be an integer: "12.5" gives 0, not 12. Text that is no number gives
        // 0.0 as a double.
        QCOMPARE(edit.intValue(), 0);
        QCOMPARE(edit.doubleValue(), 12.5);
        edit.setText("abc");
        QCOMPARE(edit.doubleValue(), 0.0);
        edit.setText("17");
        QCOMPARE(edit.intValue(), 17);
        QSignalSpy title(&edit, &NumpadLineEdit::titleChanged);
        edit.setTitle("Unesite kolicinu");
        edit.setTitle("Unesite kolicinu");
        QCOMPARE(title.count(), 1);
    }

    void filterEditSettings()
    {
        FilterLineEdit edit(nullptr);
        QCOMPARE(edit.caseSensitivity(), Qt::CaseInsensitive);
        QCOMPARE(edit.patternSyntax(), QRegExp::FixedString);
        QSignalSpy changed(&edit, &FilterLineEdit::filterChanged);
        edit.setCaseSensitivity(Qt::CaseSensitive);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(edit.property("caseSensitivity").toInt(), int(Qt::CaseSensitive));
        edit.setPatternSyntax(QRegExp::Wildcard);
        // Changing the syntax while the text is empty sends no filterChanged, although changing
        // the case sensitivity did.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(edit.patternSyntax(), QRegExp::Wildcard);
        edit.setPatternSyntax(QRegExp::RegExp);
        // RegExp is not accepted, and the previous setting stays in force.
        QCOMPARE(edit.patternSyntax(), QRegExp::Wildcard);
        edit.setText("abc");
        // The two signals come from the case change and from the new text.
        QCOMPARE(changed.count(), 2);
        QVERIFY(qobject_cast<ActionLineEdit *>(&edit));
    }
};

QTEST_MAIN(TestLineEdit)
#include "tst_lineedit.moc"
