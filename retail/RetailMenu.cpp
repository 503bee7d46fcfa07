/*
 * Builds a menu whose entries open the sales, stock, item card and document windows, giving the
 * current retail id to those that take one. Both constructors go through construct(), which makes
 * the actions, ties them to the show slots and lays them out. The slots read m_retailId when they
 * run, so a later change of the id does not reach a window already open. The sales review alone is
 * remembered, so that a second request raises it instead of opening another.
 */
#include "RetailMenu.h"

#include "ItemStockForm.h"
#include "ReviewWindow.h"
#include "StoreStockForm.h"

#include <QAction>
#include <QToolBar>

RetailMenu::RetailMenu(QWidget *parent)
    : QMenu(parent)
{
    construct();
}

RetailMenu::RetailMenu()
    : QMenu(nullptr)
{
    construct();
}

// The windows opened here are top-level and delete themselves on close;
// the guarded pointer only forgets the sales review.
RetailMenu::~RetailMenu() = default;

void RetailMenu::construct()
{
    setIcon(QIcon(QStringLiteral(":/RES/moneybag.png")));
    setObjectName(QStringLiteral("menuProdaja"));
    m_salesAction = addEntry(":/RES/24h.png", QStringLiteral("Pregled prodaje"), &RetailMenu::showSalesView);
    QAction *search = addEntry(":/RES/file_search.png", QStringLiteral("Pretraga dokumenata"),
                               &RetailMenu::showDocumentSearch);
    QAction *storeStock = addEntry(":/RES/Stock.png", QStringLiteral("Stanje magacina"), &RetailMenu::showStoreStock);
    QAction *itemStock = addEntry(":/RES/Stock.png", QStringLiteral("Stanje artikla"), &RetailMenu::showItemStock);
    QAction *itemCard = addEntry(":/RES/Product.png", QStringLiteral("Kartica artikla"), &RetailMenu::showItemHistory);
    QAction *goodsIssue = addEntry(":/RES/Scenario.png", QStringLiteral("Izlaz robe"), &RetailMenu::showSalesDocument);
    // Hidden but still added, so the entry keeps its place in the menu and showSalesDocument()
    // stays callable as a slot.
    goodsIssue->setVisible(false);
    addAction(goodsIssue);
    addSeparator();
    addAction(m_salesAction);
    addAction(search);
    addSeparator();
    addAction(storeStock);
    addAction(itemStock);
    addAction(itemCard);
}

// The action belongs to the menu but is not placed in it; the addAction() calls in construct()
// decide the order seen.
QAction *RetailMenu::addEntry(const char *icon, const QString &text, void (RetailMenu::*slot)())
{
    auto *action = new QAction(QIcon(QLatin1String(icon)), text, this);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QToolBar *RetailMenu::createToolBar()
{
    // Made without a parent, so the caller has to take it over. Its action is the menu's own, so a
    // click runs the same showSalesView().
    auto *bar = new QToolBar;
    bar->setWindowTitle(objectName());
    bar->setToolTip(objectName());
    bar->addAction(m_salesAction);
    return bar;
}

void RetailMenu::setRetailId(int retailId)
{
    // An unchanged id emits nothing, which keeps two properties bound to each other from
    // signalling in a loop.
    if (m_retailId == retailId)
        return;
    m_retailId = retailId;
    emit retailIdChanged(retailId);
}

void RetailMenu::showSalesView()
{
    // The guarded pointer turns null once the closed window is deleted, and is null too after a
    // failed open, so either way the next call tries afresh.
    if (m_salesView) {
        m_salesView->activateWindow();
        m_salesView->raise();
        return;
    }
    m_salesView = ReviewWindow::open("SalesForShiftForm", m_retailId);
}

void RetailMenu::showStoreStock()
{
    ReviewWindow::show(new StoreStockForm(m_retailId), "StoreStockForm");
}

void RetailMenu::showSalesDocument()
{
    ReviewWindow::open("DocumentForm");
}

void RetailMenu::showItemHistory()
{
    ReviewWindow::open("ItemHistoryForm", m_retailId);
}

void RetailMenu::showDocumentSearch()
{
    ReviewWindow::open("DocumentSearchForm");
}

void RetailMenu::showItemStock()
{
    ReviewWindow::show(new ItemStockForm, "ItemStockForm");
}
