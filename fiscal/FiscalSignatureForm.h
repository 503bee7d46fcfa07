#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class VostranaFiscalizer;

// "Digitalni potpis": computes by hand the IIC of an invoice, from its
// values or from a typed signature line, with the installation's
// Montenegrin fiscalizer, to check an installation's codes against a
// receipt or the tax authority's verification page.
class FiscalSignatureForm : public QDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FiscalSignatureForm(QWidget *parent = nullptr);

    VostranaFiscalizer *fiscalizer() const { return m_fiscalizer; }

public slots:
    // Binds the form to the one registered Montenegrin fiscalizer, whatever
    // the argument; with none or several the form stays as it is.
    void setFiscalizer(VostranaFiscalizer *tf);

protected slots:
    QString fieldsToLine();

private slots:
    void on_calculate_clicked();

private:
    QLineEdit *addField(class QFormLayout *form, const char *label, const char *name);
    // Shows why the form computed nothing, or what the line it signed lacks.
    void tell(const QString &text);

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_issueDate = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_store = nullptr;
    QLineEdit *m_device = nullptr;
    QLineEdit *m_software = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_signature = nullptr;
    QLabel *m_message = nullptr;
    QPointer<VostranaFiscalizer> m_fiscalizer;
    // Why the form is not bound; shown when it is asked to compute.
    QString m_unbound;
};
