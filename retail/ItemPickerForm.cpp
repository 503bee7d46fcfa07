/*
 * Builds a two-pane widget: the upper grid holds Home and the sub-groups of one group, the lower
 * grid the items of the group touched last. Two signal mappers turn a touched button into a row
 * id, leading to loadCollection() for a group and to loadItem() for an item, which queries the
 * item table and emits itemSelected(). Both grid loops run pending events after every button, so a
 * touch can re-enter them; m_collectionsBuild and m_currentCollection tell an interrupted loop to
 * stop. Grids, mappers and a column count above 0 must exist before the first fill; construct()
 * keeps that order.
 */
#include "ItemPickerForm.h"

#include "Baza.h"
#include "Collection.h"
#include "CollectionModel.h"
#include "PickerButton.h"
#include "PosCore.h"
#include "SqlQuery.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QSplitter>
#include <QSqlError>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The form's sheet cascades to its children, so the border and font given to QLabel stay in force
// when mark() gives one button a sheet that sets only the background.
const char *const formStyle = " QScrollBar:vertical {\n      width: 45px;\n}\n\nQLabel{\n     border-style: outset;\n"
                              "     border-width: 1px;\n     border-radius: 5px;\n     font: bold 12px;\n"
                              "     min-width: 4em;\n     min-height: 1.3em;\n     padding: 2px;\n}";

QToolButton *toolButton(QWidget *parent, const char *name, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(32, 32));
    return button;
}

// A filter row of the form: kept for the designed layout, hidden, unused.
QWidget *filterRow(QWidget *parent, const char *widget, const char *box, const char *reload, const char *clear,
                   const char *line)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QLatin1String(widget));
    auto *layout = new QHBoxLayout(row);
    layout->setObjectName(QLatin1String(box));
    layout->addWidget(toolButton(row, reload, ":/RES/revert.png"));
    layout->addWidget(toolButton(row, clear, ":/RES/Erase.png"));
    auto *edit = new QLineEdit(row);
    edit->setObjectName(QLatin1String(line));
    layout->addWidget(edit);
    return row;
}

// A scroll area whose content is a fixed-size grid of buttons over a spacer.
QScrollArea *buttonArea(QWidget *parent, const char *area, const char *contents, const char *outer,
                        const char *grid, QGridLayout **made)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QLatin1String(area));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setObjectName(QLatin1String(contents));
    auto *outerGrid = new QGridLayout(content);
    outerGrid->setObjectName(QLatin1String(outer));
    outerGrid->setSpacing(1);
    outerGrid->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QGridLayout;
    buttons->setObjectName(QLatin1String(grid));
    buttons->setSpacing(1);
    buttons->setSizeConstraint(QLayout::SetFixedSize);
    outerGrid->addLayout(buttons, 0, 0);
    // The spacer's row takes all spare height, so a few buttons stay at the top of the area
    // instead of spreading over it.
    outerGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    outerGrid->setRowStretch(1, 1);
    scroll->setWidget(content);
    *made = buttons;
    return scroll;
}

// An id absent from rowsById gives a null pointer, which entries() turns into an empty list.
Collection *collectionById(int id)
{
    CollectionModel *model = PosCore::collections();
    // Id 0 is the invisible root of the tree: the top-level groups.
    if (id == 0)
        return Collection::home();
    return static_cast<Collection *>(model->rowsById.value(id));
}

} // namespace

ItemPickerForm::ItemPickerForm(QWidget *parent)
    : QWidget(parent)
{
    construct();
}

ItemPickerForm::ItemPickerForm()
    : QWidget(nullptr)
{
    construct();
}

ItemPickerForm::~ItemPickerForm()
{
    // The buttons live in the grids and go with the form's widgets; the
    // lists only point at them.
    m_collectionButtons.clear();
    m_itemButtons.clear();
}

