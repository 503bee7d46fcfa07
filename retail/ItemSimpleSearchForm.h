#pragma once

#include <QStringList>
#include <QWidget>

class LineEdit;
class NumpadLineEdit;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSignalMapper;
class ReceiptItem;

// The inline item entry panel: one item at a time by barcode, by code, by
// the item columns the configuration lists, or by the code of an entry
// ticket, charged by the time since entry. The finished line is handed over
// through itemSelected: the receiver owns it from then on (with nobody
// connected, the panel frees it itself).
class ItemSimpleSearchForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString searchFields READ searchFields WRITE setSearchFields NOTIFY searchFieldsChanged)
    Q_PROPERTY(bool priceEditable READ priceEditable WRITE setPriceEditable NOTIFY priceEditableChanged)

public:
    Q_INVOKABLE explicit ItemSimpleSearchForm(QWidget *parent);
    Q_INVOKABLE ItemSimpleSearchForm();
    ~ItemSimpleSearchForm() override;

    QString searchFields() const { return m_searchFields; }
    bool priceEditable() const { return m_priceEditable; }
    // The line being built; replaced by a new one after each hand-over.
    const ReceiptItem *currentItem() const { return m_item; }

    // The check letter of a ticket code's body without its check letter:
    // 'A' plus the XOR of the low four bits of each character.
    static QChar ticketCheckLetter(const QString &text);

signals:
    void itemSelected(ReceiptItem *item);
    void searchFieldsChanged(QString searchFields);
    void reset();
    void priceEditableChanged(bool priceEditable);

public slots:
    void itemChanged();
    void setSearchFields(QString searchFields);
    void searchField(QString name);
    void searchByField(QString field, QString value, bool lastCall = true);
    void selectDiscount();
    void setPriceEditable(bool priceEditable);
    void barcodeInput(QString barcode);
    void resetFocus();

private slots:
    void on_itemAdd_clicked();
    void on_kolicinaLineEdit_textChanged(const QString &text);
    void on_popustLineEdit_textChanged(const QString &text);
    void on_cijenaLineEdit_textChanged(const QString &text);
    void on_barcode_returnPressed();
    void on_code_returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construct();
    void buildForm();
    // Entry tickets: "T", the item id, yyMMddhhmm of entry, a check letter.
    // False when the code is refused: nothing further happens then.
    bool searchTicket(const QString &value);
    QStringList chargingList(int itemId, const QString &name, const QString &fallback);
    // Text of a keypad field as a number: empty counts as 0, anything else
    // that is no number is refused.
    static bool boxNumber(const QString &text, double &value);
    void handOver();

    ReceiptItem *m_item = nullptr;
    QString m_searchFields;
    QSignalMapper *m_fieldMapper = nullptr;
    bool m_priceEditable = false;
    // The panel's own display writes the boxes; their edit handlers must not
    // take those texts for the cashier's input.
    bool m_showing = false;

    QFormLayout *m_formLayout = nullptr;
    LineEdit *m_barcode = nullptr;
    LineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_measure = nullptr;
    QLineEdit *m_stock = nullptr;
    NumpadLineEdit *m_price = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_total = nullptr;
    QRadioButton *m_keep = nullptr;
    QRadioButton *m_addDefault = nullptr;
    QPushButton *m_discountButton = nullptr;
    NumpadLineEdit *m_quantity = nullptr;
    QPushButton *m_itemAdd = nullptr;
};
