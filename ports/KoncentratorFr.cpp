/*
 * Builds a column of labels and port frames and fills it from a concentrator. The constructor
 * creates all child widgets, setKoncentrator() then hands the existing ports to their frames, and
 * Prikazi() passes a refresh on to each frame. Qt's parent ownership frees the widgets.
 */
#include "KoncentratorFr.h"

#include "CPort.h"
#include "Koncentrator.h"
#include "PortFr.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

KoncentratorFr::KoncentratorFr(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KoncentratorFr"));
    resize(183, 329);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_opis = new QLabel(QStringLiteral("Opis"), this);
    // A description containing markup is shown literally.
    m_opis->setTextFormat(Qt::PlainText);
    QFont font = m_opis->font();
    font.setWeight(87);
    m_opis->setFont(font);
    m_ulazni = new QLabel(QStringLiteral("Ulazni kanal"), this);
    m_izlazni = new QLabel(QStringLiteral("Izlazni kanali"), this);
    m_master = new PortFr(this);
    layout->addWidget(m_opis);
    layout->addWidget(m_ulazni);
    layout->addWidget(m_master);
    layout->addWidget(m_izlazni);
    // The loop variable is a reference to the pointer, so the assignment fills m_slaves itself.
    for (PortFr *&frame : m_slaves) {
        frame = new PortFr(this);
        layout->addWidget(frame);
    }
    layout->addStretch();
    setWindowTitle(tr("Form"));
}

PortFr *KoncentratorFr::slaveFrame(int channel) const
{
    return channel >= 0 && channel < Koncentrator::channelCount ? m_slaves[channel] : nullptr;
}

void KoncentratorFr::setKoncentrator(Koncentrator *koncentrator)
{
    m_koncentrator = koncentrator;
    // Passing null leaves the description and frames as they were.
    if (!koncentrator)
        return;
    m_opis->setText(koncentrator->opis());
    if (koncentrator->master())
        m_master->setPort(koncentrator->master());
    for (int channel = 0; channel < Koncentrator::channelCount; ++channel) {
        // A channel without a slave keeps whatever its frame had before.
        if (CPort *slave = koncentrator->slave(channel))
            m_slaves[channel]->setPort(slave);
    }
}

void KoncentratorFr::Prikazi()
{
    m_master->Prikazi();
    for (PortFr *frame : m_slaves)
        frame->Prikazi();
}

void KoncentratorFr::changeEvent(QEvent *event)
{
    // Only the window title goes through tr(), so the labels stay the same when the language
    // changes.
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Form"));
    QWidget::changeEvent(event);
}
