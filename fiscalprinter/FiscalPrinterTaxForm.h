#pragma once

#include <QPointer>
#include <QWidget>

class Fiscalizer;
class MessageLine;
class QTableView;
class QToolButton;

// Maps the database's tax rates onto a fiscal device's tax groups: loads
// the device's groups, stores a group in a tax row whose percent matches,
// and asks for the database's rates to be sent to the device.
class FiscalPrinterTaxForm : public QWidget
{
    Q_OBJECT

public:
    explicit FiscalPrinterTaxForm(QWidget *parent = nullptr);

    QTableView *fpTaxView() const { return m_fpTax; }
    QTableView *dbTaxView() const { return m_dbTax; }
    // The form's message line: why the last button did nothing.
    MessageLine *messageLabel() const { return m_message; }

signals:
    void getTaxRates();
    void setTaxRates();

public slots:
    void setFiscalizer(Fiscalizer *fp);
    void dbTaxSave();

private slots:
    void on_getTaxRates_clicked();
    void on_setTaxRate_clicked();

private:
    void followPrinterTaxes(QObject *printer);
    void refuse(const QString &text);

    QPointer<Fiscalizer> m_fiscalizer;
    QTableView *m_fpTax = nullptr;
    QTableView *m_dbTax = nullptr;
    MessageLine *m_message = nullptr;
};
