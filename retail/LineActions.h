#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class Document;
class DocumentItemModel;
class QModelIndex;
class Record;
class Retail;
class RetailForm;

// The work on the lines of the sales screen's document once they are there:
// quantity, price, total, discount, seller, tax exemption, stock variant,
// the item's barcodes, deletion and selection. The nine line actions of the
// items table, a click on a column and the touch menu lead here. The screen
// keeps the slots and owns this helper; a change ends in the screen's save.
class LineActions
{
public:
    explicit LineActions(Retail &screen);

    // The nine actions of the items table, each triggering its screen slot.
    void create();

    // The distinct rows of the selected cells, ascending.
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);

    void selectSizeColorStock();
    void editBarcode();
    void addItemBarcode(const QString &barcode, int itemId);
    void editQuantity();
    void editItemQuantity(int row);
    void editItemPrice(int row);
    void editItemTotal(int row);
    void editItemDiscountPercent(int row);
    void selectDiscount();
    void editItemSeller();
    void editItemTaxExempt();
    void deleteItem();
    void selectAllItems();
    // A click on a cell: edit by its column, then back to the search line.
    void clicked(const QModelIndex &index);
    void showMenu(QPoint position);

    // The tax exemption the cashier picks; false when the list was
    // cancelled, true with null when it was accepted without a row.
    static bool chooseTaxExempt(Record **exempt, int *row = nullptr);

private:
    // A price or a total of one line typed on the keypad.
    struct AmountEdit {
        const char *operation;
        bool editable;
        const char *title;
        double shown;
        void (DocumentItemModel::*set)(double, int);
        const char *logText;
        const char *error;
    };
    void editItemAmount(int row, const AmountEdit &edit);
    RetailForm *form() const;
    Document *document() const;
    // The keypad's text; empty when it was cancelled.
    QString keypad(const QString &title, const QString &value);

    Retail &m_screen;
};
