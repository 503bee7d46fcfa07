/*
 * Checks three small widgets: a label that shortens its text, a combo box selected by record id,
 * and a pair of check boxes. The combo tests build a model with ids(), select by id, and read back
 * the row, the id and the logged lookup errors. The other tests set a value and compare what is
 * shown or signalled.
 */
#include "CheckBox2.h"
#include "ElidedLabel.h"
#include "LogCapture.h"
#include "ModelComboBox.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private:
    // Column 0 holds the id as a number and column 1 the visible text. The parent owns the model.
    static QStandardItemModel *ids(QObject *parent, const QList<int> &values)
    {
        auto *model = new QStandardItemModel(parent);
        for (int id : values) {
            auto *idItem = new QStandardItem;
            idItem->setData(id, Qt::EditRole);
            model->appendRow({idItem, new QStandardItem(QString("red %1").arg(id))});
        }
        return model;
    }

private slots:
    // A status line longer than its label shows its beginning and "…";
    // the text stays whole for the tooltip, and one that fits is shown as
    // it is, on one line.
    void elidedLabelShowsThatMoreFollows()
    {
        ElidedLabel label;
        const QString line = QString::fromUtf8("00:12 Prodaje razriješene pri pokretanju: dokument 5 (fiskalni račun 1018), "
                                               "dokument 6 (fiskalni račun 1019), dokument 7 (fiskalni račun 1020)");
        label.setText(line);
        // A third of the needed width forces shortening whatever the font; the later resize leaves
        // 20 pixels to spare.
        label.resize(label.fontMetrics().horizontalAdvance(line) / 3, 20);
        const QString shown = label.shownText();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // Without its last character, the ellipsis, the shown text must be an exact beginning of
        // the line.
        QVERIFY2(line.startsWith(shown.left(shown.size() - 1)), qPrintable(shown));
        QVERIFY(shown.size() < line.size());
        QCOMPARE(label.text(), line);
        QVERIFY(!label.grab().isNull());

        label.resize(label.fontMetrics().horizontalAdvance(line) + 20, 20);
        QCOMPARE(label.shownText(), line);
        label.setText("Prvi red\ndrugi red");
        QCOMPARE(label.shownText(), QString("Prvi red drugi red"));
    }

    void currentIdFindsExactlyOneRow()
    {
        ModelComboBox combo(nullptr);
        QCOMPARE(combo.currentId(), 0);
        // The rows cover an id of zero, a unique id and a duplicate. The combo displays column 1,
        // yet ids are still looked up in column 0.
        combo.setModel(ids(&combo, {0, 5, 7, 7}));
        combo.setModelColumn(1);
        LogCapture log;
        combo.setCurrentId(5);
        QCOMPARE(combo.currentIndex(), 1);
        QCOMPARE(combo.currentId(), 5);
        QCOMPARE(combo.property("currentId").toInt(), 5);

        // Zero stands for no selection: it is refused even though row 0 carries that id, and the
        // index drops to -1.
        combo.setCurrentId(0);
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.currentId(), 0);
        QVERIFY(log.contains("ERROR setcurrentId  0"));

        // A valid row is selected first, so that the -1 below comes from the duplicate lookup and
        // is not left over from the step before.
        combo.setCurrentId(5);
        combo.setCurrentId(7);
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(log.contains("ERROR setcurrentId  7 FOUND 2"));
        combo.setCurrentId(99);
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(log.contains("ERROR setcurrentId  99 FOUND 0"));
    }

    void notifyCarriesTheReadValue()
    {
        ModelComboBox combo(nullptr);
        combo.setModel(ids(&combo, {3, 4}));
        QSignalSpy spy(&combo, &ModelComboBox::currentIdChanged);
        combo.setCurrentId(4);
        // Selecting by id sends no currentIdChanged on its own; the signal comes through
        // notifyCurrentId(), which is connected next.
        QCOMPARE(spy.count(), 0);
        connect(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged), &combo, &ModelComboBox::notifyCurrentId);
        combo.setCurrentIndex(0);
        QCOMPARE(spy.count(), 1);
        // Moving from row 1 to row 0 passes on the id found there, 3, and not the row number.
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
    }

    void checkBoxPairPassesToggles()
    {
        CheckBox2 box(nullptr);
        QSignalSpy value(&box, &CheckBox2::valueChanged);
        QSignalSpy wanted(&box, &CheckBox2::wantedChanged);
        QSignalSpy text(&box, &CheckBox2::textChanged);
        box.setValue(true);
        box.setValue(true);
        QCOMPARE(value.count(), 1);
        QCOMPARE(value.at(0).at(0).toBool(), true);
        box.setWanted(true);
        QCOMPARE(wanted.count(), 1);
        // A click by the user toggles the box from true to false and sends the same signal as the
        // setter.
        box.findChild<QCheckBox *>("wanted")->click();
        QCOMPARE(wanted.count(), 2);
        QCOMPARE(wanted.at(1).at(0).toBool(), false);
        box.setText("Rampa");
        box.setText("Rampa");
        QCOMPARE(text.count(), 1);
        // The caption belongs to the "wanted" box of the pair.
        QCOMPARE(box.findChild<QCheckBox *>("wanted")->text(), QString("Rampa"));
    }
};

QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
