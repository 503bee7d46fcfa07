/*
 * Shows a plan of areas and the items inside them in a graphics scene, reads and writes it as
 * JSON, and lets the user edit it in designer mode. Loading and interactive creation share the
 * same bookkeeping: m_ids maps items to their numbers, while m_areas holds the top-level ones,
 * each given a button that fits it into the view. Signals from items come back to slots that use
 * sender() to learn which item is meant, so a click ends as objectSelected() with an id. Five
 * colour members are shared by loading, saving, the colour window and newly made items.
 */
#include "GraphicsSelector.h"

#include "GraphicsItem.h"
#include "GraphicsItemForm.h"
#include "ui_GraphicsSelector.h"

#include <QAction>
#include <QColorDialog>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QWheelEvent>

GraphicsSelector::GraphicsSelector(QWidget *parent)
    : QWidget(parent)
    , m_tableColor(QStringLiteral("#00000000"))
    , m_backgroundColor(QStringLiteral("white"))
    , m_zoneColor(QStringLiteral("#222ff222"))
    , m_hoverColor(QStringLiteral("#99ff8080"))
    , m_textColor(QStringLiteral("#ff5c3566"))
{
    // Runs before setupForm(), because the designer action takes its initial check mark from
    // m_designerOn. No items exist yet, so the loops inside have nothing to visit.
    setDesignerOn(true);
    setupForm();
}

GraphicsSelector::GraphicsSelector()
    : GraphicsSelector(nullptr)
{
}

GraphicsSelector::~GraphicsSelector()
{
    // Items go before the maps that track them.
    if (m_scene) {
        // The scene is a child of this widget, so the base class destructor would delete it only
        // after the members here are gone. Deleting it by hand, with the filter and connections
        // cut first, keeps teardown from calling back into a half-destroyed object.
        m_scene->removeEventFilter(this);
        disconnect(m_scene, nullptr, this, nullptr);
        for (GraphicsItem *item : m_ids.keys())
            disconnect(item, nullptr, this, nullptr);
        delete m_scene;
        m_scene = nullptr;
    }
    // colorPicker() creates this window without a parent, so it would not be deleted along with
    // this widget's children.
    delete m_colorWindow;
    delete ui;
}

