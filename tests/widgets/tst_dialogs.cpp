/*
 * Drives a list-selection dialog and a multi-field input dialog without user interaction. Child
 * widgets are found by object name, buttons are clicked in code, and the outcome is read from the
 * dialog result and from the "index" property. That property has three states: not set after a
 * rejected dialog, holding an invalid index after a reset, and holding a real index after a
 * confirmed choice. Each test builds its own dialog, so the tests share no state.
 */
#include "LogCapture.h"
#include "ModelSelectDialog.h"
#include "MultiInputDialog.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QLabel>
#include <QtTest>

class TestDialogs : public QObject
{
    Q_OBJECT

private:
    // Builds three rows of two columns: row 2 holds "12" and "Kartica 2". The parent owns the
    // model, so passing the dialog ties their lifetimes together.
    static QStandardItemModel *cards(QObject *parent)
    {
        auto *model = new QStandardItemModel(0, 2, parent);
        for (int i = 0; i < 3; ++i)
            model->appendRow({new QStandardItem(QString::number(i + 10)), new QStandardItem(QString("Kartica %1").arg(i))});
        return model;
    }
    static QPushButton *button(ModelSelectDialog &d, QDialogButtonBox::StandardButton which)
    {
        // The lookup result is used unchecked, so the dialog must have a child named "buttonBox".
        return d.findChild<QDialogButtonBox *>("buttonBox")->button(which);
    }

private slots:
    void okWithoutChoiceStaysOpen()
    {
        ModelSelectDialog dialog(nullptr);
        dialog.setModel(cards(&dialog), 1);
        dialog.show();
        LogCapture log;
        button(dialog, QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(log.contains("ModelSelectDialog:: Selected indexes"));
        // Ok with no current row must neither log a confirmation nor set the property.
        QVERIFY(!log.contains("User confirmed"));
        QVERIFY(!dialog.property("index").isValid());
    }

    void okReturnsTheShownColumnOfTheRow()
    {
        ModelSelectDialog dialog(nullptr);
        QStandardItemModel *model = cards(&dialog);
        dialog.setModel(model, 1);
        dialog.show();
        auto *list = dialog.findChild<QListView *>("listView");
        // The index is taken in column 1 because that is the column passed to setModel().
        list->setCurrentIndex(model->index(2, 1));
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QModelIndex index = dialog.property("index").value<QModelIndex>();
        QCOMPARE(index.row(), 2);
        QCOMPARE(index.column(), 1);
        // The model carries the same index, so code holding just the model can read the choice.
        QCOMPARE(model->property("index").value<QModelIndex>(), index);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QString("Potvrdi"));
    }

    void activatingAnItemConfirms()
    {
        ModelSelectDialog dialog(nullptr);
        QStandardItemModel *model = cards(&dialog);
        dialog.setModel(model);
        dialog.show();
        auto *list = dialog.findChild<QListView *>("listView");
        list->setCurrentIndex(model->index(1, 0));
        // The signal is emitted directly because whether one or two clicks activate an item
        // depends on the platform style.
        emit list->activated(model->index(1, 0));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.property("index").value<QModelIndex>().row(), 1);
    }

    void resetClearsTheChoice()
    {
        ModelSelectDialog dialog(nullptr);
        QStandardItemModel *model = cards(&dialog);
        dialog.setModel(model);
        dialog.show();
        QPushButton *reset = button(dialog, QDialogButtonBox::Reset);
        QCOMPARE(reset->text(), QString("Poništi izbor"));
        reset->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The property exists but wraps a default QModelIndex, whose row is -1. This is how a
        // reset differs from a cancel, where the property is not set.
        QVERIFY(dialog.property("index").isValid());
        QCOMPARE(dialog.property("index").value<QModelIndex>().row(), -1);
        QVERIFY(!model->property("index").isValid());
    }

    void cancelAndEscapeReject_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void cancelAndEscapeReject()
    {
        QFETCH(bool, escape);
        ModelSelectDialog dialog(nullptr);
        QStandardItemModel *model = cards(&dialog);
        dialog.setModel(model);
        dialog.show();
        // A row is made current first, so the test proves that rejecting discards an existing
        // selection.
        dialog.findChild<QListView *>("listView")->setCurrentIndex(model->index(0, 0));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            button(dialog, QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.property("index").isValid());
    }

    void multiInputValues()
    {
        MultiInputDialog dialog(nullptr);
        const QDateTime issued(QDate(2026, 3, 1), QTime(9, 30));
        // The third argument makes an input optional: "kupac" and "od" get a check box, and their
        // value stays invalid until it is ticked, even though an initial value was given.
        dialog.addInput("broj", "Broj", false, "123", "broj racuna", QVariant::String);
        dialog.addInput("kupac", "Kupac", true, "Firma", "", QVariant::String);
        dialog.addInput("od", "Od", true, issued, "", QVariant::DateTime);
        dialog.addInput("do", "Do", false, issued.addDays(1), "", QVariant::DateTime);
        QCOMPARE(dialog.minimumWidth(), 480);

        QCOMPARE(dialog.value("broj"), QVariant("123"));
        QVERIFY(!dialog.value("kupac").isValid());
        QVERIFY(!dialog.value("od").isValid());
        QCOMPARE(dialog.value("do").toDateTime(), issued.addDays(1));
        // An unknown name yields an invalid QVariant.
        QVERIFY(!dialog.value("nema").isValid());

        const auto boxes = dialog.findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 2);
        for (QCheckBox *box : boxes)
            box->setChecked(true);
        QCOMPARE(dialog.value("kupac"), QVariant("Firma"));
        QCOMPARE(dialog.value("od").toDateTime(), issued);
        // The editor widgets take the input name as their object name, which makes this lookup
        // work.
        QVERIFY(dialog.findChild<QDateTimeEdit *>("od")->calendarPopup());
        QCOMPARE(dialog.findChild<QLineEdit *>("broj")->toolTip(), QString("broj racuna"));

        // A name added again points at the new input.
        auto *replacement = new QLineEdit("456");
        dialog.addInputWidget("broj", new QLabel("Broj 2"), replacement);
        QCOMPARE(dialog.value("broj"), QVariant("456"));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
