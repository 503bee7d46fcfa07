#pragma once

#include "Interfaces.h"

#include <QMenu>
#include <QPointer>

class QAction;

// The "sales review" menu: sales of the shift, document search, store and
// item stock, item card and goods issue, for the store retailId. The main
// window shows it among its menus and takes its tool bar, which holds the
// sales review alone.
class RetailMenu : public QMenu, public ToolBarInterface
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface)
    Q_PROPERTY(int retailId READ retailId WRITE setRetailId NOTIFY retailIdChanged)

public:
    Q_INVOKABLE explicit RetailMenu(QWidget *parent);
    Q_INVOKABLE RetailMenu();
    ~RetailMenu() override;

    int retailId() const { return m_retailId; }
    // The sales review this menu opened, while it is open.
    QWidget *salesView() const { return m_salesView; }
    QToolBar *createToolBar() override;

signals:
    void retailIdChanged(int retailId);

public slots:
    void setRetailId(int retailId);
    void showSalesView();
    void showStoreStock();
    void showSalesDocument();
    void showItemHistory();
    void showDocumentSearch();
    void showItemStock();

private:
    void construct();
    QAction *addEntry(const char *icon, const QString &text, void (RetailMenu::*slot)());

    int m_retailId = 0;
    QPointer<QWidget> m_salesView;
    QAction *m_salesAction = nullptr;
};
