// The two item pickers over a real point-of-sale core and sales screen:
// the touch picker's grids (cells, titles, paging through groups, a build
// cut short by another touch, Home pressed while its own press is handled)
// and its lines reaching the sale; the group tree picker's active items in
// id order and its clicks wired to the screen as the installations do.
#include "CollectionItemModel.h"
#include "CollectionModel.h"
#include "CollectionPickerForm.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "ItemModel.h"
#include "ItemPickerForm.h"
#include "LogCapture.h"
#include "PickerButton.h"
#include "PickerItemModel.h"
#include "PosCore.h"
#include "Retail.h"
#include "SaleFixture.h"

#include <QGridLayout>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QtTest>

namespace {

// Five top-level groups (so the fifth wraps under Home), a sub-group, and
// the members: "Pića" lists an inactive item between two active ones, out
// of id order; "Hrana" holds six items; "Stare" only inactive ones.
const char *const groups =
    "INSERT INTO item (id, type_id, name) VALUES (-1, 0, 'Pića'), (-2, 0, 'Hrana'), (-3, 0, 'Stare'), "
    "(-4, 0, 'Voće'), (-5, 0, 'Razno'), (-6, 0, 'Sokovi');"
    "INSERT INTO item (id, type_id, tax_id, code, name, price, status_id) VALUES (14, 1, 1, 'O14', 'Staro', 3, 2);"
    "UPDATE item SET icon = ':/RES/book.png' WHERE id = 3;"
    "INSERT INTO item_graph (layer, parent_id, child_id, weight) VALUES "
    "('collection', 0, -1, 0), ('collection', 0, -2, 0), ('collection', 0, -3, 0), ('collection', 0, -4, 0), "
    "('collection', 0, -5, 0), ('collection', -1, -6, 0), "
    "('collection', -1, 7, 1), ('collection', -1, 14, 1), ('collection', -1, 4, 1), "
    "('collection', -2, 1, 1), ('collection', -2, 2, 1), ('collection', -2, 3, 1), ('collection', -2, 4, 1), "
    "('collection', -2, 6, 1), ('collection', -2, 7, 1), ('collection', -3, 14, 1)";

// The fixture's core loaded before these rows existed: the tree is built
// again from the tables, as the core's load() does at start.
bool addGroups(SaleFixture &sale)
{
    if (!sale.db().exec(QString::fromUtf8(groups)))
        return false;
    ItemModel::instance()->load();
    CollectionItemModel::instance()->load();
    sale.core()->load();
    return true;
}

DocumentItemModel *lines(SaleFixture &sale)
{
    return sale.screen()->document()->documentItemModel();
}

QString cellText(QGridLayout *grid, int row, int column)
{
    QLayoutItem *cell = grid->itemAtPosition(row, column);
    auto *button = cell ? qobject_cast<PickerButton *>(cell->widget()) : nullptr;
    return button ? button->text() : QString();
}

PickerButton *buttonNamed(const QList<PickerButton *> &buttons, const QString &name)
{
    for (PickerButton *button : buttons) {
        if (button->text().contains(QStringLiteral("<br/>") + name))
            return button;
    }
    return nullptr;
}

void dropDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestItemPickers : public QObject
{
    Q_OBJECT

private slots:
    void touchGridsAndTitles()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addGroups(sale));
        ItemPickerForm picker;
        QGridLayout *groupsGrid = picker.groupsGrid();

        // Home takes the first cell; with five columns the fifth group wraps.
        QCOMPARE(picker.collectionButtons().size(), 6);
        QCOMPARE(cellText(groupsGrid, 0, 0), QStringLiteral("<img src=':/RES/home.png'><br/>Home"));
        QCOMPARE(cellText(groupsGrid, 0, 1), QStringLiteral("<img src='../group.png'><br/>Pića"));
        QCOMPARE(cellText(groupsGrid, 1, 0), QStringLiteral("<img src='../group.png'><br/>Razno"));

        // Item grid: the fifth item ends row 0, the sixth starts row 1; an
        // item row carries its price, and its own icon wins.
        picker.loadCollection(-2);
        QCOMPARE(picker.itemButtons().size(), 6);
        QGridLayout *itemsGrid = picker.itemsGrid();
        QCOMPARE(cellText(itemsGrid, 0, 0), QStringLiteral("<img src='../item.png'><br/>Kafa<br/>(12.10)"));
        QCOMPARE(cellText(itemsGrid, 0, 2), QStringLiteral("<img src=':/RES/book.png'><br/>Knjiga<br/>(5.00)"));
        QVERIFY(cellText(itemsGrid, 0, 4).contains("Ulje"));
        QVERIFY(cellText(itemsGrid, 1, 0).contains("Voda"));
        QVERIFY(cellText(itemsGrid, 1, 1).isEmpty());
        PickerButton *hrana = buttonNamed(picker.collectionButtons(), "Hrana");
        QVERIFY(hrana->styleSheet().contains("background-color : red"));

