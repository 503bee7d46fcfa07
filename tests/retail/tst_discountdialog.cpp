// The discount dialog: what a fixed, an editable and a reference-bound
// discount give back, what it refuses, where the keyboard is when it opens,
// and the keyboard walk through the list and the apply modes.
#include "AddDiscountForm.h"
#include "Discount.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "ModalHelper.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

// findChild matches type and object name together, at any depth below the form, and returns null
// when nothing fits, so the name must be exactly that of a line edit in the dialog.
QLineEdit *field(QWidget *form, const char *name)
{
    return form->findChild<QLineEdit *>(QLatin1String(name));
}

void click(QWidget *form, const char *name)
{
    // click() runs the connected slots before it returns, so a test can read the dialog's result,
    // message and selectedDiscount on the very next line.
    form->findChild<QToolButton *>(QLatin1String(name))->click();
}

int currentRow(QWidget *form)
{
    // With no current row the index is invalid and its row is -1, which is what the tests read as
    // nothing highlighted.
    return form->findChild<QListView *>(QStringLiteral("Lista popusta"))->currentIndex().row();
}

// The dialog's own line: why Add took nothing.
QString message(QWidget *form)
{
    auto *label = form->findChild<QLabel *>(QStringLiteral("message"));
    // isVisibleTo() asks whether the label itself is hidden within the form, so a leftover text in
    // a hidden label counts as no message, and the answer does not depend on the form still being
    // open.
    return label && label->isVisibleTo(form) ? label->text() : QString();
}

void press(QWidget *form, const char *widget, int key)
{
    // The key goes straight to the named widget, whether or not it has the focus, so the walk does
    // not depend on which window is active.
    QTest::keyClick(form->findChild<QWidget *>(QLatin1String(widget)), Qt::Key(key));
}

} // namespace

