#pragma once

#include <QWidget>

namespace Ui {
class TruckScaleForm;
}

// The screen of a truck scale workplace: the open documents on the left,
// three entry fields on the right. Only the layout; nothing is attached to
// the table or the fields yet.
class TruckScaleForm : public QWidget
{
    Q_OBJECT

public:
    explicit TruckScaleForm(QWidget *parent = nullptr);
    ~TruckScaleForm() override;

private:
    Ui::TruckScaleForm *ui;
};
