/*
 * Fills a dialog with its widgets in one call and ties the button box to the dialog's accept() and
 * reject(); the struct keeps plain pointers, the dialog owns the widgets.
 */
#include "LookupDialogShape.h"

#include "FilterLineEdit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

void LookupDialogShape::build(QDialog *dialog, QTableView *table)
{
    auto *layout = new QVBoxLayout(dialog);
    lineEdit = new FilterLineEdit(dialog);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    table->setObjectName(QStringLiteral("tableView"));
    table->verticalHeader()->setMinimumSectionSize(60);
    table->verticalHeader()->setDefaultSectionSize(60);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(lineEdit);
    // The layout makes the table a child of the dialog, which deletes it from then on.
    layout->addWidget(table);
    layout->addWidget(buttonBox);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}
