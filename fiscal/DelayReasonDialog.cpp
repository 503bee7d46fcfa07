/*
 * Builds the form from its generated layout class and deletes that object with the dialog.
 */
#include "DelayReasonDialog.h"

#include "ui_DelayReasonDialog.h"

DelayReasonDialog::DelayReasonDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(new Ui::DelayReasonDialog)
{
    ui->setupUi(this);
}

DelayReasonDialog::~DelayReasonDialog()
{
    delete ui;
}
