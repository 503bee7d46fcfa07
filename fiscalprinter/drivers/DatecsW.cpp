/*
 * Shows the packets of an attached QObject: its received and sent signals lead to PaketRX and
 * PaketTX, which append to the same log widget with a flag that is false for received and true for
 * sent packets.
 */
#include "DatecsW.h"
#include "ui_DatecsW.h"

#include "PacketLog.h"

#include <QEvent>

DatecsW::DatecsW(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DatecsW)
{
    ui->setupUi(this);
}

DatecsW::~DatecsW()
{
    delete ui;
}

void DatecsW::setDevice(QObject *device)
{
    this->device = device;
    // Connected by name because device is a plain QObject, so a signal it lacks shows up only at
    // run time.
    connect(device, SIGNAL(received(QByteArray)), this, SLOT(PaketRX(QByteArray)));
    connect(device, SIGNAL(sent(QByteArray)), this, SLOT(PaketTX(QByteArray)));
}

void DatecsW::Prikazi()
{
}

void DatecsW::Prikazi(int)
{
}

void DatecsW::PaketRX(QByteArray paket)
{
    PacketLog::append(ui->Odgovor, paket, false);
}

void DatecsW::PaketTX(QByteArray paket)
{
    PacketLog::append(ui->Odgovor, paket, true);
}

void DatecsW::on_PosaljiKomandu_clicked()
{
}

void DatecsW::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