void GraphicsSelector::setupForm()
{
    ui = new Ui::GraphicsSelector;
    ui->setupUi(this);

    m_scene = new QGraphicsScene(this);
    m_scene->setObjectName(QStringLiteral("Scena"));
    ui->graphicsView->setScene(m_scene);
    // Lets eventFilter() see mouse and context menu events before the scene handles them.
    m_scene->installEventFilter(this);

    auto *actionSaveAs = new QAction(tr("Sacuvaj Kao"), this);
    connect(actionSaveAs, &QAction::triggered, this, &GraphicsSelector::saveAs);
    auto *actionSave = new QAction(tr("Sacuvaj"), this);
    connect(actionSave, &QAction::triggered, this, &GraphicsSelector::save);
    auto *actionColors = new QAction(tr("Izaberi boje"), this);
    connect(actionColors, &QAction::triggered, this, &GraphicsSelector::colorPicker);
    m_actionDesigner = new QAction(tr("Ukljuci dizajner"), this);
    m_actionDesigner->setCheckable(true);
    m_actionDesigner->setChecked(m_designerOn);
    connect(m_actionDesigner, &QAction::triggered, this, &GraphicsSelector::toggleDesigner);

    auto *menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("menuButton"));
    menuButton->setText(tr("Meni"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->addAction(actionSaveAs);
    menuButton->addAction(actionSave);
    menuButton->addAction(actionColors);
    menuButton->addAction(m_actionDesigner);
    ui->horizontalLayout->addWidget(menuButton);

    auto *showAllButton = new QPushButton(tr("Prikazi Sve"), this);
    showAllButton->setObjectName(QStringLiteral("showAllButton"));
    ui->horizontalLayout->addWidget(showAllButton);
    // The button only triggers the action, so the same command can also be reached through this
    // widget's own action list.
    auto *actionShowAllItems = new QAction(tr("Show All"), this);
    connect(showAllButton, &QPushButton::clicked, actionShowAllItems, &QAction::trigger);
    connect(actionShowAllItems, &QAction::triggered, this, &GraphicsSelector::actionShowAll);
    addAction(actionShowAllItems);
}

QGraphicsView *GraphicsSelector::view() const
{
    return ui->graphicsView;
}

// m_areas holds guarded pointers that read as null once their area is destroyed. Those are left
// out, so callers can use each result without checking; the order stays that of m_areas.
QList<GraphicsItem *> GraphicsSelector::areas() const
{
    QList<GraphicsItem *> result;
    for (const QPointer<GraphicsItem> &area : m_areas) {
        if (area)
            result.append(area);
    }
    return result;
}

QList<QPushButton *> GraphicsSelector::areaButtons() const
{
    QList<QPushButton *> result;
    for (const QPointer<QPushButton> &button : m_areaButtons) {
        if (button)
            result.append(button);
    }
    return result;
}

// Unlike areaButtons(), this keeps null entries, so positions still match the layout built by
// colorPicker(): 0 to 4 for the colours, 5 for exit and 6 for save.
QList<QPushButton *> GraphicsSelector::colorButtons() const
{
    QList<QPushButton *> result;
    for (const QPointer<QPushButton> &button : m_colorButtons)
        result.append(button);
    return result;
}

void GraphicsSelector::setConfigFile(QString configFile)
{
    // Setting the same path again does not reread the file.
    if (m_configFile == configFile)
        return;
    m_configFile = configFile;
    // Sent before loading, so listeners still find the previous plan in place during this signal.
    emit configFileChanged(configFile);
    loadConfigFile(configFile);
}

void GraphicsSelector::setDesignerOn(bool designerOn)
{
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it) {
        it.key()->setFlag(QGraphicsItem::ItemIsMovable, designerOn);
        it.key()->setDesigner(designerOn);
    }
    for (GraphicsItem *area : areas())
        area->setFlag(QGraphicsItem::ItemIsMovable, designerOn);
    // The loops above run even when the mode does not change. loadConfigFile() depends on that: it
    // passes the current mode to push it onto items it has just created. Only a real change emits
    // the signal.
    if (m_designerOn == designerOn)
        return;
    m_designerOn = designerOn;
    emit designerOnChanged(designerOn);
}

void GraphicsSelector::toggleDesigner()
{
    setDesignerOn(!m_designerOn);
}

// Every registered item leaves the id map when it is destroyed, however
// deep it sat under a deleted area.
void GraphicsSelector::track(GraphicsItem *item, int id)
{
    // Tracking a known item again updates its id but must not add a second destroyed connection.
    const bool known = m_ids.contains(item);
    m_ids.insert(item, id);
    if (known)
        return;
    // By the time destroyed is emitted, the GraphicsItem part of the object is already gone, so
    // the captured pointer serves as a map key only and must not be dereferenced.
    connect(item, &QObject::destroyed, this, [this, item] {
        m_ids.remove(item);
    });
}

// Removes an item and its GraphicsItem descendants from the map at once. delete_action() needs
// this because deleteLater() keeps them alive until the event loop gets to them, and a save or a
// wheel event in between would still walk over them.
void GraphicsSelector::forget(GraphicsItem *item)
{
    m_ids.remove(item);
    const QList<QGraphicsItem *> children = item->childItems();
    for (QGraphicsItem *child : children) {
        // QGraphicsItem is not a QObject, so qobject_cast would not work on the children.
        if (auto *object = dynamic_cast<GraphicsItem *>(child))
            forget(object);
    }
}

void GraphicsSelector::addAreaButton(const QString &name)
{
    auto *button = new QPushButton(name, this);
    m_areaButtons.append(button);
    ui->horizontalLayout->addWidget(button);
    button->show();
    auto *focus = new QAction(QStringLiteral("focus"), this);
    // The area's name is the only link between action and area: actionFocusArea() compares it with
    // the objectName() of each area.
    focus->setObjectName(name);
    addAction(focus);
    connect(button, &QPushButton::clicked, focus, &QAction::trigger);
    connect(focus, &QAction::triggered, this, &GraphicsSelector::actionFocusArea);
    // The focus action goes with its button.
    connect(button, &QObject::destroyed, focus, &QObject::deleteLater);
}

