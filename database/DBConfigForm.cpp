/*
 * Builds the dialog from its designer form, which it owns.
 */
#include "DBConfigForm.h"

#include "ui_DBConfigForm.h"

DBConfigForm::DBConfigForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DBConfigForm)
{
    ui->setupUi(this);
}

DBConfigForm::~DBConfigForm()
{
    delete ui;
}
