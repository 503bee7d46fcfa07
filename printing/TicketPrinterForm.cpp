/*
 * Shows one printer's state as a line of text and passes two button clicks back to it. setViewee()
 * looks the printer up by object name and wires both directions, so it has to succeed before the
 * printer's signals reach this form. A click makes the printer emit its own signal, and the form
 * then hears the result by the same path as one the printer reports itself.
 */
#include "TicketPrinterForm.h"
#include "ui_TicketPrinterForm.h"

#include "Object.h"
#include "PrintingResources.h"
#include "TicketPrinter.h"
#include "WidgetKitResources.h"

#include <QDebug>

TicketPrinterForm::TicketPrinterForm(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::TicketPrinterForm)
{
    PrintingResources::ensure();
    WidgetKitResources::ensure();
    m_ui->setupUi(this);
    hideControls();
}

TicketPrinterForm::~TicketPrinterForm()
{
    delete m_ui;
}

void TicketPrinterForm::setViewee(QString viewee)
{
    QObject *found = Object::findObject(viewee);
    if (!found) {
        qCritical() << objectName() << ": " << viewee << " nije pronadjen";
        return;
    }
    auto *printer = qobject_cast<TicketPrinter *>(found);
    if (!printer) {
        qCritical() << objectName() << ": " << found->objectName() << " nije klase TicketPrinter,";
        return;
    }
    // Both failed checks return before this point, so an unknown name or a wrong class connects
    // nothing and leaves title and text as they were.
    m_ui->state->clear();
    m_ui->group->setTitle(printer->objectName());
    connect(printer, SIGNAL(busyChanged(bool)), this, SLOT(busyChanged(bool)));
    connect(printer, &TicketPrinter::ticketCompleted, this, &TicketPrinterForm::ticketCompleted);
    connect(printer, &TicketPrinter::ticketFailed, this, &TicketPrinterForm::ticketFailed);
    connect(m_ui->debug1, &QToolButton::clicked, printer, &TicketPrinter::ticketCompleted);
    connect(m_ui->debug0, &QToolButton::clicked, printer, &TicketPrinter::ticketFailed);
}

void TicketPrinterForm::busyChanged(bool busy)
{
    // False changes nothing: busy alone cannot tell success from failure, so the closing text
    // comes from ticketCompleted() or ticketFailed().
    if (busy)
        m_ui->state->setText(tr("Stampac je zauzet"));
}

void TicketPrinterForm::ticketCompleted()
{
    m_ui->state->setText(tr("Stampac spreman"));
}

void TicketPrinterForm::ticketFailed()
{
    m_ui->state->setText(tr("GRESKA STAMPE"));
}

void TicketPrinterForm::showControls()
{
    m_ui->debug1->show();
    m_ui->debug0->show();
}

void TicketPrinterForm::hideControls()
{
    m_ui->debug1->hide();
    m_ui->debug0->hide();
}
