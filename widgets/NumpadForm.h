#pragma once

#include "ResponsiveWidget.h"

#include <QDialog>

class QLineEdit;

namespace Ui {
class NumpadForm;
}

// The on-screen numeric keypad of the touch screens. It only helps to type:
// the caller reads the confirmed text from `value` and interprets it.
class NumpadForm : public QDialog, public ResponsiveWidget
{
    Q_OBJECT

public:
    explicit NumpadForm(QWidget *parent = nullptr);
    ~NumpadForm() override;

    // Keys act on this edit instead of the keypad's own display.
    void setLineEdit(QLineEdit *lineEdit);
    void responsive() override;

    // Where a keypad of that size lands around the cursor on that desktop.
    static QPoint placement(const QPoint &cursor, const QSize &size, const QSize &desktop);

    QString value;

public slots:
    void setNumber(QString number);
    void paste(QString str);

private slots:
    void on_enter_clicked();
    void on_backspace_clicked();
    void on_cancel_clicked();
    void on_comma_clicked();
    void on_digit0_clicked();
    void on_digit1_clicked();
    void on_digit2_clicked();
    void on_digit3_clicked();
    void on_digit4_clicked();
    void on_digit5_clicked();
    void on_digit6_clicked();
    void on_digit7_clicked();
    void on_digit8_clicked();
    void on_digit9_clicked();
    void on_slash_clicked();
    void on_asterisk_clicked();
    void on_minus_clicked();
    void on_plus_clicked();

private:
    QLineEdit *acting() const;

    Ui::NumpadForm *ui;
    QLineEdit *m_lineEdit = nullptr;
};
