/*
 * Shows a model's column in a list and hands back the chosen row. setModel() comes first; Ok or
 * activating an item leads to onAccept(), which puts the index into the dynamic property "index"
 * of both the dialog and the model and closes. Reset also closes as accepted, so the caller tells
 * a cleared choice from a real one by whether the index is valid. Cancel leaves the property as it
 * was.
 */
#include "ModelSelectDialog.h"

#include "ui_ModelSelectDialog.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QPushButton>

ModelSelectDialog::ModelSelectDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ModelSelectDialog)
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Potvrdi"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Odustani"));
    QPushButton *reset = ui->buttonBox->button(QDialogButtonBox::Reset);
    reset->setText(QStringLiteral("Poništi izbor"));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ModelSelectDialog::onAccept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &ModelSelectDialog::onReject);
    connect(reset, &QPushButton::clicked, this, &ModelSelectDialog::onReset);
}

ModelSelectDialog::~ModelSelectDialog()
{
    delete ui;
}

void ModelSelectDialog::setModel(QAbstractItemModel *model, int column)
{
    ui->listView->clearSelection();
    ui->listView->setModel(model);
    ui->listView->setModelColumn(column);
    ui->listView->clearSelection();
    // The view gets a new selection model with the new model, so this connection has to be made
    // after setModel().
    connect(ui->listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { activated(current); });
    // Activating an item (double click, Return) confirms like Ok.
    connect(ui->listView, &QAbstractItemView::activated, ui->buttonBox, &QDialogButtonBox::accepted);
    ui->listView->clearSelection();
}

void ModelSelectDialog::activated(QModelIndex index)
{
    qDebug() << objectName() << "User selected " << index.data().toString();
}

void ModelSelectDialog::onAccept()
{
    QItemSelectionModel *selection = ui->listView->selectionModel();
    qDebug() << "ModelSelectDialog:: Selected indexes " << (selection ? selection->selectedIndexes() : QModelIndexList());
    if (!selection)
        return;
    QModelIndex chosen;
    // selectedRows() lists a row only when all its columns are selected and gives its column 0; if
    // just one cell of a wider row is selected, the first selected index is taken instead.
    const QModelIndexList rows = selection->selectedRows(0);
    if (!rows.isEmpty()) {
        chosen = rows.first();
    } else {
        const QModelIndexList indexes = selection->selectedIndexes();
        if (indexes.isEmpty())
            return; // nothing chosen: stay open
        chosen = indexes.first();
    }
    qDebug() << objectName() << "User confirmed " << chosen.data().toString() << chosen;
    if (QObject *model = const_cast<QAbstractItemModel *>(chosen.model()))
        model->setProperty("index", QVariant::fromValue(chosen));
    // A plain QModelIndex, not a persistent one: read it before the model changes.
    setProperty("index", QVariant::fromValue(chosen));
    accept();
}

void ModelSelectDialog::onReject()
{
    qDebug() << "ModelSelectDialog:: Rejected ";
    reject();
}

void ModelSelectDialog::onReset()
{
    qDebug() << "ModelSelectDialog:: Reset ";
    setProperty("index", QVariant::fromValue(QModelIndex()));
    accept();
}
