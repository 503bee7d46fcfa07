/*
 * Fills the widget from its generated Ui class and deletes that object at the end.
 */
#include "DocumentSubjectForm.h"

#include "ui_DocumentSubjectForm.h"

DocumentSubjectForm::DocumentSubjectForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DocumentSubjectForm)
{
    ui->setupUi(this);
}

DocumentSubjectForm::~DocumentSubjectForm()
{
    delete ui;
}
