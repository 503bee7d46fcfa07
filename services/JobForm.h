#pragma once

#include <QPointer>
#include <QWidget>

class Job;

namespace Ui {
class JobForm;
}

// The progress row of one job: name, bar, counts, errors and a stop
// button. The row owns its job; it closes itself when the job ends well or
// after a stop request, and deletes itself when closed.
class JobForm : public QWidget
{
    Q_OBJECT

public:
    explicit JobForm(QWidget *parent = nullptr);
    ~JobForm() override;

    void setJob(Job *job);
    Job *job() const { return m_job; }

public slots:
    void setLastError(QString text);
    void delayedClose(int ms);
    void onJobFinished(bool success);
    void setTotal(int total);
    void setCompleted(int completed);
    void setErrorCount(int error);
    void showDetails();
    void hideDetails();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_details_clicked();

private:
    void onTerminateClicked();
    void showProgressText();
    // A window grows with its errors: it stays inside the work area of the
    // screen it is on (a 1366×768 till's too).
    void keepOnScreen();

    Ui::JobForm *ui;
    QPointer<Job> m_job;
    bool jobFinished = false;
};