void GraphicsSelector::clearPlan()
{
    // Emptied before the scene, so the destroyed handlers that run during clear() find nothing
    // left to remove. Deleting the areas also deletes the items below them.
    m_ids.clear();
    m_scene->clear();
    m_areas.clear();
    for (const QPointer<QPushButton> &button : m_areaButtons) {
        if (!button)
            continue;
        ui->horizontalLayout->removeWidget(button);
        // Deleting the button also schedules its focus action for deletion, through the connection
        // made in addAreaButton().
        delete button;
    }
    m_areaButtons.clear();
}

void GraphicsSelector::recivedclick()
{
    auto *item = qobject_cast<GraphicsItem *>(sender());
    if (!item)
        return;
    // An item that is no longer in the map reports 0.
    const int id = m_ids.value(item, 0);
    qDebug() << objectName() << "selected" << id << item->objectName();
    emit objectSelected(id);
}

// Finds the item a menu action was made for, which createContextMenu() sets as the action's
// parent. It reads sender(), so it is of use only while a slot is running. For the background menu
// the action's parent is the menu itself, so the result is null, which createGraphicsItem() takes
// as a request for a new top-level area.
GraphicsItem *GraphicsSelector::actionOwner() const
{
    QObject *action = sender();
    return action ? qobject_cast<GraphicsItem *>(action->parent()) : nullptr;
}

void GraphicsSelector::delete_action()
{
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Potvrda"), tr("Da li ste sigurni?"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    GraphicsItem *item = actionOwner();
    if (!item)
        return;
    // removeItem() takes the children along and hands ownership to the caller, which is why this
    // method has to delete the item itself at the end.
    if (item->scene())
        item->scene()->removeItem(item);
    forget(item);
    m_areas.removeAll(item);
    // Counts down so that removeAt() does not shift entries that are still to be visited. With
    // buttons 0 to 3, removing 2 moves 3 into its place, and 3 has already been checked.
    for (int i = m_areaButtons.size() - 1; i >= 0; --i) {
        QPushButton *button = m_areaButtons.at(i);
        if (button && button->text() == item->objectName()) {
            button->deleteLater();
            m_areaButtons.removeAt(i);
        }
    }
    // The item owns the action that is being triggered right now.
    item->deleteLater();
}

void GraphicsSelector::actionFocusArea()
{
    QObject *action = sender();
    if (!action)
        return;
    for (GraphicsItem *area : areas()) {
        if (area->objectName() == action->objectName()) {
            ui->graphicsView->resetTransform();
            ui->graphicsView->fitInView(area, Qt::KeepAspectRatio);
        }
    }
}

void GraphicsSelector::actionShowAll()
{
    // No scene rectangle is set in this class, and in that case Qt reports one that grows with the
    // items but does not shrink. The view may therefore include room where items used to be.
    ui->graphicsView->fitInView(m_scene->sceneRect(), Qt::KeepAspectRatio);
}

void GraphicsSelector::imgPicker()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Otvori sliku"), QString(),
                                                      tr("Image Files (*.png *.jpg *.bmp)"));
    if (path.isEmpty())
        return;
    // Changes only the look of the button that sent the signal; no item receives the path here.
    if (auto *button = qobject_cast<QPushButton *>(sender())) {
        button->setText(QString());
        button->setStyleSheet(QStringLiteral("border-image:url(") + path + QStringLiteral(");"));
    }
}

void GraphicsSelector::save()
{
    // The path may still be empty if no plan was set; saveConfigFile() refuses that and logs it.
    saveConfigFile(m_configFile);
}

// Leaves m_configFile as it is, so a later save() still writes to the path set through
// setConfigFile().
void GraphicsSelector::saveAs()
{
    const QString name = QFileDialog::getSaveFileName(this, tr("Snimi kao novu konfiguraciju"),
                                                      QDir::currentPath() + QStringLiteral("/data/selector/"),
                                                      tr("Konfiguracija (*.json);;All Files (*)"));
    if (name.isEmpty())
        return;
    saveConfigFile(name + QStringLiteral(".json"));
}

