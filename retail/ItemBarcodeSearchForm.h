#pragma once

#include <QDialog>

class QTableView;
class SortFilterProxyModel;

// Lists the items' extra barcodes with item name and price, filtered by the
// typed barcode text.
class ItemBarcodeSearchForm : public QDialog
{
    Q_OBJECT

public:
    explicit ItemBarcodeSearchForm(QWidget *parent = nullptr);

private slots:
    void on_lineEdit_textChanged(const QString &text);

private:
    SortFilterProxyModel *m_proxy;
    QTableView *m_table;
};
