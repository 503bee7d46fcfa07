/*
 * Shows one digital device as a row of sliders and keeps the two in step by property, signal and
 * slot names. setViewee() finds an object by id and picks the input or output form; both go
 * through view(), which moves the connections from the old device to the new one. Changes of the
 * device arrive in setValue() and move the slider. A moved slider ends in on_value_valueChanged(),
 * which writes to the device while simulating and otherwise puts the slider back.
 */
#include "DigitalValueForm.h"

#include "Object.h"
#include "WidgetKitResources.h"
#include "ui_DigitalValueForm.h"

#include <QDebug>

// The comma expression calls ensure() before the Ui object is created, so it has run by the time
// setupUi() builds the widgets. setupUi() also connects the on_..._... slots by name, so renaming
// a widget in the form cuts its slot off.
DigitalValueForm::DigitalValueForm(QWidget *parent)
    : QWidget(parent)
    , ui((WidgetKitResources::ensure(), new Ui::DigitalValueForm))
{
    ui->setupUi(this);
    ui->action->addAction(ui->actionImpuls);
    ui->action->addAction(ui->actionTaster);
    ui->action->setDefaultAction(ui->actionImpuls);
    ui->action->setText(QStringLiteral("..."));
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DigitalValueForm"));
}

DigitalValueForm::~DigitalValueForm()
{
    delete ui;
}

QString DigitalValueForm::senderName() const
{
    // Null outside a slot called by a signal, hence the placeholder for the log.
    QObject *s = sender();
    return s ? s->objectName() : QStringLiteral("nullptr");
}

bool DigitalValueForm::deviceValue() const
{
    // The guarded pointer turns null when the device is deleted, so a lost device reads as false.
    return m_device && m_device->property("value").toBool();
}

void DigitalValueForm::setSimulate(bool simulate)
{
    if (m_simulate == simulate)
        return;
    m_simulate = simulate;
    emit simulateChanged(simulate);
}

void DigitalValueForm::alignLeft()
{
    // Each widget goes to the end of the row in turn, so the three finish as wanted, action, name.
    for (QWidget *w : {static_cast<QWidget *>(ui->wanted), static_cast<QWidget *>(ui->action), static_cast<QWidget *>(ui->name)}) {
        ui->hLayout->removeWidget(w);
        ui->hLayout->addWidget(w);
    }
    ui->name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void DigitalValueForm::alignRight()
{
    // The mirror of alignLeft(): the row ends with action, wanted, value.
    for (QWidget *w : {static_cast<QWidget *>(ui->value), static_cast<QWidget *>(ui->wanted), static_cast<QWidget *>(ui->action)})
        ui->hLayout->removeWidget(w);
    ui->hLayout->addWidget(ui->action);
    ui->hLayout->addWidget(ui->wanted);
    ui->hLayout->addWidget(ui->value);
    ui->name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DigitalValueForm::setViewee(QString id)
{
    QObject *found = Object::findObject(id);
    if (!found) {
        qCritical().noquote() << objectName() + QStringLiteral(": ") + id + QStringLiteral(" nije pronadjen");
        return;
    }
    // An output has to answer to DigitalInput too, or it is refused here before the output test
    // below. A refused or unknown id leaves the present device in place.
    if (!Object::answers(found, QStringLiteral("DigitalInput"))) {
        qCritical().noquote() << objectName() + QStringLiteral(": ") + found->objectName()
                + QStringLiteral(" nije klase DigitalInput,");
        return;
    }
    ui->name->setText(found->objectName());
    if (Object::answers(found, QStringLiteral("DigitalOutput")))
        setDigitalOutput(found);
    else
        setDigitalInput(found);
}

void DigitalValueForm::view(QObject *device)
{
    // Without this the old device would go on moving the slider, and passing the same device twice
    // would connect it twice.
    if (m_device)
        QObject::disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    if (device) {
        connect(device, SIGNAL(valueChanged(bool)), this, SLOT(setValue(bool)));
        // The signal reports changes only, so the present state is fetched once.
        setValue(deviceValue());
    }
}

void DigitalValueForm::setDigitalInput(QObject *digitalInput)
{
    view(digitalInput);
    ui->wanted->hide();
    ui->action->hide();
}

void DigitalValueForm::setDigitalOutput(QObject *digitalOutput)
{
    view(digitalOutput);
    // Must follow view(), which drops all connections from the previous device, including this one
    // if the device is the same.
    if (digitalOutput)
        connect(digitalOutput, SIGNAL(wantedChanged(bool)), this, SLOT(setWanted(bool)));
    ui->wanted->show();
    ui->action->show();
}

void DigitalValueForm::setValue(bool value)
{
    qDebug() << objectName() << "setValue " << (value ? "true" : "false") << senderName();
    ui->value->setValue(value ? 1 : 0);
}

void DigitalValueForm::setWanted(bool value)
{
    ui->wanted->setValue(value ? 1 : 0);
}

void DigitalValueForm::on_value_valueChanged(int value)
{
    if (!m_device)
        return;
    if (m_simulate) {
        qDebug() << objectName() << "simulating value " << value << senderName();
        QMetaObject::invokeMethod(m_device, "setValue", Qt::DirectConnection, Q_ARG(bool, value != 0));
        return;
    }
    const bool real = deviceValue();
    qDebug() << objectName() << "forcing value " << (real ? "true" : "false") << value << senderName();
    // If the user drags to 1 while the device is at 0, this sets 0 and re-enters the slot once;
    // the second pass finds the slider already at 0 and ends.
    ui->value->setValue(real ? 1 : 0);
}

void DigitalValueForm::on_value_sliderPressed()
{
    if (!m_simulate || !m_device)
        return;
    // The slider is not touched here: it follows when the device reports the change through
    // valueChanged.
    QMetaObject::invokeMethod(m_device, "setValue", Qt::DirectConnection, Q_ARG(bool, !deviceValue()));
}

void DigitalValueForm::on_wanted_sliderPressed()
{
}

void DigitalValueForm::add(QString object, int location, int stretch)
{
    qDebug() << objectName() << "Dodavanje forme" << object << location << stretch;
    QObject *found = Object::findObject(object);
    if (!found) {
        qCritical() << objectName() << "Dodavanje forme 0" << location << stretch;
        return;
    }
    auto *w = qobject_cast<QWidget *>(found);
    if (!w) {
        qCritical() << object << "Ne nasledjuje QWidget";
        return;
    }
    ui->verticalLayout->addWidget(w);
}
