/*
 * Declares a window that leaves the printing to the bound printer: user input enters through the
 * private on_ slots, leaves as signals, and reaches the printer over connections made in
 * connectPrinter. setPrinter finds the printer by object path, while connectPrinter takes it
 * directly; both end in the same binding.
 */
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class FiscalPrinter;
class FiscalPrinterKlenForm;
class FiscalPrinterStateModel;
class FiscalPrinterTaxForm;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;

// The operator's control window of one fiscal printer: its last error and
// status values, and the manual commands beside the receipt flow. Every
// command is a signal wired to the bound printer's slot of the same name.
class FiscalPrinterForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)

public:
    // Invokable, so the form can also be created through its meta-object.
    Q_INVOKABLE explicit FiscalPrinterForm(QWidget *parent = nullptr);

    QString printer() const { return m_printerPath; }
    FiscalPrinter *boundPrinter() const;

signals:
    // Emitted by setPrinter after a successful change, not by connectPrinter.
    void printerChanged(QString path);
    void test();
    void deposit(double amount);
    void cancelAll();
    void detailReportByDate(QDateTime from, QDateTime to);
    void detailReportByNumber(uint from, uint to);
    void sumReportByDate(QDateTime from, QDateTime to);
    void sumReportByNumber(uint from, uint to);
    void openDrawer();
    void lastReceiptCopy();
    void xReportUser();
    void zReportUser();
    void deleteAllItems();
    void setDateTime();
    void verifyAllItems();
    void setLogo();
    void closeReceipt();
    void cancelReceipt();
    // type is the row chosen in the payment list, 0 to 4.
    void registerPayment(double received, int type);
    void setHeader(QString text);
    void getHeader();
    void setFooter(QString text);
    void getFooter();

public slots:
    void setPrinter(QString path);
    // Binds without touching the path, so printer() keeps what setPrinter last stored.
    void connectPrinter(FiscalPrinter *printer);

private slots:
    // Found by name at run time: the middle part of each slot must equal a widget's object name,
    // case included.
    void on_Depozit_clicked();
    void on_Otkazi_clicked();
    void on_detailReport_clicked();
    void on_sumReport_clicked();
    void on_drawer_clicked();
    void on_duplicate_clicked();
    void on_xReport_clicked();
    void on_zReport_clicked();
    void on_deleteAllItems_clicked();
    void on_test_clicked();
    void on_setDateTime_clicked();
    void on_verifyAllItems_clicked();
    void on_selectImage_clicked();
    void on_writeHeader_clicked();
    void on_readHeader_clicked();
    void on_readFooter_clicked();
    void on_writeFooter_clicked();
    void on_closeReceipt_clicked();
    void on_cancelReceipt_clicked();
    void on_completePayment_clicked();

private:
    QWidget *buildGeneralPage();
    QWidget *buildPrintPage();

    // Path of the last successful setPrinter; empty until then.
    QString m_printerPath;
    // Doesn't own the printer and turns null when it is destroyed.
    QPointer<FiscalPrinter> m_printer;
    // Owned by this form and replaced at each new binding.
    FiscalPrinterStateModel *m_stateModel = nullptr;

    QLabel *m_lastError = nullptr;
    QTableView *m_state = nullptr;
    QTabWidget *m_tabs = nullptr;
    QDoubleSpinBox *m_depozit = nullptr;
    QRadioButton *m_period = nullptr;
    QRadioButton *m_closure = nullptr;
    // Range for reports by date; the two spin boxes below hold the range by closure number.
    QDateTimeEdit *m_datumOd = nullptr;
    QDateTimeEdit *m_datumDo = nullptr;
    QSpinBox *m_danOd = nullptr;
    QSpinBox *m_danDo = nullptr;
    QPlainTextEdit *m_header = nullptr;
    QPlainTextEdit *m_footer = nullptr;
    FiscalPrinterTaxForm *m_taxForm = nullptr;
    FiscalPrinterKlenForm *m_klenForm = nullptr;
};
