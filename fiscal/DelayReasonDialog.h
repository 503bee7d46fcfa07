#pragma once

#include <QDialog>

namespace Ui {
class DelayReasonDialog;
}

// A form listing the five reasons for fiscalizing an invoice late. The
// reason a late invoice is sent with is chosen through the reason model;
// this form only shows the list.
class DelayReasonDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DelayReasonDialog(QWidget *parent = nullptr);
    ~DelayReasonDialog() override;

private:
    Ui::DelayReasonDialog *ui;
};
