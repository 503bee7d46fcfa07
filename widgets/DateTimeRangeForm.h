#pragma once

#include <QDateTime>
#include <QDialog>

namespace Ui {
class DateTimeRangeForm;
}

// A free half-open period from two editors and two calendars; it opens on
// the previous calendar month.
class DateTimeRangeForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QDateTime dtStart READ dtStart WRITE setDtStart NOTIFY dtStartChanged)
    Q_PROPERTY(QDateTime dtStop READ dtStop WRITE setDtStop NOTIFY dtStopChanged)

public:
    explicit DateTimeRangeForm(QWidget *parent = nullptr);
    ~DateTimeRangeForm() override;

    QDateTime dtStart() const { return m_dtStart; }
    QDateTime dtStop() const { return m_dtStop; }
    void setDtStart(const QDateTime &dtStart);
    void setDtStop(const QDateTime &dtStop);

signals:
    void dtStartChanged(QDateTime);
    void dtStopChanged(QDateTime);

private:
    Ui::DateTimeRangeForm *ui;
    QDateTime m_dtStart;
    QDateTime m_dtStop;
};
