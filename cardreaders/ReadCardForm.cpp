/*
 * Waits for a card on the most recently listed reader and accepts the dialog when one with a
 * nonzero id arrives.
 */
#include "ReadCardForm.h"
#include "ui_ReadCardForm.h"

#include "Card.h"
#include "CardReader.h"
#include "Object.h"

ReadCardForm::ReadCardForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ReadCardForm)
{
    ui->setupUi(this);
    const QList<QObject *> readers = Object::objectsOfClass(QStringLiteral("CardReader"));
    auto *reader = readers.isEmpty() ? nullptr : qobject_cast<CardReader *>(readers.last());
    if (!reader)
        return;
    ui->widget->setCardReader(reader);
    // Using the form as context ends the connection with it, though the reader lives on.
    connect(reader, &CardReader::cardIn, this, [this](Card *c) {
        card = c;
        if (c && c->id() != 0)
            accept();
    });
}

ReadCardForm::~ReadCardForm()
{
    delete ui;
}