bool GraphicsSelector::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        // buttons() holds all pressed buttons, so the comparison matches only when the left one is
        // down alone.
        if (mouse->buttons() == Qt::LeftButton) {
            ui->graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
            m_leftButton = true;
        } else if (mouse->buttons() == Qt::RightButton) {
            // Remembered for addGraphicsItem(), which places the new item at this scene point. The
            // casts cut off fractions, so (12.7, -3.2) becomes (12, -3).
            m_rightClick = QPoint(int(mouse->scenePos().x()), int(mouse->scenePos().y()));
        }
        break;
    }
    case QEvent::GraphicsSceneMouseRelease:
        m_leftButton = false;
        ui->graphicsView->setDragMode(QGraphicsView::NoDrag);
        break;
    case QEvent::GraphicsSceneMouseMove:
        if (m_leftButton)
            ui->graphicsView->setDragMode(QGraphicsView::NoDrag);
        break;
    case QEvent::GraphicsSceneContextMenu: {
        // The filter is also installed on the items, but the background menu concerns the scene
        // alone.
        if (watched != m_scene)
            break;
        // Hover events reach the items, not this filter, so the item under
        // the mouse is looked up where the menu was asked for.
        auto *menuEvent = static_cast<QGraphicsSceneContextMenuEvent *>(event);
        const QList<QGraphicsItem *> under = m_scene->items(menuEvent->scenePos());
        bool overItem = false;
        for (QGraphicsItem *item : under) {
            // A plain graphics child of a GraphicsItem counts as that item, since the topmost
            // thing under the mouse may be such a child.
            if (dynamic_cast<GraphicsItem *>(item) || (item->parentItem() && dynamic_cast<GraphicsItem *>(item->parentItem())))
                overItem = true;
        }
        // Over an item the event travels on as usual; the menu for items starts from their
        // contextMenuRequest signal, which is connected to contextMenu().
        if (overItem)
            break;
        contextMenu(nullptr, menuEvent);
        // Returning true ends the event here, so the scene does not process it a second time.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void GraphicsSelector::wheelEvent(QWheelEvent *event)
{
    // Zooming is suspended while the mouse is over a tracked item.
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it) {
        if (it.key()->hovered())
            return;
    }
    // The two factors are inverses, so one step in and one step out restore the former scale: 1.1
    // times 1 / 1.1 is 1. Ten steps in enlarge the view about 2.6 times.
    const double factor = event->angleDelta().y() > 0 ? 1.1 : 1.0 / 1.1;
    // Has to be set before scale(), which uses the anchor to keep the point under the mouse in
    // place.
    ui->graphicsView->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    ui->graphicsView->scale(factor, factor);
}

// Builds the menu for an item, or for the empty background when item is null. The caller runs the
// menu and must dispose of it; for an item's menu that also releases the three actions.
QMenu *GraphicsSelector::createContextMenu(GraphicsItem *item)
{
    auto *menu = new QMenu(this);
    if (!item) {
        QAction *add = menu->addAction(tr("Dodaj objekat "));
        connect(add, &QAction::triggered, this, &GraphicsSelector::createGraphicsItem);
        return menu;
    }
    // The actions belong to the item: that is how the slots find it.
    auto *change = new QAction(item->objectName(), item);
    connect(change, &QAction::triggered, this, &GraphicsSelector::changeGraphicsItem);
    auto *add = new QAction(tr("Dodaj objekat"), item);
    connect(add, &QAction::triggered, this, &GraphicsSelector::createGraphicsItem);
    auto *remove = new QAction(tr("Izbrisi"), item);
    connect(remove, &QAction::triggered, this, &GraphicsSelector::delete_action);
    menu->addAction(change);
    menu->addAction(add);
    menu->addAction(remove);
    // They go when the menu goes.
    for (QAction *action : {change, add, remove})
        connect(menu, &QObject::destroyed, action, &QObject::deleteLater);
    return menu;
}

void GraphicsSelector::contextMenu(GraphicsItem *item, QGraphicsSceneContextMenuEvent *event)
{
    // Outside designer mode a right click opens nothing, which is what keeps creating, changing
    // and deleting through the menu out of reach.
    if (!m_designerOn)
        return;
    QMenu *menu = createContextMenu(item);
    // exec() blocks until the menu closes, and the chosen slot with its own dialog may run in the
    // meantime. The menu is therefore released only afterwards, since its end also ends the
    // actions. Without an event the menu opens at the cursor.
    menu->exec(event ? event->screenPos() : QCursor::pos());
    menu->deleteLater();
}

