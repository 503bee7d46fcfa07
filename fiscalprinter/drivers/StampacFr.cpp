/*
 * Shows one printer's state in a frame and opens its driver window on request. setStampac() binds
 * the printer and builds or removes the port frame; Prikazi() then copies the flags into the check
 * boxes each time it is called. Driver windows are created at the first click and reused while
 * their pointers are set. The printer and the Camel driver are not deleted here.
 */
#include "StampacFr.h"
#include "ui_StampacFr.h"

#include "CPort.h"
#include "Camel.h"
#include "CamelW.h"
#include "CustomW.h"
#include "LegacyPortFrame.h"
#include "Stampac.h"

#include <QEvent>

StampacFr::StampacFr(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::StampacFr)
{
    ui->setupUi(this);
}

StampacFr::~StampacFr()
{
    delete ui;
}

void StampacFr::setStampac(Stampac *s)
{
    stampac = s;
    if (!s)
        return;
    if (s->vrsta == Stampac::VrstaCamel && s->camel) {
        // Has to come before the port test below, which decides whether a port frame is shown.
        s->port = s->camel->port();
        if (camelW)
            camelW->setCamel(s->camel);
    }
    if (s->port) {
        if (!portFr) {
            portFr = LegacyPortFrame::create();
            if (portFr)
                ui->PortFr->addWidget(portFr);
        }
        LegacyPortFrame::setPort(portFr, s->port);
    } else if (portFr) {
        // portFr is a QPointer and becomes null here, so a later call with a port builds a new
        // frame.
        delete portFr;
    }
}

void StampacFr::setCamel(Camel *c)
{
    camel = c;
    if (portFr && c)
        LegacyPortFrame::setPort(portFr, c->port());
    if (camelW && c)
        camelW->setCamel(c);
}

void StampacFr::OsvjeziStatus()
{
    if (!stampac || stampac->vrsta != Stampac::VrstaCamel || !stampac->camel)
        return;
    stampac->nemaPapira = stampac->camel->errPapir;
    stampac->zauzet = false;
    stampac->opstaGreska = stampac->camel->errOpstaGreska;
}

void StampacFr::Prikazi()
{
    Prikazi(100);
}

void StampacFr::Prikazi(int ms)
{
    if (stampac) {
        // Comes first, so that the check boxes show the Camel driver's present errors and not
        // those of the last refresh.
        OsvjeziStatus();
        ui->nemaPapira->setChecked(stampac->nemaPapira);
        ui->maloPapira->setChecked(stampac->maloPapira);
        ui->opstaGreska->setChecked(stampac->opstaGreska);
        ui->zauzet->setChecked(stampac->zauzet);
    }
    LegacyPortFrame::refresh(portFr);
    if (camelW)
        camelW->Prikazi(ms);
}

void StampacFr::DeleteWindow()
{
    camelW = nullptr;
    customW = nullptr;
}

void StampacFr::on_Detalji_clicked()
{
    if (!stampac)
        return;
    QWidget *window = nullptr;
    if (stampac->vrsta == Stampac::VrstaCamel) {
        if (!camelW) {
            camelW = new CamelW;
            camelW->setCamel(stampac->camel);
            connect(camelW, SIGNAL(destroyed()), this, SLOT(DeleteWindow()));
        }
        window = camelW;
    } else if (stampac->vrsta == Stampac::VrstaCustom) {
        if (!customW) {
            customW = new CustomW;
            customW->setCustom(stampac->custom);
            connect(customW, SIGNAL(destroyed()), this, SLOT(DeleteWindow()));
        }
        window = customW;
    }
    // Kinds without a window of their own, such as VrstaDatecs, end here.
    if (!window)
        return;
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void StampacFr::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