        // Touching the shown group again changes nothing.
        const QList<PickerButton *> shown = picker.itemButtons();
        picker.loadCollection(-2);
        QCOMPARE(picker.itemButtons(), shown);

        // Another group's touch unmarks the first; a sub-group level shows
        // only its own children; an unknown group leaves Home alone.
        picker.loadCollection(-1);
        QCOMPARE(hrana->styleSheet(), QStringLiteral("QLabel {}"));
        QCOMPARE(picker.itemButtons().size(), 3);
        picker.loadCollections(-1);
        QCOMPARE(picker.collectionButtons().size(), 2);
        QVERIFY(cellText(groupsGrid, 0, 1).contains("Sokovi"));
        QVERIFY(picker.itemButtons().isEmpty());
        picker.loadCollections(-99);
        QCOMPARE(picker.collectionButtons().size(), 1);

        // The icon folder names the picture after the record; buttons made
        // after a new size take it, a size without both sides is refused.
        picker.setIconFolder("./icon/");
        QCOMPARE(cellText(groupsGrid, 0, 1), QStringLiteral("<img src='./icon/Pića.png'><br/>Pića"));
        picker.setButtonSize("200x90");
        picker.setButtonSize("300");
        QCOMPARE(picker.buttonSize(), QStringLiteral("200x90"));
        picker.setColumns(3);
        QCOMPARE(picker.collectionButtons().at(1)->maximumWidth(), 200);
        QVERIFY(cellText(groupsGrid, 1, 0).contains("Stare"));