// Each test declares its database before its dialog, so the rows are in place when the dialog is
// made and the database outlives it.
class TestDiscountDialog : public QObject
{
    Q_OBJECT

private:
    bool fill(MasterFixture &db)
    {
        // Row 1 is a fixed 10 percent, row 2 is editable with no value yet, row 3 is an editable 5
        // percent that asks for a reference, and row 4 has the type the dialog leaves out. The
        // list therefore shows id 1 at row 0, id 2 at row 1 and id 3 at row 2.
        return db.exec("INSERT INTO discount (id, name, type, edit, percent, amount, reference) VALUES "
                       "(1, 'Penzioneri', 'O', 0, 10, 0, NULL), "
                       "(2, 'Slobodan', 'O', 1, 0, 0, NULL), "
                       "(3, 'Kartica', 'O', 1, 5, 0, 'broj kartice'), "
                       "(4, 'Stari', 'X', 1, 5, 0, NULL)");
    }

private slots:
    void emptyList()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        {
            // The block destroys the first dialog before the second one opens; two are needed
            // because one ends accepted through Remove and the other rejected through Escape.
            AddDiscountForm form;
            form.show();
            QCOMPARE(currentRow(&form), -1);
            QVERIFY(message(&form).isEmpty());
            // A percent typed with nothing to apply it to: the cashier reads why
            // the dialog stays.
            field(&form, "percent")->setText("10");
            // Return in a value box acts as Add. With an empty list the refusal has its own text,
            // different from the one for a filled list with no row chosen.
            QTest::keyClick(field(&form, "percent"), Qt::Key_Return);
            QVERIFY(form.isVisible());
            QCOMPARE(message(&form), QStringLiteral("Za odabrane stavke nema popusta, popust nije dodat"));
            QCOMPARE(form.selectedDiscount, static_cast<Discount *>(nullptr));
            click(&form, "remove");
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // The pointer is null both after the refused add and after Remove, so only result()
            // tells a caller that the discount is to be taken off.
            QCOMPARE(form.selectedDiscount, static_cast<Discount *>(nullptr));
        }
        AddDiscountForm form;
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void fixedDiscount()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        AddDiscountForm form;
        form.show();
        QCOMPARE(currentRow(&form), 0);
        QCOMPARE(field(&form, "percent")->text(), QStringLiteral("10.00"));
        QVERIFY(field(&form, "percent")->isReadOnly());
        // The row's amount is 0, and a zero value is shown as an empty box, not as "0.00".
        QVERIFY(field(&form, "amount")->text().isEmpty());
        QVERIFY(field(&form, "amount")->isReadOnly());
        QVERIFY(field(&form, "reference")->isReadOnly());
        click(&form, "add");
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(form.selectedDiscount);
        QCOMPARE(form.selectedDiscount->id(), 1);
        QCOMPARE(form.selectedDiscount->name(), QStringLiteral("Penzioneri"));
        QCOMPARE(form.selectedDiscount->percent(), 10.0);
        QCOMPARE(form.selectedDiscount->amount(), 0.0);
        // Apply mode 0 is what comes back when the modes are left alone; keyboardWalk() shows that
        // applyReplace is the button checked at that point.
        QCOMPARE(form.selectedDiscount->apply(), 0);
    }

    void editableDiscountNeedsAValue()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        AddDiscountForm form;
        form.show();
        form.nextDiscount();
        QCOMPARE(currentRow(&form), 1);
        QLineEdit *amount = field(&form, "amount");
        QVERIFY(!amount->isReadOnly());
        // The editable flag opens just one of the two value boxes. This row has percent 0, so the
        // amount is open and the percent stays locked.
        QVERIFY(field(&form, "percent")->isReadOnly());
        // An emptied box counts as a zero value, which Add refuses while leaving the dialog open.
        amount->clear();
        LogCapture log;
        click(&form, "add");
        QVERIFY2(log.contains(QtCriticalMsg, "Nije dozvoljen popust 0%"), qPrintable(log.dump()));
        QVERIFY(message(&form).startsWith(QStringLiteral("Nije dozvoljen popust 0%")));
        QVERIFY(form.isVisible());
        QVERIFY(form.result() != QDialog::Accepted);

        // The list holds discounts, but none is chosen.
        auto *list = form.findChild<QListView *>(QStringLiteral("Lista popusta"));
        // An invalid index takes the highlight away but keeps the rows, which leads to the "none
        // chosen" refusal instead of the one for an empty list.
        list->setCurrentIndex(QModelIndex());
        QCOMPARE(currentRow(&form), -1);
        amount->setText("2.5");
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(message(&form), QStringLiteral("Nije odabran popust iz liste, popust nije dodat"));
        // Two steps are needed: from no row the first goes to row 0, the second to row 1, which is
        // id 2.
        form.nextDiscount();
        form.nextDiscount();
        QCOMPARE(currentRow(&form), 1);

        // The value is set again after the moves, so the test does not rely on a row change
        // keeping what was typed.
        amount->setText("2.5");
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.selectedDiscount->id(), 2);
        QCOMPARE(form.selectedDiscount->amount(), 2.5);
        QCOMPARE(form.selectedDiscount->percent(), 0.0);
    }

    void referenceRequired()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        AddDiscountForm form;
        form.show();
        form.prevDiscount(); // from the first row to the last listed one
        QCOMPARE(currentRow(&form), 2);
        QLineEdit *reference = field(&form, "reference");
        QVERIFY(!reference->isReadOnly());
        // The reference column of the table holds the prompt, shown as the placeholder; what the
        // cashier types comes back from the chosen discount's reference().
        QCOMPARE(reference->placeholderText(), QStringLiteral("broj kartice"));
        LogCapture log;
        click(&form, "add");
        QVERIFY2(log.contains(QtCriticalMsg,
                              "Za primijenu popusta `Kartica` obavezno je unijeti polje referenca: `broj kartice`"),
                 qPrintable(log.dump()));
        // A dynamic property that was never set reads as false, so true here proves that the
        // refusal marked the box. The accepted add further down must take the mark off again.
        QCOMPARE(reference->property("requiredField").toBool(), true);
        QVERIFY(message(&form).contains(QStringLiteral("obavezno je unijeti polje referenca")));
        QVERIFY(form.isVisible());

        // The refused add left the same dialog usable, so filling in the reference and pressing
        // Add again is enough.
        reference->setText("KRT-77");
        click(&form, "add");
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(reference->property("requiredField").toBool(), false);
        QCOMPARE(form.selectedDiscount->reference(), QStringLiteral("KRT-77"));
        QCOMPARE(form.selectedDiscount->percent(), 5.0);
    }

    // The dialog opens with the keyboard in the highlighted discount's
    // value, its text chosen: a typed value replaces it, Enter adds.
    void opensWithTheKeyboardInTheValue_data()
    {
        // "change" is SQL run before the dialog opens, "field" the box expected to hold the focus,
        // and "typed" the keys sent to it, empty for none. The last two columns are the values the
        // accepted discount must carry.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        // The percent box is read-only here and still gets the focus, so Enter alone adds the
        // fixed discount.
        QTest::newRow("fixed percent") << QString() << "percent" << QString() << 10.0 << 0.0;
        // The box opens with "10.00" selected, so typing 15 gives 15; without the selection the
        // digits would join the old text.
        QTest::newRow("editable percent") << "UPDATE discount SET edit = 1 WHERE id = 1" << "percent" << "15" << 15.0 << 0.0;
        // With percent 0 and amount 2 the keyboard starts in the amount box, which shows "2.00",
        // and typing 3 replaces it.
        QTest::newRow("editable amount") << "UPDATE discount SET percent = 0, amount = 2, edit = 1 WHERE id = 1"
                                         << "amount" << "3" << 0.0 << 3.0;
    }

    void opensWithTheKeyboardInTheValue()
    {
        QFETCH(QString, change);
        // This local hides the field() helper for the rest of the function, so the box is reached
        // through the focus widget instead.
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, percent);
        QFETCH(double, amount);
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        QVERIFY(change.isEmpty() || db.exec(change));
        AddDiscountForm form;
        QString focused;
        QString selected;
        // The handler must be set before exec(), which does not return until the dialog closes.
        ModalHelper::onNextModal([&](QWidget *dialog) {
            // The focus widget belongs to the active window, so it is read only once the dialog
            // has become active.
            if (!QTest::qWaitForWindowActive(dialog))
                return;
            QWidget *focus = QApplication::focusWidget();
            focused = focus ? focus->objectName() : QString();
            auto *line = qobject_cast<QLineEdit *>(focus);
            // The selection is read before any key is sent, because the first typed character
            // replaces it.
            selected = line ? line->selectedText() : QString();
            if (line && !typed.isEmpty())
                QTest::keyClicks(line, typed);
            if (focus)
                QTest::keyClick(focus, Qt::Key_Return);
            // If Enter did not close the dialog, rejecting it lets exec() return, and the check
            // for Accepted then fails instead of the test waiting on.
            if (dialog->isVisible())
                static_cast<QDialog *>(dialog)->reject();
        });
        form.exec();
        QCOMPARE(focused, field);
        QCOMPARE(selected, field == "percent" ? QStringLiteral("10.00") : QStringLiteral("2.00"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(form.selectedDiscount);
        QCOMPARE(form.selectedDiscount->id(), 1);
        QCOMPARE(form.selectedDiscount->percent(), percent);
        QCOMPARE(form.selectedDiscount->amount(), amount);
    }

    void keyboardWalk()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        AddDiscountForm form;
        form.show();
        // The expired type 'X' discount is not listed: three rows.
        press(&form, "percent", Qt::Key_Up);
        // Up on the first row wraps to the last one, row 2, although the key was sent to the
        // percent box and not to the list.
        QCOMPARE(currentRow(&form), 2);
        press(&form, "amount", Qt::Key_Down);
        QCOMPARE(currentRow(&form), 0);
        press(&form, "Lista popusta", Qt::Key_Down);
        QCOMPARE(currentRow(&form), 1);

        auto checked = [&form] {
            // Gives the name of the first checked button in this order, or an empty string when
            // none is checked, which would fail the comparisons below.
            for (const char *name : {"applyReplace", "applyBase", "applyDiscount"}) {
                if (form.findChild<QRadioButton *>(QLatin1String(name))->isChecked())
                    return QString::fromLatin1(name);
            }
            return QString();
        };
        QCOMPARE(checked(), QStringLiteral("applyReplace"));
        form.nextApplyType();
        QCOMPARE(checked(), QStringLiteral("applyBase"));
        form.nextApplyType();
        QCOMPARE(checked(), QStringLiteral("applyDiscount"));
        // Row 1 is the discount without a value of its own, so Add needs an amount before it
        // accepts.
        field(&form, "amount")->setText("1");
        click(&form, "add");
        // The modes count from 0 in the order of the buttons: applyReplace gives 0 in
        // fixedDiscount(), and applyDiscount, the third, gives 2.
        QCOMPARE(form.selectedDiscount->apply(), 2);
        // The step after the third mode wraps to the first, and it works even though the add has
        // already accepted the dialog.
        form.nextApplyType();
        QCOMPARE(checked(), QStringLiteral("applyReplace"));

        // Remove wins whatever is highlighted.
        click(&form, "remove");
        // The add above had set the pointer, so null here shows that Remove clears an earlier
        // choice.
        QCOMPARE(form.selectedDiscount, static_cast<Discount *>(nullptr));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots, calling
// those with a _data partner once for each row.
QTEST_MAIN(TestDiscountDialog)
#include "tst_discountdialog.moc"
