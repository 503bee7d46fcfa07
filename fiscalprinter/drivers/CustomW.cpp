/*
 * Starts the driver's test page from a button unless the driver is busy writing. Every button
 * handler goes through zauzet(), which writes the refusal to the log itself; for three of them
 * that call is all they do. The window does not own the bound driver, and without one its buttons
 * do nothing.
 */
#include "CustomW.h"
#include "ui_CustomW.h"

#include "Custom.h"

#include <QEvent>

CustomW::CustomW(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CustomW)
{
    ui->setupUi(this);
}

CustomW::~CustomW()
{
    custom = nullptr;
    delete ui;
}

void CustomW::Prikazi()
{
}

void CustomW::Prikazi(int)
{
}

// True, with "Zauzet" in the log, while the driver is writing.
bool CustomW::zauzet()
{
    if (custom && custom->zauzet) {
        ui->Odgovor->appendPlainText(QStringLiteral("Zauzet"));
        return true;
    }
    return false;
}

void CustomW::on_Test_clicked()
{
    if (custom && !zauzet())
        custom->TestStrana();
}

void CustomW::on_Posalji_clicked()
{
    zauzet();
}

void CustomW::on_Ucitaj_clicked()
{
    zauzet();
}

void CustomW::on_Otvori_clicked()
{
    zauzet();
}

void CustomW::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