void ItemPickerForm::construct()
{
    qRegisterMetaType<ReceiptItem>("ReceiptItem");
    // The name is needed early, because the setters put objectName() into their warnings.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ItemPickerForm"));
    setButtonSize(QStringLiteral("128x64"));
    buildForm();
    m_collectionMapper = new QSignalMapper(this);
    m_itemMapper = new QSignalMapper(this);
    connect(m_collectionMapper, &QSignalMapper::mappedInt, this, &ItemPickerForm::loadCollection);
    connect(m_itemMapper, &QSignalMapper::mappedInt, this, &ItemPickerForm::loadItem);
    // The lambda drops the signal's argument. Connected directly, the new column count would
    // arrive as the group id, and 5 columns would open group 5.
    connect(this, &ItemPickerForm::columnsChanged, this, [this] { loadCollections(); });
    // The rows are found by object name, so the names here and in buildForm() must agree or
    // findChild() returns null. itemFilterWidget sits in the upper pane, groupFilterWidget in the
    // lower one.
    findChild<QWidget *>(QStringLiteral("itemFilterWidget"))->hide();
    findChild<QWidget *>(QStringLiteral("groupFilterWidget"))->hide();
    // Only a warning: without the core entries() returns nothing, and the form opens with Home as
    // its single group button.
    if (!PosCore::instance())
        qWarning() << objectName() << "Nije pokrenut POS, grupe artikala nisu dostupne";
    // m_columns is still 0, so this counts as a change, and columnsChanged starts the first
    // loadCollections(). It must follow buildForm() and the connections above, since loading uses
    // the grids and the mappers.
    setColumns(5);
    m_splitter->setStretchFactor(0, 50);
    m_splitter->setStretchFactor(1, 50);
    m_currentCollection = 0;
}

