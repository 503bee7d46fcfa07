#pragma once

#include <QDialog>

class SortFilterProxyModel;
class TableView;

// Lists the stock rows of every item with store, location, variant fields,
// price and quantity, filtered by the typed item name.
class ItemStockSearchForm : public QDialog
{
    Q_OBJECT

public:
    explicit ItemStockSearchForm(QWidget *parent = nullptr);

private slots:
    void on_lineEdit_textChanged(const QString &text);

private:
    SortFilterProxyModel *m_proxy;
    TableView *m_table;
};