void GraphicsSelector::createGraphicsItem()
{
    GraphicsItem *parentItem = actionOwner();
    GraphicsItemForm form;
    form.setModal(true);
    auto *item = new GraphicsItem();
    // With a parent, the item joins the parent's scene right here, before the dialog opens. A new
    // area stays outside the scene until addGraphicsItem() puts it there.
    item->setParentItem(parentItem);
    // Connected here because addGraphicsItem() does not do it; without this the new item would
    // have no menu of its own.
    connect(item, &GraphicsItem::contextMenuRequest, this, &GraphicsSelector::contextMenu);
    if (!parentItem) {
        // Sizes are set before setGraphicsItem() so that the form shows them as defaults. An area
        // starts as large as the view; an item gets a tenth of its parent, so 800 by 600 leads to
        // 80 by 60.
        item->setWidth(ui->graphicsView->width());
        item->setHeight(ui->graphicsView->height());
        item->setItemType(QStringLiteral("parent"));
    } else {
        item->setWidth(parentItem->width() / 10);
        item->setHeight(parentItem->height() / 10);
        item->setItemType(QStringLiteral("item"));
    }
    form.setGraphicsItem(item);
    if (form.exec() == QDialog::Accepted) {
        // Comes before addGraphicsItem(), which labels the area button with the name that fill()
        // sets.
        form.fill();
        addGraphicsItem(item);
    } else {
        // On cancel the item has not been tracked or listed yet, so detaching and deleting it is
        // all the cleanup needed.
        item->setParentItem(nullptr);
        delete item;
    }
}

// Registers a finished item: colours, position, id and click handling. Whether it has a parent
// item decides if it is treated as an area, so the parent must be set before the call.
void GraphicsSelector::addGraphicsItem(GraphicsItem *item)
{
    item->setColor(m_tableColor);
    item->setColorHovered(m_hoverColor);
    item->setColorText(m_textColor);
    item->installEventFilter(this);
    const bool area = !item->parentItem();
    if (area) {
        // Replaces the table colour given to every new item above.
        item->setColor(m_zoneColor);
        m_areas.append(item);
        m_scene->addItem(item);
        addAreaButton(item->objectName());
    }
    // Converts the remembered scene point into the parent's coordinates, which setPos() expects.
    // With an unscaled parent at (100, 50) and a click at (130, 90), the item lands at (30, 40).
    // An area has no parent, so it gets (130, 90) unchanged.
    item->setPos(item->mapToParent(item->mapFromScene(QPointF(m_rightClick))));
    item->setDesigner(m_designerOn);
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    // Raised before use, so a highest id of 7 gives the new item 8.
    ++m_maxId;
    track(item, m_maxId);
    connect(item, &GraphicsItem::selected, this, &GraphicsSelector::recivedclick);
    connect(item, &GraphicsItem::deleted, this, &GraphicsSelector::delete_action);
    // addAreaButton() has just appended this area's button, so clicking the last one fits the view
    // to the new area through the usual focus action.
    if (area && !m_areaButtons.isEmpty() && m_areaButtons.last())
        m_areaButtons.last()->click();
}

// Edits the item in place; it keeps its id, its position and its entry in m_ids.
void GraphicsSelector::changeGraphicsItem()
{
    GraphicsItem *item = actionOwner();
    GraphicsItemForm form;
    form.setModal(true);
    form.setGraphicsItem(item);
    if (form.exec() == QDialog::Accepted) {
        form.fill();
        m_scene->update();
    }
}

