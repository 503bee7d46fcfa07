#pragma once

#include <QString>
#include <QWidget>

class ActiveIcon;
class MessageLine;
class NumpadLineEdit;
class QLabel;
class QLineEdit;
class QSqlQueryModel;
class QTableView;
class QToolButton;

// A small window in which the cashier gives an item one more barcode with
// the quantity one scan of it stands for. It shows the item's barcodes and
// hands the new one to the point-of-sale core, which stores it locally or
// on the central server; what was not stored, and why, shows in the form.
class ItemBarcodeForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY barcodeChanged)
    Q_PROPERTY(int itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)

public:
    explicit ItemBarcodeForm(QWidget *parent = nullptr);
    ~ItemBarcodeForm() override;

    QString barcode() const { return m_barcode; }
    int itemId() const { return m_itemId; }

signals:
    void barcodeChanged(QString barcode);
    void itemIdChanged(int itemId);

public slots:
    void setBarcode(QString barcode);
    void setItemId(int itemId);
    void on_cancel_clicked();
    void on_search_clicked();
    void on_insert_clicked();
    void on_barcode_textChanged(const QString &text);

private:
    // Nothing stored: the reason is logged and shown in the form.
    void refuse(const QString &reason);

    QString m_barcode;
    int m_itemId = 0;
    QSqlQueryModel *m_barcodes = nullptr;
    ActiveIcon *m_icon = nullptr;
    QLabel *m_itemName = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_barcodeEdit = nullptr;
    NumpadLineEdit *m_quantity = nullptr;
    QToolButton *m_insert = nullptr;
    MessageLine *m_message = nullptr;
};