        // Splitter panes as configured.
        picker.resize(400, 635 + picker.splitter()->handleWidth());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        picker.setSizes("260,375");
        QCOMPARE(picker.splitter()->sizes(), QList<int>({260, 375}));
        dropDeferred();
    }

    void touchingAgainStopsTheBuild()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addGroups(sale));
        ItemPickerForm picker;
        // The touch arrives while the first group's buttons are being made.
        QTimer::singleShot(0, &picker, [&picker] { picker.loadCollection(-1); });
        picker.loadCollection(-2);
        QCOMPARE(picker.currentCollection(), -1);
        QCOMPARE(picker.itemButtons().size(), 3);
        for (PickerButton *button : picker.itemButtons())
            QVERIFY(!button->text().contains("Kafa"));

        // Home touched while the group grid fills: one grid, not two.
        QTimer::singleShot(0, &picker, [&picker] { picker.loadCollections(); });
        picker.loadCollections();
        QCOMPARE(picker.collectionButtons().size(), 6);
        QCOMPARE(picker.groupsGrid()->count(), 6);
        dropDeferred();
    }

    void homePressedWhileHandled()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addGroups(sale));
        ItemPickerForm picker;
        picker.resize(700, 600);
        picker.show();
        picker.loadCollection(-2);
        QPointer<PickerButton> home = picker.collectionButtons().first();
        // Home's press rebuilds the grid that holds Home itself.
        QTest::mousePress(home.data(), Qt::LeftButton);
        QVERIFY(home);
        QVERIFY(!home->isVisible());
        QTest::mouseRelease(home.data(), Qt::LeftButton);
        dropDeferred();
        QVERIFY(!home);
        QCOMPARE(picker.collectionButtons().size(), 6);
        QVERIFY(picker.itemButtons().isEmpty());
        // The group shown before the reload shows its items again.
        picker.loadCollection(-2);
        QCOMPARE(picker.itemButtons().size(), 6);
        dropDeferred();
    }

    void pickedLinesReachTheSale()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addGroups(sale));
        ItemPickerForm picker;
        picker.resize(700, 600);
        picker.show();
        QObject::connect(&picker, SIGNAL(itemSelected(ReceiptItem)), sale.screen(),
                         SLOT(addReceiptItem(ReceiptItem)));
        QList<ReceiptItem> picked;
        connect(&picker, &ItemPickerForm::itemSelected, this, [&picked](ReceiptItem line) { picked.append(line); });
        picker.loadCollection(-2);

        // The press picks; the release only colours the button.
        PickerButton *kafa = buttonNamed(picker.itemButtons(), "Kafa");
        QTest::mousePress(kafa, Qt::LeftButton);
        QCOMPARE(picked.size(), 1);
        QVERIFY(kafa->styleSheet().contains("background-color : red"));
        QTest::mouseRelease(kafa, Qt::LeftButton);
        QCOMPARE(kafa->styleSheet(), QStringLiteral("QLabel { color : blue; }"));
        const ReceiptItem &line = picked.first();
        QCOMPARE(int(line.itemId()), 1);
        QCOMPARE(line.name(), QStringLiteral("Kafa"));
        QCOMPARE(line.measure(), QStringLiteral("kom"));
        QCOMPARE(line.quantity(), 1.0);
        QCOMPARE(line.price(), 12.10);
        QCOMPARE(int(line.taxPercent()), 21);
        QCOMPARE(line.stock(), 0.0);

        // A second touch merges into the same line of the sale.
        QTest::mousePress(kafa, Qt::LeftButton);
        QCOMPARE(lines(sale)->rowCount(), 1);
        QCOMPARE(lines(sale)->at(0)->itemId(), 1);
        QCOMPARE(lines(sale)->at(0)->quantity(), 2.0);

        // The price comes from the table at the moment of the touch.
        QVERIFY(sale.db().exec("UPDATE item SET price = 2.80 WHERE id = 2"));
        picker.loadItem(2);
        QCOMPARE(picked.last().price(), 2.80);
        QCOMPARE(lines(sale)->rowCount(), 2);
        QCOMPARE(lines(sale)->at(1)->price(), 2.80);

        // An item that no longer exists emits nothing.
        picker.loadItem(999);
        QCOMPARE(picked.size(), 3);
        dropDeferred();
    }

    void treePicksActiveItemsIntoTheSale()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addGroups(sale));
        CollectionPickerForm picker;
        picker.resize(800, 500);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.treeView()->model(), static_cast<QAbstractItemModel *>(PosCore::collections()));
        // Wired as the installations' connection row does it.
        QVERIFY(QObject::connect(&picker, SIGNAL(itemSelected(Item*)), sale.screen(), SLOT(addItem(Item*))));
        int emitted = 0;
        connect(&picker, &CollectionPickerForm::itemSelected, this, [&emitted] { ++emitted; });

        QAbstractItemModel *tree = picker.treeView()->model();
        auto groupIndex = [tree](const QString &name) {
            for (int row = 0; row < tree->rowCount(); ++row) {
                if (tree->index(row, 0).data().toString().startsWith(name))
                    return tree->index(row, 0);
            }
            return QModelIndex();
        };
        QListView *list = picker.listView();
        auto shownIds = [&picker] {
            QList<int> ids;
            for (int row = 0; row < picker.itemModel()->rowCount(); ++row)
                ids << picker.itemModel()->at(row)->id();
            return ids;
        };

        // Members in id order, the inactive one left out.
        picker.treeView()->setCurrentIndex(groupIndex("Pića"));
        QCOMPARE(shownIds(), QList<int>({4, 7}));
        picker.treeView()->setCurrentIndex(groupIndex("Stare"));
        QVERIFY(shownIds().isEmpty());
        picker.treeView()->setCurrentIndex(groupIndex("Pića"));

        // A current-row change alone emits nothing; each click emits once.
        const QModelIndex voda = picker.itemModel()->index(1, 0);
        list->setCurrentIndex(voda);
        QCOMPARE(emitted, 0);
        QTRY_VERIFY(!list->visualRect(voda).isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(voda).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(voda).center());
        QCOMPARE(emitted, 2);
        QCOMPARE(lines(sale)->rowCount(), 1);
        QCOMPARE(lines(sale)->at(0)->itemId(), 7);
        QCOMPARE(lines(sale)->at(0)->quantity(), 2.0);

        // A later reset keeps the picker working.
        picker.resetModel();
        QVERIFY(shownIds().isEmpty());
        picker.treeView()->setCurrentIndex(groupIndex("Hrana"));
        QCOMPARE(shownIds(), QList<int>({1, 2, 3, 4, 6, 7}));
        const QModelIndex kafa = picker.itemModel()->index(0, 0);
        QTRY_VERIFY(!list->visualRect(kafa).isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(kafa).center());
        QCOMPARE(emitted, 3);
        QCOMPARE(lines(sale)->rowCount(), 2);
    }
};

QTEST_MAIN(TestItemPickers)
#include "tst_itempickers.moc"
