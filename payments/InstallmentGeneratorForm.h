#pragma once

#include "ResponsiveWidget.h"

#include <QPointer>
#include <QWidget>

class ActionLineEdit;
#include "Document.h"
class NumpadLineEdit;
class QAction;
class QDateEdit;
class QLineEdit;
class QTableView;
class QToolButton;

// The repayment plan of the current document: the sum due on deferred
// terms, and a plan of monthly installments generated from the first due
// date, the count and the installment amount. The new plan replaces the old
// one when the host saves the document after installmentsChanged, so a
// failed save keeps the stored plan.
class InstallmentGeneratorForm : public QWidget, public ResponsiveWidget
{
    Q_OBJECT

public:
    explicit InstallmentGeneratorForm(QWidget *parent = nullptr);
    ~InstallmentGeneratorForm() override;

    void responsive() override;
    Document *currentDocument() const { return m_document; }

signals:
    void installmentsChanged();

public slots:
    void setCurrentDocument(Document *document);
    void prepareForm();
    void selectDate();
    void clearInstallments();
    void on_generate_clicked();
    void on_count_textChanged(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void buildForm();
    // Refuses a change of a closed document, naming the refused slot.
    bool refuseClosed(const char *slot) const;
    // Takes the plan off the model; the stored rows go with the next save.
    void dropPlan();
    void showSum();

    QPointer<Document> m_document;
    QTableView *m_table = nullptr;
    ActionLineEdit *m_sum = nullptr;
    QLineEdit *m_need = nullptr;
    QDateEdit *m_firstDate = nullptr;
    NumpadLineEdit *m_count = nullptr;
    NumpadLineEdit *m_amount = nullptr;
    QToolButton *m_generate = nullptr;
    QAction *m_selectDate = nullptr;
    QAction *m_clear = nullptr;
};
