#pragma once

#include "Payment.h"
#include "ResponsiveWidget.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QWidget>

class ActionLineEdit;
class ActiveIcon;
class Document;
class DocumentPaymentModel;
class NumpadLineEdit;
class PaymentType;
class QComboBox;
class QDateEdit;
class QDateTime;
class QLabel;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
class QToolButton;
class Subject;

// The panel in which the cashier settles the current document: a payment
// kind, and where the kind asks for them a terminal, a reference, a
// guarantor and a due date, then the amount handed over. Payments become
// rows of the document's own payment model.
class PaymentsForm : public QWidget, public ResponsiveWidget
{
    Q_OBJECT
    Q_PROPERTY(int dueDays READ dueDays WRITE setDueDays NOTIFY dueDaysChanged)

public:
    explicit PaymentsForm(QWidget *parent = nullptr);
    ~PaymentsForm() override;

    int dueDays() const;
    void responsive() override {}
    bool eventFilter(QObject *watched, QEvent *event) override;

    Document *document() const { return m_document; }
    // The kind the next payment takes (the current row of the kind list).
    PaymentType *currentType() const { return m_currentType; }
    Subject *guarantor() const { return m_guarantor; }
    // The keyboard to where the cashier types next: the reference while the
    // chosen kind asks for one that is not there yet, else the amount, all
    // of it selected so that typing replaces the unpaid amount shown.
    void focusEntry();

signals:
    void paymentsChanged();
    void paymentReady();
    void dueDaysChanged(int dueDays);
    void tapAndHoldItemEvent(QPoint position);
    // A payment was refused: the reason, for the cashier's screen.
    void refused(const QString &reason);
    // Another program closed or deleted the document: nothing was deleted.
    void closedElsewhere();

public slots:
    void loadDocument();
    void setDocument(Document *receipt);
    void editPaymentAmount();
    bool addPayment();
    void repaintData();
    void clear();
    void reset();
    void payDefaultCash();
    void selectLastRow();
    void setFirstCash();
    void setFirstVirman();
    void setFirstDebit();
    void bankReset();
    void paymentReset();
    void nextPayment();
    void nextTerminal();
    bool preparePayment();
    void selectGuarantor();
    void clearGuarantor();
    void deleteAll();
    void setDueDays(int dueDays);
    void paymentsTableMenu(QPoint position);

private slots:
    void on_addPayment_clicked();
    void paymentWizzard();
    void selectAll();
    void deleteSelected();
    void on_placanjeComboBox_currentIndexChanged(int index);
    void on_bank_currentIndexChanged(int index);
    void on_reference_textChanged(const QString &text);
    void on_reference_returnPressed();
    void on_dueDays_valueChanged(int days);
    void on_dueDate_dateTimeChanged(const QDateTime &dateTime);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void buildForm();
    // What the last preparePayment() found missing, for the screen.
    QString m_notReady;
    bool refuseClosed(const char *operation);
    // Clearing asks the table first whether the document is still open,
    // to tell the cashier at once; its save decides.
    bool refuseClosedElsewhere();
    // The due date a payment made now carries.
    QDateTime dueDateOfNewPayment() const;
    // Logs the reason and hands it on to the screen (refused).
    void refuse(const QString &reason, bool withName = true);
    bool confirmLargeAmount(const QString &amountText) const;

    Document *m_document = nullptr;
    DocumentPaymentModel *m_paymentModel = nullptr;
    PaymentType *m_currentType = nullptr;
    Payment m_payment;
    Subject *m_guarantor = nullptr;
    QRegularExpression m_referencePattern;
    // What to type as the reference, in the cashier's words.
    QString m_referenceHint;
    ActiveIcon *m_guarantorIcon = nullptr;
    QSortFilterProxyModel *m_terminals = nullptr;

    QLabel *m_typeLabel = nullptr;
    QComboBox *m_kinds = nullptr;
    QLabel *m_bankLabel = nullptr;
    QComboBox *m_bank = nullptr;
    QLabel *m_referenceLabel = nullptr;
    ActionLineEdit *m_reference = nullptr;
    QLabel *m_guarantorLabel = nullptr;
    ActionLineEdit *m_guarantorField = nullptr;
    QLabel *m_dueLabel = nullptr;
    QDateEdit *m_dueDate = nullptr;
    QSpinBox *m_dueDays = nullptr;
    NumpadLineEdit *m_received = nullptr;
    QToolButton *m_add = nullptr;
    QTableView *m_payments = nullptr;
};
