/*
 * Keeps the chosen period in two members that follow the editors' change signals, and passes real
 * changes on to the outside.
 */
#include "DateTimeRangeForm.h"

#include "TimeSource.h"
#include "ui_DateTimeRangeForm.h"

#include <QPushButton>

DateTimeRangeForm::DateTimeRangeForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DateTimeRangeForm)
{
    ui->setupUi(this);
    // Connected before the dates are set below, so that those first changes also fill m_dtStart
    // and m_dtStop. Nobody outside can be connected yet, so the owner reads the opening period
    // from the getters.
    connect(ui->dtStart, &QDateTimeEdit::dateTimeChanged, this, &DateTimeRangeForm::setDtStart);
    connect(ui->dtStop, &QDateTimeEdit::dateTimeChanged, this, &DateTimeRangeForm::setDtStop);
    // The form's button box must hold both standard buttons, since button() returns null for one
    // it lacks.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Potvrdi"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Odustani"));
    const QDate today = TimeSource::now().date();
    const QDate first(today.year(), today.month(), 1);
    // On 15 March this gives 1 February to 1 March; in January the start falls in December of the
    // year before.
    ui->dtStart->setDate(first.addMonths(-1));
    ui->dtStop->setDate(first);
}

DateTimeRangeForm::~DateTimeRangeForm()
{
    delete ui;
}

void DateTimeRangeForm::setDtStart(const QDateTime &dtStart)
{
    if (m_dtStart == dtStart)
        return;
    m_dtStart = dtStart;
    emit dtStartChanged(dtStart);
}

void DateTimeRangeForm::setDtStop(const QDateTime &dtStop)
{
    if (m_dtStop == dtStop)
        return;
    m_dtStop = dtStop;
    emit dtStopChanged(dtStop);
}