void GraphicsSelector::colorPicker()
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(tr("Podesavanje boja"));
    auto *grid = new QGridLayout(window);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(15);
    // The row order is a contract with saveColorPicker(), which reads the buttons by index:
    // background 0, zone 1, table 2, hover 3, text 4. A new colour has to be added in both places.
    const QList<QPair<QString, QColor>> rows = {
        {tr("Boja pozadine: "), m_backgroundColor}, {tr("Boja zone: "), m_zoneColor},
        {tr("Boja stola: "), m_tableColor},         {tr("Boja na hover: "), m_hoverColor},
        {tr("Boja teksta: "), m_textColor},
    };
    m_colorButtons.clear();
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows.at(i).first, window), i, 0);
        auto *button = new QPushButton(window);
        QPalette palette = button->palette();
        // The palette is more than decoration: it holds the row's chosen colour until
        // saveColorPicker() reads it back.
        palette.setColor(QPalette::Button, rows.at(i).second);
        button->setPalette(palette);
        grid->addWidget(button, i, 1);
        connect(button, &QPushButton::clicked, this, &GraphicsSelector::setColorPicker);
        m_colorButtons.append(button);
    }
    auto *exitButton = new QPushButton(tr("Izadji"), window);
    auto *saveButton = new QPushButton(tr("Snimi"), window);
    grid->addWidget(exitButton, rows.size(), 0);
    grid->addWidget(saveButton, rows.size(), 1);
    connect(exitButton, &QPushButton::clicked, this, &GraphicsSelector::exitColorPicker);
    connect(saveButton, &QPushButton::clicked, this, &GraphicsSelector::saveColorPicker);
    // Appended after the colour rows, so that the indexes 0 to 4 keep pointing at colours.
    m_colorButtons.append(exitButton);
    m_colorButtons.append(saveButton);
    m_colorWindow = window;
    window->show();
}

// Lets the user pick a colour for the row whose button was clicked. Only that button's palette
// changes; the plan keeps its colours until saveColorPicker() runs. The colour window is hidden
// meanwhile and brought back to the front afterwards.
void GraphicsSelector::setColorPicker()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (m_colorWindow)
        m_colorWindow->hide();
    const QColor color = QColorDialog::getColor(Qt::white, this, tr("izaberi boju"), QColorDialog::ShowAlphaChannel);
    // A cancelled colour dialog returns an invalid colour, and the button then keeps the one it
    // had.
    if (color.isValid() && button) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, color);
        button->setPalette(palette);
    }
    if (m_colorWindow) {
        m_colorWindow->show();
        m_colorWindow->raise();
        m_colorWindow->activateWindow();
    }
}

void GraphicsSelector::saveColorPicker()
{
    if (m_colorButtons.size() < 5)
        return;
    // The entries turn null when the colour window is destroyed. Checking all five before reading
    // any means the colours are taken over together or not at all.
    for (int i = 0; i < 5; ++i) {
        if (!m_colorButtons.at(i))
            return;
    }
    m_backgroundColor = m_colorButtons.at(0)->palette().color(QPalette::Button);
    m_zoneColor = m_colorButtons.at(1)->palette().color(QPalette::Button);
    m_tableColor = m_colorButtons.at(2)->palette().color(QPalette::Button);
    m_hoverColor = m_colorButtons.at(3)->palette().color(QPalette::Button);
    m_textColor = m_colorButtons.at(4)->palette().color(QPalette::Button);
    // m_ids includes the areas, so they receive the table colour here as well. The loop below must
    // come second to give them the zone colour back.
    for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it) {
        it.key()->setColor(m_tableColor);
        it.key()->setColorText(m_textColor);
        it.key()->setColorHovered(m_hoverColor);
    }
    for (GraphicsItem *area : areas())
        area->setColor(m_zoneColor);
    ui->graphicsView->setBackgroundBrush(m_backgroundColor);
    m_scene->update();
}

void GraphicsSelector::exitColorPicker()
{
    // Hides the window without reading the buttons, so colours picked but not saved have no effect
    // on the plan.
    if (m_colorWindow)
        m_colorWindow->hide();
}

namespace {

QJsonObject colorObject(int id, const QColor &color)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    // HexArgb keeps the transparency by writing alpha first: opaque white becomes #ffffffff.
    // QColor reads the same form back on loading.
    object.insert(QStringLiteral("color"), color.name(QColor::HexArgb));
    return object;
}

// A missing scale would make the item invisible; old plans rely on 1.
double scaleOf(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("scale"));
    // Applies to text as well: a scale stored as "2" gives 1, while a number is used as it stands,
    // 0 included.
    return value.isDouble() ? value.toDouble() : 1.0;
}

} // namespace

