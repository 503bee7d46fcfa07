#pragma once

class FilterLineEdit;
class QDialog;
class QDialogButtonBox;
class QTableView;

// The shape the two look-up dialogs share: a filter row, the table and an
// Ok/Cancel box, laid out top to bottom; the table is the caller's.
struct LookupDialogShape
{
    FilterLineEdit *lineEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void build(QDialog *dialog, QTableView *table);
};
