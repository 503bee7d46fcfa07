#pragma once

#include "Payment.h"
#include "ResponsiveWidget.h"

#include <QPointer>
#include <QWidget>

#include "Document.h"
class DocumentPaymentModel;
class NumpadLineEdit;
class PaymentTerminal;
class PaymentType;
class QComboBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QToolButton;
class Subject;

// A compact panel for the payments of one document: the kind, a terminal
// and a reference where the kind asks for them, a guarantor, and the amount
// received, proposed as the document's unpaid remainder.
class SelectPaymentTypeForm : public QWidget, public ResponsiveWidget
{
    Q_OBJECT
    Q_PROPERTY(bool minimal READ minimal WRITE setMinimal NOTIFY minimalChanged)

public:
    explicit SelectPaymentTypeForm(QWidget *parent = nullptr);
    ~SelectPaymentTypeForm() override;

    void responsive() override;
    bool minimal() const { return m_minimal; }
    // The payment being prepared, as the last preparePayment left it.
    const Payment &payment() const { return m_payment; }
    PaymentTerminal *currentTerminal() const { return m_terminal; }
    Subject *guarantor() const { return m_guarantor; }

signals:
    void paymentReady();
    void paymentsChanged();
    void minimalChanged(bool minimal);

public slots:
    void setDocument(Document *doc);
    void repaintData();
    void clear();
    void nextPayment();
    void preparePayment();
    void reset();
    void nextTerminal();
    void selectFirstCash();
    void selectFirstVirman();
    void selectFirstDebit();
    void bankReset();
    void paymentReset();
    void selectGuarantor();
    void setGuarantor(Subject *s);
    void editPaymentAmount();
    bool addPayment();
    void setMinimal(bool minimal);

private slots:
    void on_addPayment_clicked();
    void on_placanjeComboBox_currentIndexChanged(int index);
    void on_bankaComboBox_currentIndexChanged(int index);
    void on_reference_textChanged(const QString &text);
    void on_reference_returnPressed();
    void on_placanjeComboBox_activated(const QString &text);

private:
    void buildForm();
    // The terminal shown at a row of the terminal box; null outside it.
    PaymentTerminal *terminalAt(int index) const;
    // The amount of a new payment that pays the document; what was
    // received beyond the unpaid remainder goes back as change.
    double bookedPrice(double received) const;

    Payment m_payment;
    PaymentType *m_kind = nullptr;
    PaymentTerminal *m_terminal = nullptr;
    Subject *m_guarantor = nullptr;
    QPointer<Document> m_document;
    DocumentPaymentModel *m_payments = nullptr;
    bool m_minimal = false;

    QSortFilterProxyModel *m_terminals = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLabel *m_bankLabel = nullptr;
    QLabel *m_referenceLabel = nullptr;
    QComboBox *m_kindBox = nullptr;
    QComboBox *m_bank = nullptr;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_guarantorEdit = nullptr;
    NumpadLineEdit *m_received = nullptr;
    QToolButton *m_add = nullptr;
};
