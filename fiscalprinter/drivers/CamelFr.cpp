/*
 * Mirrors three error flags of a Camel driver in check boxes whenever Prikazi() is called.
 * setCamel() binds only what is already there, so portFr and camelW must be set before it; a null
 * driver leaves both bound as they were.
 */
#include "CamelFr.h"
#include "ui_CamelFr.h"

#include "Camel.h"
#include "CamelW.h"
#include "LegacyPortFrame.h"

#include <QEvent>

CamelFr::CamelFr(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CamelFr)
{
    ui->setupUi(this);
}

CamelFr::~CamelFr()
{
    delete ui;
}

void CamelFr::setCamel(Camel *c)
{
    camel = c;
    if (!c)
        return;
    if (portFr)
        LegacyPortFrame::setPort(portFr, c->port());
    if (camelW)
        camelW->setCamel(c);
}

void CamelFr::Prikazi()
{
    Prikazi(100);
}

void CamelFr::Prikazi(int)
{
    if (!camel)
        return;
    ui->nemaPapira->setChecked(camel->errPapir);
    ui->greskaDisplej->setChecked(camel->errDisplej);
    ui->opstaGreska->setChecked(camel->errOpstaGreska);
}

void CamelFr::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
