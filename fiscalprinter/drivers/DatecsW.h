#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

namespace Ui {
class DatecsW;
}

// Diagnostic window of a Datecs-family printer: a time-stamped log of the
// packets that pass in both directions, beside check boxes named after the
// printer's status bits and a tab of manual controls. It listens to the
// received and sent signals of whatever it is attached to (a port or a
// driver) and sends nothing itself; the boxes and buttons are inert.
// Nothing creates it by name: its creator attaches and shows it.
class DatecsW : public QWidget
{
    Q_OBJECT

public:
    explicit DatecsW(QWidget *parent = nullptr);
    ~DatecsW() override;

    void setDevice(QObject *device);

public slots:
    void Prikazi();
    void Prikazi(int ms);
    void PaketRX(QByteArray paket);
    void PaketTX(QByteArray paket);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_PosaljiKomandu_clicked();

private:
    Ui::DatecsW *ui;
    QPointer<QObject> device;
};
