#pragma once

#include <QModelIndex>
#include <QWidget>

class Item;
class PickerItemModel;
class QListView;
class QSplitter;
class QTreeView;

// The item-group tree on the left and the active items of the chosen group
// as icons on the right. A click on an item emits it; the installations
// connect that to the sales screen's addItem(Item*).
class CollectionPickerForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CollectionPickerForm(QWidget *parent);
    Q_INVOKABLE CollectionPickerForm();
    ~CollectionPickerForm() override;

    QTreeView *treeView() const { return m_tree; }
    QListView *listView() const { return m_list; }
    PickerItemModel *itemModel() const { return m_items; }

signals:
    void itemSelected(Item *item);

public slots:
    void resetModel();

private slots:
    void selectCollection(QModelIndex index);
    void selectItem(QModelIndex index);

private:
    void construct();
    void buildForm();

    QSplitter *m_splitter = nullptr;
    QTreeView *m_tree = nullptr;
    QListView *m_list = nullptr;
    PickerItemModel *m_items = nullptr;
    Item *m_lastItem = nullptr;
};
