/*
 * Creates the generated layout's object and owns it until the form is destroyed.
 */
#include "TruckScaleForm.h"

#include "ui_TruckScaleForm.h"

TruckScaleForm::TruckScaleForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TruckScaleForm)
{
    ui->setupUi(this);
}

TruckScaleForm::~TruckScaleForm()
{
    delete ui;
}
