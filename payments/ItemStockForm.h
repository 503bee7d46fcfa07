#pragma once

#include "ResponsiveWidget.h"

#include <QDialog>

class ActiveIcon;
class ItemStockModel;
class MessageLine;
class PosStockInterface;
class QLabel;
class QSortFilterProxyModel;
class QToolButton;
class TableView;

// How much of one item the stores hold, as the central server reports it:
// the rows of the core's remote-stock model. The cashier picks the item;
// while the core fetches, the dialog shows a busy icon and locks its
// buttons.
class ItemStockForm : public QDialog, public ResponsiveWidget
{
    Q_OBJECT

public:
    explicit ItemStockForm(QWidget *parent = nullptr);
    ~ItemStockForm() override;

    void responsive() override;

public slots:
    void paintSelectedItems();
    void setPos(PosStockInterface *core);
    void refresh();
    void stockLoading();
    void stockSuccess();
    void stockError();
    void stockReset();
    void on_select_clicked();
    void on_refresh_clicked();

private:
    void setBusy(bool busy);

    ActiveIcon *m_icon = nullptr;
    PosStockInterface *m_core = nullptr;
    ItemStockModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_name = nullptr;
    QToolButton *m_cancel = nullptr;
    QToolButton *m_select = nullptr;
    QToolButton *m_refresh = nullptr;
    TableView *m_table = nullptr;
    MessageLine *m_message = nullptr;
};
