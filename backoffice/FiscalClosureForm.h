#pragma once

#include <QDialog>

class FiscalClosure;
class QLabel;
class QTabWidget;
class QToolButton;
class NumpadLineEdit;

// "Uplata/Isplata gotovine": shows the newest fiscal period, takes whether
// the cashier begins the day with a deposit or ends it with a withdrawal,
// and the amount, and has the point-of-sale core record it. It closes
// (Accepted) once the core recorded it, also when the device registered
// the cash only when asked again (the cashier reads that in a box first);
// otherwise it stays open with the reason, since the cashier has to know
// the cash was not booked (a deposit the device did not register still
// starts the day, and the window then shows the period it opened).
class FiscalClosureForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(double amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(int direction READ direction WRITE setDirection NOTIFY directionChanged)

public:
    Q_INVOKABLE explicit FiscalClosureForm(QWidget *parent = nullptr);
    ~FiscalClosureForm() override;

    double amount() const { return m_amount; }
    int direction() const { return m_direction; }

signals:
    void amountChanged(double amount);
    void directionChanged(int direction);

public slots:
    void setAmount(double amount);
    void setDirection(int direction);

    // Not while the core works on the choice: the window waits for it.
    void reject() override;

private slots:
    void on_start_clicked();
    void on_stop_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *addValue(QLayout *layout, const QString &name, const QString &title);
    void fill();
    // The newest period's figures in the labels; null without a period.
    FiscalClosure *showPeriod();
    // The choice goes to the core; true once it is booked (the core's
    // notice told in a box), false with the reason shown.
    bool carryOut();
    void showError(const QString &text);
    // The line under the tabs: a reason in red, or what the window waits for.
    void showLine(const QString &text, bool error);

    double m_amount = 0;
    int m_direction = 0;
    bool m_working = false;
    // The core booked the choice: the window takes no other.
    bool m_recorded = false;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_startTab = nullptr;
    QWidget *m_stopTab = nullptr;
    QLabel *m_depositInfo = nullptr;
    QLabel *m_withdrawInfo = nullptr;
    NumpadLineEdit *m_inDeposit = nullptr;
    NumpadLineEdit *m_inWithdraw = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_closure = nullptr;
    QLabel *m_startedAt = nullptr;
    QLabel *m_closedAt = nullptr;
    QLabel *m_deposit = nullptr;
    QLabel *m_withdrawal = nullptr;
    QLabel *m_residual = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_error = nullptr;
};
