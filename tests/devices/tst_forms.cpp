// The two layout-only forms, offscreen: their parts, where they sit and
// what they show.
#include "DisplayForm.h"
#include "TruckScaleForm.h"
#include "WidgetKitResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Looks a child up by object name and type at any depth below the form. A child with the right
// name but another type counts as missing, while a subclass of T is accepted.
template<typename T>
T *part(QWidget &form, const char *name)
{
    T *found = form.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    // Null is handed on after the warning, so callers check the result before they use it.
    return found;
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    // The form's icon is the widget kit's.
    void initTestCase() { WidgetKitResources::ensure(); }

    // The form is built but not shown, so the sizes and positions read here are the ones its setup
    // gave it.
    void truckScaleLayout()
    {
        TruckScaleForm form;
        QCOMPARE(form.objectName(), QString("TruckScaleForm"));
        QCOMPARE(form.size(), QSize(1068, 703));
        QCOMPARE(form.windowTitle(), QString("Form"));

        const QList<QPair<QWidget *, QRect>> placed{
            {part<QTableView>(form, "tableView"), QRect(40, 80, 441, 581)},
            {part<QLineEdit>(form, "lineEdit"), QRect(550, 110, 451, 25)},
            {part<QLineEdit>(form, "lineEdit_2"), QRect(550, 150, 451, 25)},
            {part<QLineEdit>(form, "lineEdit_3"), QRect(550, 190, 451, 25)},
            {part<QWidget>(form, "widget"), QRect(40, 30, 441, 26)},
        };
        // Positions are relative to each part's own parent. The null check comes first because
        // QVERIFY leaves the test there, before geometry() is called on a missing part.
        for (const auto &p : placed) {
            QVERIFY(p.first);
            QCOMPARE(p.first->geometry(), p.second);
        }
        // The loop has already proved that the table exists, so it can be dereferenced here. The
        // form brings the view alone, with no model set.
        QVERIFY(!part<QTableView>(form, "tableView")->model());

        auto *bar = part<QHBoxLayout>(form, "horizontalLayout");
        QVERIFY(bar);
        QCOMPARE(bar->contentsMargins(), QMargins(0, 0, 0, 0));
        // The exact count also guards the next two lines, since itemAt() returns null past the
        // end.
        QCOMPARE(bar->count(), 2);
        auto *label = qobject_cast<QLabel *>(bar->itemAt(0)->widget());
        auto *button = qobject_cast<QToolButton *>(bar->itemAt(1)->widget());
        QVERIFY(label && button);
        QCOMPARE(label->objectName(), QString("label"));
        QCOMPARE(label->text(), QString("Otvoreni dokumenti"));
        QCOMPARE(button->objectName(), QString("toolButton"));
        QCOMPARE(button->text(), QString("..."));
    }

    void displayLayout()
    {
        DisplayForm form;
        QCOMPARE(form.objectName(), QString("DisplayForm"));
        QCOMPARE(form.size(), QSize(304, 80));
        QCOMPARE(form.windowTitle(), QString("Form"));

        auto *column = qobject_cast<QVBoxLayout *>(form.layout());
        QVERIFY(column);
        QCOMPARE(column->objectName(), QString("verticalLayout"));
        QCOMPARE(column->spacing(), 2);
        QCOMPARE(column->contentsMargins(), QMargins(2, 2, 2, 2));
        // stretch() gives -1 for an index that does not exist, so this also proves there is an
        // item 0 before it is dereferenced below.
        QCOMPARE(column->stretch(0), 100);
        auto *row = qobject_cast<QHBoxLayout *>(column->itemAt(0)->layout());
        QVERIFY(row);
        QCOMPARE(row->objectName(), QString("horizontalLayout"));

        auto *text = qobject_cast<QLabel *>(row->itemAt(0)->widget());
        QVERIFY(text);
        QCOMPARE(text->objectName(), QString("text"));
        QCOMPARE(text->text(), QString("V25-UI1"));
        QCOMPARE(text->font().pointSize(), 24);
        QCOMPARE(text->alignment(), Qt::AlignCenter);
        // The style sheet is compared as text, so a changed space or a reordered rule fails even
        // if the label would look the same.
        QCOMPARE(text->styleSheet(), QString("background-color: rgb(0, 0, 0);\ncolor: rgb(238, 238, 236);\n"
                                             "border: 3px solid gray;\nborder-radius: 10px;\nbackground-color: black;"));

        auto *edit = qobject_cast<QToolButton *>(row->itemAt(1)->widget());
        QVERIFY(edit);
        QCOMPARE(edit->objectName(), QString("edit"));
        QCOMPARE(edit->iconSize(), QSize(48, 48));
        QVERIFY(edit->autoRaise());
        QVERIFY(!edit->icon().isNull());
        // An icon made from a path that cannot be loaded may still report that it is not null.
        // Asking for a pixmap proves that the image is really there.
        QVERIFY(!edit->icon().pixmap(48, 48).isNull());
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
