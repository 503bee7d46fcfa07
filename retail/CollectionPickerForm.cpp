/*
 * Shows a tree of item groups beside the active items of the chosen group and emits itemSelected
 * for the item picked. A new tree row goes to selectCollection, which refills m_items; a new list
 * row and a click both go to selectItem, which emits when it gets the same item twice in a row.
 * m_lastItem carries the item between those calls and is cleared with each refill.
 */
#include "CollectionPickerForm.h"

#include "Collection.h"
#include "CollectionModel.h"
#include "Item.h"
#include "PickerItemModel.h"
#include "PosCore.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QSplitter>
#include <QTreeView>

CollectionPickerForm::CollectionPickerForm(QWidget *parent)
    : QWidget(parent)
{
    construct();
}

CollectionPickerForm::CollectionPickerForm()
    : QWidget(nullptr)
{
    construct();
}

CollectionPickerForm::~CollectionPickerForm()
{
    // The list lets go of the model before the model lets go of its rows.
    m_list->setModel(nullptr);
    // The model was created without a parent, so nothing else here deletes it.
    delete m_items;
}

void CollectionPickerForm::construct()
{
    qRegisterMetaType<Item *>("Item*");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CollectionPickerForm"));
    buildForm();
    m_items = new PickerItemModel;
    m_list->setModel(m_items);
    resetModel();
    // Has to follow setModel, which creates the selection model. resetModel refills the same
    // m_items instead of replacing it, so this connection outlives later resets.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CollectionPickerForm::selectItem);
    connect(m_list, &QListView::clicked, this, &CollectionPickerForm::selectItem);
    m_splitter->setStretchFactor(0, 0);
    // Practically all extra width goes to the item list; the tree keeps its size.
    m_splitter->setStretchFactor(1, 2000);
}

void CollectionPickerForm::buildForm()
{
    resize(567, 374);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    layout->addWidget(m_splitter);

    QFont bold;
    bold.setPointSize(10);
    bold.setBold(true);
    m_tree = new QTreeView(m_splitter);
    m_tree->setObjectName(QStringLiteral("treeView"));
    m_tree->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_tree->setMinimumWidth(200);
    m_tree->setFont(bold);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setAlternatingRowColors(true);
    m_tree->setIconSize(QSize(48, 48));
    m_tree->setAnimated(true);
    m_tree->setWordWrap(true);
    m_tree->setHeaderHidden(true);

    QFont plain;
    plain.setPointSize(10);
    m_list = new QListView(m_splitter);
    m_list->setObjectName(QStringLiteral("listView"));
    m_list->setFont(plain);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(64, 64));
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setMovement(QListView::Free);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setGridSize(QSize(128, 128));
    m_list->setViewMode(QListView::IconMode);
    m_list->setWordWrap(true);
    m_list->setSelectionRectVisible(true);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_list);
}

void CollectionPickerForm::resetModel()
{
    if (!PosCore::instance()) {
        qWarning() << objectName() << "Nije pokrenut POS, stablo grupa nije dostupno";
        return;
    }
    m_tree->setModel(PosCore::collections());
    for (int column = 1; column <= 4; ++column)
        m_tree->setColumnHidden(column, true);
    // A new tree model brings a new selection model: the group choice
    // follows it. The item list keeps the picker's own model, emptied, so
    // a later reset leaves the picker working.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CollectionPickerForm::selectCollection, Qt::UniqueConnection);
    m_items->showItems({});
    m_lastItem = nullptr;
    m_list->reset();
}

// An index without a group empties the list. Only items with status 1 are shown, and the map
// orders them by id: ids 7, 3 and 9, with 9 inactive, give 3 and 7.
void CollectionPickerForm::selectCollection(QModelIndex index)
{
    Collection *group = PosCore::collections()->atIndex(index);
    qDebug() << "collection selected" << group;
    QMap<int, Item *> active;
    if (group) {
        for (Item *item : qAsConst(group->items)) {
            if (item && item->statusId() == 1)
                active.insert(item->id(), item);
        }
    }
    m_items->showItems(active);
    // A remembered item would make its next row change emit at once, and the click that follows
    // emit again.
    m_lastItem = nullptr;
    m_list->reset();
}

// A click on a new item calls this twice: the row change only remembers the item, then the click
// finds it remembered and emits once. Clicking the same item again changes no row, so that click
// alone emits once more. An invalid index clears the memory.
void CollectionPickerForm::selectItem(QModelIndex index)
{
    Item *item = nullptr;
    if (index.isValid()) {
        const int row = index.row();
        item = m_items->at(row);
    }
    if (item && item == m_lastItem)
        emit itemSelected(item);
    m_lastItem = item;
}
