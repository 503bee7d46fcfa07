/*
 * Shows the shared ObjectPropertyModel in a table with the row id hidden; saving is left to the
 * model, so the form keeps no edits of its own.
 */
#include "ObjectPropertiesForm.h"
#include "ui_ObjectPropertiesForm.h"

#include "ObjectPropertyModel.h"

#include <QHeaderView>

ObjectPropertiesForm::ObjectPropertiesForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ObjectPropertiesForm)
{
    ui->setupUi(this);
    ui->tableView->setModel(ObjectPropertyModel::instance());
    ui->tableView->hideColumn(0);
    ui->tableView->resizeColumnToContents(0);
    ui->tableView->resizeColumnToContents(1);
    ui->tableView->resizeColumnToContents(2);
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
    // Edits are saved as they are made.
    ui->hint->setText(tr("Izmjene se snimaju odmah."));
    ui->save->hide();
}

ObjectPropertiesForm::~ObjectPropertiesForm()
{
    // The generated ui object is no QObject and has no parent to delete it.
    delete ui;
}
