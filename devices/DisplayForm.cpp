/*
 * Builds the widgets from the generated layout and deletes the layout object itself, as it has no
 * QObject parent.
 */
#include "DisplayForm.h"

#include "ui_DisplayForm.h"

DisplayForm::DisplayForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DisplayForm)
{
    ui->setupUi(this);
}

DisplayForm::~DisplayForm()
{
    delete ui;
}