void GraphicsSelector::loadConfigFile(QString fileName)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    clearPlan();
    const QByteArray text = file.readAll();
    file.close();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (!text.isEmpty() && parseError.error != QJsonParseError::NoError)
        qWarning() << objectName() << "floor plan" << fileName << "is not JSON:" << parseError.errorString();
    // If parsing failed the document is null and this object is empty, so the loops below do
    // nothing and the current colours stay.
    const QJsonObject root = document.object();

    // Read before the areas because items copy the colour members as they are created. The numbers
    // must match those that saveConfigFile() passes to colorObject(); a colour without an entry
    // keeps its present value.
    const QJsonArray palette = root.value(QStringLiteral("palette")).toArray();
    for (const QJsonValue &entry : palette) {
        const QJsonObject colour = entry.toObject();
        const QColor value(colour.value(QStringLiteral("color")).toString());
        switch (colour.value(QStringLiteral("id")).toInt()) {
        case 1: m_tableColor = value; break;
        case 2: m_hoverColor = value; break;
        case 3: m_textColor = value; break;
        case 4: m_zoneColor = value; break;
        case 5: m_backgroundColor = value; break;
        default: break;
        }
    }
    ui->graphicsView->setBackgroundBrush(m_backgroundColor);

    const QJsonArray areaArray = root.value(QStringLiteral("area")).toArray();
    for (const QJsonValue &areaValue : areaArray) {
        const QJsonObject a = areaValue.toObject();
        auto *area = new GraphicsItem();
        connect(area, &GraphicsItem::selected, this, &GraphicsSelector::recivedclick);
        connect(area, &GraphicsItem::deleted, this, &GraphicsSelector::delete_action);
        connect(area, &GraphicsItem::contextMenuRequest, this, &GraphicsSelector::contextMenu);
        track(area, a.value(QStringLiteral("id")).toInt());
        area->installEventFilter(this);
        const int w = a.value(QStringLiteral("w")).toInt();
        const int h = a.value(QStringLiteral("h")).toInt();
        area->setWidth(w);
        area->setHeight(h);
        area->setItemShape(a.value(QStringLiteral("shape")).toString());
        // Scaling works around this point, so the area grows from its middle. The halves are whole
        // numbers: a width of 75 gives 37.
        area->setTransformOriginPoint(w / 2, h / 2);
        area->setScale(scaleOf(a));
        area->setColor(m_zoneColor);
        area->setColorHovered(m_hoverColor);
        area->setColorText(m_textColor);
        const QString name = a.value(QStringLiteral("name")).toString();
        area->setObjectName(name);
        area->setItemType(QStringLiteral("parent"));
        const QString areaImage = a.value(QStringLiteral("image")).toString();
        // Paths of one or two characters are treated as no picture, the same limit the form
        // applies.
        if (areaImage.size() > 2)
            area->setImage(areaImage);
        m_areas.append(area);
        m_scene->addItem(area);
        area->setPos(a.value(QStringLiteral("x")).toInt(), a.value(QStringLiteral("y")).toInt());
        addAreaButton(name);

        const QJsonArray objects = a.value(QStringLiteral("object")).toArray();
        for (const QJsonValue &objectValue : objects) {
            const QJsonObject o = objectValue.toObject();
            const int id = o.value(QStringLiteral("id")).toInt();
            const int ow = o.value(QStringLiteral("w")).toInt();
            const int oh = o.value(QStringLiteral("h")).toInt();
            // Keeps m_maxId at the highest object id seen, so addGraphicsItem() continues above
            // it. Starting from 0, the ids 3, 9 and 5 leave 9, and the next new item gets 10.
            if (id > m_maxId)
                m_maxId = id;
            auto *item = new GraphicsItem();
            connect(item, &GraphicsItem::contextMenuRequest, this, &GraphicsSelector::contextMenu);
            item->setWidth(ow);
            item->setHeight(oh);
            item->setItemShape(o.value(QStringLiteral("shape")).toString());
            item->setPos(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt());
            const QString image = o.value(QStringLiteral("image")).toString();
            if (image.size() > 2)
                item->setImage(image);
            // Changing the parent leaves the position numbers set above as they are, so x and y
            // from the file count from the area's origin, not from the scene's. It also brings the
            // item into the scene, as the area is already there.
            item->setParentItem(area);
            item->installEventFilter(this);
            item->setTransformOriginPoint(ow / 2, oh / 2);
            item->setRotation(o.value(QStringLiteral("rotation")).toInt());
            item->setScale(scaleOf(o));
            const QString objectName = o.value(QStringLiteral("name")).toString();
            item->setObjectName(objectName);
            item->setText(objectName);
            item->setColor(m_tableColor);
            item->setColorHovered(m_hoverColor);
            item->setColorText(m_textColor);
            track(item, id);
            connect(item, &GraphicsItem::selected, this, &GraphicsSelector::recivedclick);
            connect(item, &GraphicsItem::deleted, this, &GraphicsSelector::delete_action);
        }
    }
    // The configured mode holds: a plan read for a till stays locked.
    setDesignerOn(m_designerOn);
}

