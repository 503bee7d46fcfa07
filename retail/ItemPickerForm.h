#pragma once

#include "ReceiptItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class PickerButton;
class QGridLayout;
class QSignalMapper;
class QSplitter;
class Record;

// The touch item picker: a grid of large group buttons above a grid of the
// chosen group's items. Touching an item emits a new sales line of
// quantity 1. The groups come from the group tree the point-of-sale core
// holds; the touched item is read fresh from the tables, so the line
// carries the price the table holds at that moment.
class ItemPickerForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString buttonSize READ buttonSize WRITE setButtonSize NOTIFY buttonSizeChanged)
    Q_PROPERTY(QString sizes READ sizes WRITE setSizes NOTIFY sizesChanged)
    Q_PROPERTY(QString iconFolder READ iconFolder WRITE setIconFolder NOTIFY iconFolderChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)

public:
    Q_INVOKABLE explicit ItemPickerForm(QWidget *parent);
    Q_INVOKABLE ItemPickerForm();
    ~ItemPickerForm() override;

    QString buttonSize() const { return m_buttonSize; }
    QString sizes() const { return m_sizes; }
    QString iconFolder() const { return m_iconFolder; }
    int columns() const { return m_columns; }
    int currentCollection() const { return m_currentCollection; }

    // The buttons on show, Home first among the groups.
    QList<PickerButton *> collectionButtons() const { return m_collectionButtons; }
    QList<PickerButton *> itemButtons() const { return m_itemButtons; }
    QGridLayout *groupsGrid() const { return m_groupsGrid; }
    QGridLayout *itemsGrid() const { return m_itemsGrid; }
    QSplitter *splitter() const { return m_splitter; }

    // The rich-text title of a group or item button.
    QString buttonTitle(const Record *record) const;

signals:
    void itemSelected(ReceiptItem item);
    void buttonSizeChanged(QString buttonSize);
    void sizesChanged(QString sizes);
    void iconFolderChanged(QString iconFolder);
    void columnsChanged(int columns);

public slots:
    void clearCollections();
    void clearItems();
    void loadCollections(int id = 0);
    void loadCollection(int id);
    void loadItem(int id);
    PickerButton *createButton(QString title);

    void setButtonSize(QString buttonSize);
    void setSizes(QString sizes);
    void setIconFolder(QString iconFolder);
    void setColumns(int columns);

private:
    struct Entry
    {
        int id;
        QString title;
    };

    void construct();
    // The ids and button titles of a group's sub-groups or items.
    QList<Entry> entries(int id, bool groups) const;
    void buildForm();
    // Takes the buttons out of the grid at once but deletes them later: a
    // button's own press may be what rebuilds its grid.
    void dropButtons(QList<PickerButton *> &buttons, QSignalMapper *mapper);
    void mark(QPointer<PickerButton> &marked, PickerButton *button);

    QString m_buttonSize;
    int m_buttonWidth = 128;
    int m_buttonHeight = 64;
    QString m_sizes;
    int m_columns = 0;
    QString m_iconFolder;
    int m_currentCollection = 0;
    int m_collectionsBuild = 0;

    QSignalMapper *m_collectionMapper = nullptr;
    QSignalMapper *m_itemMapper = nullptr;
    QList<PickerButton *> m_collectionButtons;
    QList<PickerButton *> m_itemButtons;
    QPointer<PickerButton> m_markedCollection;
    QPointer<PickerButton> m_markedItem;

    QSplitter *m_splitter = nullptr;
    QGridLayout *m_groupsGrid = nullptr;
    QGridLayout *m_itemsGrid = nullptr;
};
