/*
 * Shows the traffic of one watched object as two lamps. setViewee finds the object and wires its
 * signals to rxStart and txStart; each lights its lamp and starts a single-shot timer, whose
 * timeout runs rxStop or txStop to darken it again. The button hands the same object to a separate
 * monitor window.
 */
#include "IODeviceForm.h"

#include "FormViewee.h"
#include "IODeviceMonitorForm.h"
#include "ui_IODeviceForm.h"

#include <QDebug>
#include <QTimer>

IODeviceForm::IODeviceForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::IODeviceForm)
    , m_rxTimer(new QTimer(this))
    , m_txTimer(new QTimer(this))
{
    ui->setupUi(this);
    m_rxTimer->setObjectName(QStringLiteral("rxTimer"));
    m_txTimer->setObjectName(QStringLiteral("txTimer"));
    for (QTimer *timer : {m_rxTimer, m_txTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(lampMs);
    }
    connect(m_rxTimer, &QTimer::timeout, this, &IODeviceForm::rxStop);
    connect(m_txTimer, &QTimer::timeout, this, &IODeviceForm::txStop);
}

IODeviceForm::~IODeviceForm()
{
    delete ui;
}

void IODeviceForm::rxStart()
{
    ui->rx->setStyleSheet(QStringLiteral("background-color: lime"));
    // Starting a running timer begins its interval anew, so chunks less than 100 ms apart keep the
    // lamp lit without a flicker.
    m_rxTimer->start();
}

void IODeviceForm::txStart()
{
    ui->tx->setStyleSheet(QStringLiteral("background-color: blue"));
    m_txTimer->start();
}

void IODeviceForm::rxStop()
{
    ui->rx->setStyleSheet(darkLamp());
}

void IODeviceForm::txStop()
{
    ui->tx->setStyleSheet(darkLamp());
}

// A dark lamp takes the colour of the window it sits in.
QString IODeviceForm::darkLamp() const
{
    if (QWidget *parent = parentWidget())
        return QStringLiteral("background-color: ") + parent->palette().color(QPalette::Window).name();
    return QStringLiteral("background-color: gray");
}

void IODeviceForm::setViewee(QString viewee)
{
    QObject *found = findViewee(this, viewee);
    // A failed lookup leaves the previous viewee, its title and its connections in place.
    if (!found)
        return;
    m_viewee = found;
    ui->text->clear();
    ui->group->setTitle(found->objectName());
    // By signature text: a port, a device or a protocol layer will do; an
    // object without one of the signals never lights that lamp.
    if (found->metaObject()->indexOfSignal("received(QByteArray)") >= 0)
        connect(found, SIGNAL(received(QByteArray)), this, SLOT(rxStart()));
    if (found->metaObject()->indexOfSignal("sent(QByteArray)") >= 0)
        connect(found, SIGNAL(sent(QByteArray)), this, SLOT(txStart()));
}

void IODeviceForm::on_toolButton_clicked()
{
    // m_viewee is a QPointer, so this also catches a viewee that was destroyed after it was set.
    if (!m_viewee) {
        qWarning().noquote() << objectName() + QStringLiteral(": nije dodijeljen uredjaj za pracenje");
        return;
    }
    // Nothing here keeps the pointer after show(): WA_DeleteOnClose frees the monitor when its
    // window closes.
    auto *monitor = new IODeviceMonitorForm;
    monitor->setAttribute(Qt::WA_DeleteOnClose);
    monitor->attachDevice(m_viewee);
    monitor->show();
}
