/*
 * Shows a receipt from plain text or from a caller's document and returns the chosen button as the
 * dialog result.
 */
#include "ReceiptForm.h"

#include "ui_ReceiptForm.h"

#include <QPushButton>
#include <QTextDocument>

ReceiptForm::ReceiptForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ReceiptForm)
{
    ui->setupUi(this);
    // button() returns null for a missing button, so the form's button box must contain both Ok
    // and Cancel.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Štampaj"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Odustani"));
}

ReceiptForm::~ReceiptForm()
{
    // The edit does not own the caller's document, so it outlives the form.
    delete ui;
}

void ReceiptForm::setDocument(QTextDocument *document)
{
    ui->textEdit->setDocument(document);
}

// Writes into the document on display, so after setDocument() it overwrites the caller's own.
void ReceiptForm::setText(QString text)
{
    text.remove(QChar(0));
    ui->textEdit->setPlainText(text);
}

QString ReceiptForm::text() const
{
    return ui->textEdit->toPlainText();
}

void ReceiptForm::on_buttonBox_accepted()
{
    accept();
}

void ReceiptForm::on_buttonBox_rejected()
{
    reject();
}
