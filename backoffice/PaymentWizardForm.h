#pragma once

#include <QWidget>

class QLineEdit;
class QListView;
class QStackedWidget;

// Walks a cashier through a payment in three pages: the payment type, the
// bank or terminal with the card reference, the amounts. It only presents
// the pages; the arrow keys move through the terminals while the cursor
// stays in the reference.
class PaymentWizardForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PaymentWizardForm(QWidget *parent = nullptr);
    ~PaymentWizardForm() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_back_clicked();
    void on_next_clicked();

private:
    QStackedWidget *m_stack = nullptr;
    QListView *m_terminal = nullptr;
    QLineEdit *m_reference = nullptr;
};
