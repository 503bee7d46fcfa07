#include "OfflinePage.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWizard>

OfflinePage::OfflinePage(QWidget *parent)
    : QWizardPage(parent)
{
    setObjectName(QStringLiteral("OfflinePage"));
    setTitle(tr("VostranaPOS instalacija"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/RES/vostrana.png")));

    auto *label = new QLabel(tr("Odaberite vrstu instalacije"), this);
    label->setWordWrap(true);
    scenario = new QComboBox(this);
    scenario->setObjectName(QStringLiteral("scenario"));
    scenario->setEditable(true);
    scenario->addItems({QStringLiteral("pos_rs"), QStringLiteral("pos_me"), QStringLiteral("pos"), QStringLiteral("collector")});
    scenario->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addSpacing(20);
    layout->addWidget(scenario);
    layout->addSpacing(20);
}

bool OfflinePage::validatePage()
{
    wizard()->setProperty("scenario", scenario->currentText());
    return true;
}

int OfflinePage::nextId() const
{
    return -1;
}
