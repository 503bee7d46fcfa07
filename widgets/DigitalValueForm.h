#pragma once

#include "Layout.h"

#include <QPointer>
#include <QWidget>

namespace Ui {
class DigitalValueForm;
}

// One line showing a digital input or output: its value, the wanted state of
// an output and its name. In simulation mode pressing the value flips an
// input; otherwise the slider always snaps back to the device's value.
// The device is reached through its meta-object (property "value", signals
// valueChanged(bool)/wantedChanged(bool), slot setValue(bool)).
class DigitalValueForm : public QWidget, public Layout
{
    Q_OBJECT
    Q_INTERFACES(Layout)
    Q_PROPERTY(bool simulate READ simulate WRITE setSimulate NOTIFY simulateChanged)

public:
    Q_INVOKABLE explicit DigitalValueForm(QWidget *parent = nullptr);
    ~DigitalValueForm() override;

    bool simulate() const { return m_simulate; }
    QObject *device() const { return m_device; }

signals:
    void simulateChanged(bool simulate);

public slots:
    void setSimulate(bool simulate);
    void alignLeft();
    void alignRight();
    void setDigitalInput(QObject *digitalInput);
    void setViewee(QString id);
    void setValue(bool value);
    void setWanted(bool value);

private slots:
    void on_value_valueChanged(int value);
    void on_wanted_sliderPressed();
    void on_value_sliderPressed();

public slots:
    void add(QString object, int location = 0, int stretch = 0) override;
    void setDigitalOutput(QObject *digitalOutput);

private:
    void view(QObject *device);
    bool deviceValue() const;
    QString senderName() const;

    Ui::DigitalValueForm *ui;
    bool m_simulate = false;
    QPointer<QObject> m_device;
};
