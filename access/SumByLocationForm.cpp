/*
 * Shows a report for a chosen period and kind. Both buttons go through runReport, which hands the
 * inputs to LocationReportModel, shows or hides the error and fits the columns; the table reads
 * the model through a sorting proxy. Export runs the report anew, so the sheet matches the inputs
 * as they stand and not an earlier result.
 */
#include "SumByLocationForm.h"
#include "ui_SumByLocationForm.h"

#include "LocationReportModel.h"
#include "WidgetKitResources.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSortFilterProxyModel>

SumByLocationForm::SumByLocationForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SumByLocationForm)
{
    WidgetKitResources::ensure();
    // setupUi also connects the on_..._clicked slots by object name, so renaming a button or its
    // slot breaks the connection.
    ui->setupUi(this);
    ui->errorLabel->hide();
    const QDate today = QDate::currentDate();
    // The end of the period is exclusive, hence midnight tomorrow: on 15 March it runs from 1
    // March 00:00 to 16 March 00:00 and includes all of today.
    ui->dtFrom->setDateTime(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    ui->dtUntil->setDateTime(QDateTime(today.addDays(1), QTime(0, 0)));

    m_model = new LocationReportModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Minutes and date-times sort as values, not as their text.
    m_proxy->setSortRole(Qt::EditRole);
    ui->tableView->setModel(m_proxy);
    ui->tableView->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->tableView->setSortingEnabled(true);
}

SumByLocationForm::~SumByLocationForm()
{
    delete ui;
}

QString SumByLocationForm::lastError() const
{
    return m_model->lastError();
}

QString SumByLocationForm::reportSql(int index)
{
    return LocationReportModel::reportSql(index);
}

bool SumByLocationForm::runReport()
{
    const bool ran = m_model->run(ui->comboBox->currentIndex(), ui->dtFrom->dateTime(), ui->dtUntil->dateTime());
    ui->errorLabel->setText(ran ? QString() : tr("Izvještaj nije moguće prikazati: %1").arg(m_model->lastError()));
    ui->errorLabel->setVisible(!ran);
    ui->tableView->resizeColumnsToContents();
    // A failed report leaves no columns, and the header can only stretch a section that exists.
    if (m_model->columnCount() > 1)
        ui->tableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return ran;
}

void SumByLocationForm::on_applyFilter_clicked()
{
    // Seen disabled while the query runs.
    ui->applyFilter->setEnabled(false);
    // The query blocks this thread, so the disabled button has to be painted before it starts.
    QCoreApplication::processEvents();
    runReport();
    ui->applyFilter->setEnabled(true);
}

void SumByLocationForm::on_exportExcel_clicked()
{
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm");
    ui->tableView->setSaveName(ui->comboBox->currentText() + QLatin1Char(' ') + ui->dtFrom->dateTime().toString(format)
                               + QStringLiteral(" - ") + ui->dtUntil->dateTime().toString(format));
    ui->exportExcel->setEnabled(false);
    // A failed report is not exported as an empty sheet.
    if (runReport())
        ui->tableView->exportData();
    ui->exportExcel->setEnabled(true);
}