void ItemPickerForm::buildForm()
{
    resize(366, 410);
    setWindowTitle(QStringLiteral("Form"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    setStyleSheet(QString::fromLatin1(formStyle));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Pane 0 becomes the group grid and pane 1 the item grid; setSizes() and the stretch factors
    // address them in that order.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    layout->addWidget(m_splitter);

    auto *upper = new QWidget(m_splitter);
    upper->setObjectName(QStringLiteral("layoutWidget"));
    auto *groupLayout = new QVBoxLayout(upper);
    groupLayout->setObjectName(QStringLiteral("groupLayout"));
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(
        filterRow(upper, "itemFilterWidget", "groupFilterBox", "reloadGroups", "clearGroupFilter", "groupFilter"));
    groupLayout->addWidget(buttonArea(upper, "groups", "groupsArea", "gridLayout_2", "groupsGrid", &m_groupsGrid));
    m_splitter->addWidget(upper);

    auto *lower = new QWidget(m_splitter);
    lower->setObjectName(QStringLiteral("layoutWidget_1"));
    auto *itemLayout = new QGridLayout(lower);
    itemLayout->setObjectName(QStringLiteral("itemLayout"));
    itemLayout->setSpacing(0);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    itemLayout->addWidget(
        filterRow(lower, "groupFilterWidget", "itemFilterBox", "reloadItems", "clearItemFilter", "itemFilter"), 0, 0);
    itemLayout->addWidget(
        buttonArea(lower, "items", "scrollAreaWidgetContents", "gridLayout_3", "itemsGrid", &m_itemsGrid), 1, 0);
    m_splitter->addWidget(lower);
}

// ------------------------------------------------------------ properties

void ItemPickerForm::setButtonSize(QString buttonSize)
{
    if (m_buttonSize == buttonSize)
        return;
    // A size must name both sides: a value without them would make buttons
    // nobody can touch.
    const QStringList parts = buttonSize.split(QLatin1Char('x'));
    // "128x64" gives 128 and 64, and "128 x 64" is trimmed to the same, while "128", "128x" and
    // "0x64" are refused and the old size stays.
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts.value(0).trimmed().toInt(&widthOk);
    const int height = parts.value(1).trimmed().toInt(&heightOk);
    if (parts.size() != 2 || !widthOk || !heightOk || width <= 0 || height <= 0) {
        qWarning() << objectName() << "Neispravna velicina dugmeta" << buttonSize;
        return;
    }
    // Buttons already on show keep their size; createButton() uses the new one from the next load
    // on.
    m_buttonWidth = width;
    m_buttonHeight = height;
    m_buttonSize = buttonSize;
    emit buttonSizeChanged(m_buttonSize);
}

void ItemPickerForm::setSizes(QString sizes)
{
    if (m_sizes == sizes)
        return;
    // The figures are pane heights from top to bottom: "300,200" asks for 300 for the groups and
    // 200 for the items. A part that is not a number counts as 0.
    QList<int> panes;
    for (const QString &part : sizes.split(QLatin1Char(',')))
        panes.append(part.trimmed().toInt());
    m_splitter->setSizes(panes);
    m_sizes = sizes;
    emit sizesChanged(m_sizes);
}

void ItemPickerForm::setIconFolder(QString iconFolder)
{
    if (m_iconFolder == iconFolder)
        return;
    m_iconFolder = iconFolder;
    // The folder is part of the button titles, so the group grid is built anew; this also returns
    // to the top level and empties the item grid.
    loadCollections(0);
    emit iconFolderChanged(m_iconFolder);
}

void ItemPickerForm::setColumns(int columns)
{
    if (m_columns == columns)
        return;
    if (columns < 1) {
        // Grid cells are counted modulo the columns.
        qWarning() << objectName() << "Broj kolona mora biti veci od 0:" << columns;
        return;
    }
    // Stored before the signal goes out, because the connected loadCollections() divides by
    // m_columns.
    m_columns = columns;
    emit columnsChanged(m_columns);
}

// ------------------------------------------------------------ buttons

PickerButton *ItemPickerForm::createButton(QString title)
{
    // Made without a parent; adding the button to a grid passes it to the grid's widget. A caller
    // that leaves it outside a layout has to delete it.
    auto *button = new PickerButton;
    button->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    button->setWordWrap(true);
    button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // The width is capped but the height only has a minimum, so a long wrapped title can make the
    // button taller.
    button->setMinimumSize(m_buttonWidth, m_buttonHeight);
    button->setMaximumWidth(m_buttonWidth);
    button->setText(title);
    return button;
}

QString ItemPickerForm::buttonTitle(const Record *record) const
{
    // The image is picked in rising order of weight: a default picture, for an item if the record
    // has collection_id, otherwise for a group; then the icon folder with the record's name; then
    // a non-null icon column. The folder is joined as it stands and must end in a separator:
    // "icons/" and "Bread" give "icons/Bread.png".
    QString image = record->contains(QStringLiteral("collection_id")) ? QStringLiteral("../item.png")
                                                                      : QStringLiteral("../group.png");
    if (!m_iconFolder.isEmpty())
        image = m_iconFolder + record->name() + QStringLiteral(".png");
    const QVariant icon = record->value(QStringLiteral("icon"));
    if (record->contains(QStringLiteral("icon")) && !icon.isNull())
        image = icon.toString();
    // A price goes on a line of its own with two decimals, so 2.5 shows as (2.50).
    QString price;
    if (record->contains(QStringLiteral("price")))
        price = QStringLiteral("<br/>(") + QString::number(record->value(QStringLiteral("price")).toDouble(), 'f', 2)
                + QLatin1Char(')');
    return QStringLiteral("<img src='") + image + QStringLiteral("'><br/>") + record->name() + price;
}

void ItemPickerForm::dropButtons(QList<PickerButton *> &buttons, QSignalMapper *mapper)
{
    // Mappings and connections go first, so a button that waits for its deletion can no longer
    // start a load.
    for (PickerButton *button : qAsConst(buttons)) {
        if (mapper)
            mapper->removeMappings(button);
        button->disconnect();
        button->hide();
        // The list does not tell which grid holds the button; removeWidget() does nothing in the
        // grid that lacks it.
        m_groupsGrid->removeWidget(button);
        m_itemsGrid->removeWidget(button);
        button->deleteLater();
    }
    buttons.clear();
}

void ItemPickerForm::clearItems()
{
    dropButtons(m_itemButtons, m_itemMapper);
}

void ItemPickerForm::clearCollections()
{
    dropButtons(m_collectionButtons, m_collectionMapper);
}

void ItemPickerForm::mark(QPointer<PickerButton> &marked, PickerButton *button)
{
    // The QPointer turns null once a dropped button is deleted. The old mark comes off before the
    // new one is set, so touching the same button twice leaves it red.
    if (marked)
        marked->setStyleSheet(QStringLiteral("QLabel {}"));
    button->setStyleSheet(QStringLiteral("QLabel { background-color : red; }"));
    marked = button;
}

// ------------------------------------------------------------ grids

void ItemPickerForm::loadCollections(int id)
{
    // Each run takes its own number. If an event handled in the loop starts another run, the
    // numbers differ when control returns here, and the older run stops before adding buttons to
    // the newer grid.
    const int build = ++m_collectionsBuild;
    clearItems();
    clearCollections();
    // The item grid is empty again: touching the group shown before must
    // show its items once more.
    m_currentCollection = 0;

    PickerButton *home = createButton(QStringLiteral("<img src=':/RES/home.png'><br/>Home"));
    connect(home, &PickerButton::clicked, this, [this] { loadCollections(); });
    m_groupsGrid->addWidget(home, 0, 0);
    m_collectionButtons.append(home);

    const QList<Entry> children = entries(id, true);
    QPointer<ItemPickerForm> self(this);
    // Counting starts at 1 because Home holds cell 0. With 5 columns, child 4 goes to row 0,
    // column 4 and child 5 to row 1, column 0.
    for (int i = 1; i <= children.size(); ++i) {
        PickerButton *button = createButton(children.at(i - 1).title);
        connect(button, &PickerButton::clicked, m_collectionMapper, QOverload<>::of(&QSignalMapper::map));
        m_collectionMapper->setMapping(button, children.at(i - 1).id);
        m_groupsGrid->addWidget(button, i / m_columns, i % m_columns);
        m_collectionButtons.append(button);
        // Lets the new buttons appear and touches arrive during a long fill. One of these events
        // may delete the form, so self is tested before any member is read.
        QCoreApplication::processEvents();
        // Home touched meanwhile: a newer build owns the grid.
        if (!self || build != m_collectionsBuild)
            return;
    }
}

void ItemPickerForm::loadCollection(int id)
{
    if (id == m_currentCollection)
        return;
    // Set before the loop handles events, so a second touch on this group returns above instead of
    // filling the grid twice.
    m_currentCollection = id;
    // If the group grid has no button for the id, mapping() gives null and nothing is marked; the
    // items load all the same.
    if (auto *button = qobject_cast<PickerButton *>(m_collectionMapper->mapping(id)))
        mark(m_markedCollection, button);
    clearItems();

    // Touching a group shows only its items; its sub-groups appear when loadCollections() is
    // called with its id.
    const QList<Entry> items = entries(id, false);
    QPointer<ItemPickerForm> self(this);
    for (int i = 0; i < items.size(); ++i) {
        PickerButton *button = createButton(items.at(i).title);
        connect(button, &PickerButton::clicked, m_itemMapper, QOverload<>::of(&QSignalMapper::map));
        m_itemMapper->setMapping(button, items.at(i).id);
        m_itemsGrid->addWidget(button, i / m_columns, i % m_columns);
        m_itemButtons.append(button);
        // A touch on another group while the grid fills changes the
        // current group and ends this loop.
        QCoreApplication::processEvents();
        if (!self || m_currentCollection != id)
            return;
    }
}

QList<ItemPickerForm::Entry> ItemPickerForm::entries(int id, bool groups) const
{
    // Taken before any events run: a synchronisation may replace the group
    // rows while the grid fills, so the loops keep no pointer into the tree.
    QList<Entry> result;
    if (!PosCore::instance())
        return result;
    const Collection *group = collectionById(id);
    if (!group)
        return result;
    if (groups) {
        for (const Collection *child : group->children)
            result.append({child->id(), buttonTitle(child)});
    } else {
        for (const Item *item : group->items)
            result.append({item->id(), buttonTitle(item)});
    }
    return result;
}

void ItemPickerForm::loadItem(int id)
{
    // Marked before the query, so the touched button turns red even when reading the item fails.
    if (auto *button = qobject_cast<PickerButton *>(m_itemMapper->mapping(id)))
        mark(m_markedItem, button);

    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT * FROM item WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!execQuery(query)) {
        qWarning() << objectName() << "Greska citanja artikla" << id << query.lastError().text();
        return;
    }
    // An id without a row ends the loop at once, and no itemSelected() goes out.
    while (query.next()) {
        const QSqlRecord row = query.record();
        ReceiptItem line;
        line.setName(row.value(QStringLiteral("name")).toString());
        line.setFiscalName(row.value(QStringLiteral("fiscal_name")).toString());
        line.setMeasure(row.value(QStringLiteral("measure")).toString());
        line.setItemNumber(row.value(QStringLiteral("id")).toUInt());
        // The tax model holds the rows of table tax; a missing one leaves
        // the line without tax.
        line.setTax(row.value(QStringLiteral("tax_id")).toInt());
        line.setDiscountPercent(0);
        line.setDiscountAmount(0);
        line.setPrice(row.value(QStringLiteral("price")).toDouble());
        line.setQuantity(1);
        qDebug() << objectName() << " odabran artikal" << line.name();
        emit itemSelected(line);
    }
}
