#pragma once

#include <QPointer>
#include <QWidget>

class Koncentrator;
class PortFr;
class QLabel;

// Shows a concentrator: its description and a status frame for the master
// and for each of the eight slaves. The owner calls Prikazi() to refresh.
class KoncentratorFr : public QWidget
{
    Q_OBJECT

public:
    explicit KoncentratorFr(QWidget *parent = nullptr);

    void setKoncentrator(Koncentrator *koncentrator);
    PortFr *masterFrame() const { return m_master; }
    PortFr *slaveFrame(int channel) const;
    QLabel *opisLabel() const { return m_opis; }

public slots:
    void Prikazi();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPointer<Koncentrator> m_koncentrator;
    QLabel *m_opis;
    QLabel *m_ulazni;
    QLabel *m_izlazni;
    PortFr *m_master;
    PortFr *m_slaves[8];
};
