#pragma once

#include <QWidget>

class LocationReportModel;
class QSortFilterProxyModel;

namespace Ui {
class SumByLocationForm;
}

// The access-control report window: a period, one of three report kinds
// (by event, by presence, by location), a sortable table of the result and
// its export to a spreadsheet. A report that fails says why above the
// table instead of showing an empty one.
class SumByLocationForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit SumByLocationForm(QWidget *parent = nullptr);
    ~SumByLocationForm() override;

    LocationReportModel *reportModel() const { return m_model; }
    // The last failure shown, empty after a report that ran.
    QString lastError() const;

public slots:
    QString reportSql(int index);

private slots:
    void on_applyFilter_clicked();
    void on_exportExcel_clicked();

private:
    bool runReport();

    Ui::SumByLocationForm *ui;
    LocationReportModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
};