// Writes the areas with their child items, then the palette, in the layout loadConfigFile() reads.
// Keys and colour numbers have to change in both methods together.
void GraphicsSelector::saveConfigFile(QString fileName)
{
    if (fileName.isEmpty()) {
        qCritical() << objectName() << "fileName prazan, nije sacuvano";
        return;
    }
    // Written aside and swapped in, so a failed write keeps the old plan.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QMessageBox::information(this, tr("Unable to open file"), file.errorString());
        return;
    }
    const QDir current = QDir::current();
    QJsonArray areaArray;
    const QList<GraphicsItem *> areaList = areas();
    for (int i = 0; i < areaList.size(); ++i) {
        GraphicsItem *area = areaList.at(i);
        QJsonArray objects;
        // Goes through the whole map once per area and picks the items by parent. Areas are in the
        // map too, but have no parent item and are passed over.
        for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it) {
            GraphicsItem *item = it.key();
            if (item->parentItem() != area)
                continue;
            QJsonObject o;
            o.insert(QStringLiteral("id"), it.value());
            o.insert(QStringLiteral("shape"), item->itemShape());
            o.insert(QStringLiteral("rotation"), item->rotation());
            o.insert(QStringLiteral("name"), item->text());
            // Stored relative to the working directory, so a plan can move along with its
            // pictures: from /opt/plan, the file /opt/plan/data/a.png becomes data/a.png.
            o.insert(QStringLiteral("image"), item->image().isEmpty() ? QString() : current.relativeFilePath(item->image()));
            o.insert(QStringLiteral("x"), int(item->pos().x()));
            o.insert(QStringLiteral("y"), int(item->pos().y()));
            o.insert(QStringLiteral("w"), item->width());
            o.insert(QStringLiteral("h"), item->height());
            o.insert(QStringLiteral("scale"), item->scale());
            objects.append(o);
        }
        QJsonObject a;
        a.insert(QStringLiteral("object"), objects);
        a.insert(QStringLiteral("image"), area->image());
        a.insert(QStringLiteral("id"), i);
        a.insert(QStringLiteral("shape"), area->itemShape());
        a.insert(QStringLiteral("name"), area->objectName());
        // An area has no parent item, so its scene position equals the value that loading passes
        // to setPos(). Fractions are cut off: 12.9 is stored as 12.
        a.insert(QStringLiteral("x"), int(area->scenePos().x()));
        a.insert(QStringLiteral("y"), int(area->scenePos().y()));
        a.insert(QStringLiteral("w"), area->width());
        a.insert(QStringLiteral("h"), area->height());
        a.insert(QStringLiteral("scale"), area->scale());
        areaArray.append(a);
    }
    QJsonArray palette;
    // The order of these entries is free, since loading goes by the id and not by the position.
    palette.append(colorObject(2, m_hoverColor));
    palette.append(colorObject(1, m_tableColor));
    palette.append(colorObject(3, m_textColor));
    palette.append(colorObject(4, m_zoneColor));
    palette.append(colorObject(5, m_backgroundColor));
    QJsonObject root;
    root.insert(QStringLiteral("area"), areaArray);
    root.insert(QStringLiteral("palette"), palette);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit() also fails if an earlier write did, so this one check covers write() as well; the
    // target file is replaced only on success.
    if (!file.commit())
        QMessageBox::information(this, tr("Unable to open file"), file.errorString());
}
