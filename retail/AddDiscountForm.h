#pragma once

#include <QDialog>
#include <QItemSelection>

class Discount;
class DiscountModel;
class LineEdit;
class NumpadLineEdit;
class QButtonGroup;
class QGroupBox;
class MessageLine;
class QListView;
class QRadioButton;
class QSortFilterProxyModel;
class QToolButton;

// Picks one discount for the chosen sales lines, lets the cashier adjust
// it where the discount allows, and says how it combines with the lines'
// discounts. It only builds the result; the caller applies it.
class AddDiscountForm : public QDialog
{
    Q_OBJECT

public:
    explicit AddDiscountForm(QWidget *parent = nullptr);
    ~AddDiscountForm() override;

    // After an accepted run: the discount to apply, or null to remove the
    // lines' discounts. Valid while the dialog lives.
    Discount *selectedDiscount = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_discount_currentIndexChanged(int index);
    void on_add_clicked();
    void on_back_clicked();
    void on_remove_clicked();
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

public slots:
    void nextApplyType();
    void nextDiscount();
    void prevDiscount();

private:
    void buildForm();
    int sourceRow(int filteredRow) const;
    void moveTo(int row);
    void focusDiscountField();
    // Add did not accept: the reason is logged and shown in the dialog.
    void refuse(const QString &reason, bool withName = true);

    Discount *m_result;
    DiscountModel *m_model;
    QSortFilterProxyModel *m_filtered;
    QButtonGroup *m_applyGroup;

    QListView *m_list = nullptr;
    NumpadLineEdit *m_percent = nullptr;
    NumpadLineEdit *m_amount = nullptr;
    LineEdit *m_reference = nullptr;
    QGroupBox *m_apply = nullptr;
    QRadioButton *m_applyReplace = nullptr;
    QRadioButton *m_applyBase = nullptr;
    QRadioButton *m_applyDiscount = nullptr;
    MessageLine *m_message = nullptr;
};
