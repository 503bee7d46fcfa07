#pragma once

#include <QDateTime>
#include <QPointer>
#include <QSqlQuery>
#include <QWidget>

class CashFlowModel;
class DateTimeRangeToolButton;
class DocumentSearchForm;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QSqlQueryModel;
class QSqlRelationalTableModel;
class QTabWidget;
class QTableView;
class QToolButton;
class TableView;
class TaxSumModel;

// "Pregled prodaje za period": what one store (or every store) sold in a
// fiscal day, a shift or a free period — documents, items, payments, taxes,
// cash — with a check that lines and payments add up, and the fiscal
// printer's X and Z reports checked against the application's total.
class SalesForShiftForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit SalesForShiftForm(int storeId, QWidget *parent = nullptr);
    ~SalesForShiftForm() override;

    double paymentTotal() const { return m_paymentTotal; }
    double itemTotal() const { return m_itemTotal; }
    int receiptCount() const { return m_receiptCount; }
    QObject *fiscalPrinter() const { return m_fiscalPrinter; }
    // The start and end of the period the pages show.
    void period(QDateTime *start, QDateTime *end) const;
    // "Promet na fiskalnom …" when the totals differ, else empty.
    static QString mismatchText(double deviceTotal, double applicationTotal);

public slots:
    void zReportCompleted(double sum, int id);
    void xReportCompleted(double sum);
    void on_filter_clicked();
    void on_fReport_clicked();
    void on_xReport_clicked();
    void on_zReport_clicked();
    void on_endShift_clicked();
    void on_tabWidget_currentChanged(int index);
    void on_dtStart_dateChanged(QDate date);
    void on_dtEnd_dateChanged(QDate date);
    void on_selectFiscal_currentIndexChanged(int index);
    void on_selectShift_currentIndexChanged(int index);
    void on_deposit_clicked();
    void on_cashInOut_clicked();
    void on_report_clicked();
    void on_tableTab_currentChanged(int index);

private:
    void buildWidgets();
    void showResult(const QString &text, bool matches);
    void preparePeriod(const QString &period);
    void setCount(QLabel *label, const QString &text, int count);
    void selectNewestFiscalDay();

    int m_storeId = 0;
    bool m_initializing = true;
    double m_paymentTotal = 0;
    double m_itemTotal = 0;
    int m_receiptCount = 0;
    QPointer<QObject> m_fiscalPrinter;

    QTabWidget *m_tabWidget = nullptr;
    QTabWidget *m_tableTab = nullptr;
    QComboBox *m_selectFiscal = nullptr;
    QComboBox *m_selectShift = nullptr;
    QDateTimeEdit *m_dtStart = nullptr;
    QDateTimeEdit *m_dtEnd = nullptr;
    DateTimeRangeToolButton *m_dtRange = nullptr;
    DocumentSearchForm *m_documents = nullptr;
    TableView *m_items = nullptr;
    QTableView *m_payments = nullptr;
    QTableView *m_taxSum = nullptr;
    QTableView *m_cashFlow = nullptr;
    QTableView *m_shiftView = nullptr;
    QLabel *m_nFiscalCount = nullptr;
    QLabel *m_nSyncCount = nullptr;
    QLabel *m_paymentSum = nullptr;

    QSqlQuery m_itemsQuery;
    QSqlQuery m_paymentsQuery;
    QSqlQuery m_summaryQuery;
    QSqlQueryModel *m_itemsModel = nullptr;
    QSqlQueryModel *m_paymentsModel = nullptr;
    TaxSumModel *m_taxSumModel = nullptr;
    CashFlowModel *m_cashFlowModel = nullptr;
    QSqlRelationalTableModel *m_shiftModel = nullptr;
};
