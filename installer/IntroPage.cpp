/*
 * Turns the checked kind of installation into the wizard's country and scenario properties and a
 * locale in the settings. Later pages learn the choice from those two properties. An empty
 * scenario marks the local kind: nextId() reads it and branches to the offline page instead of the
 * login.
 */
#include "IntroPage.h"

#include "SettingsFile.h"
#include "VostranaInstaller.h"

#include <QDebug>
#include <QLabel>
#include <QRadioButton>
#include <QSslSocket>
#include <QVBoxLayout>
#include <QWizard>

IntroPage::IntroPage(QWidget *parent)
    : QWizardPage(parent)
{
    setObjectName(QStringLiteral("IntroPage"));
    setTitle(tr("VostranaPOS instalacija"));
    setSubTitle(tr("Vrsta instalacije"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/RES/vostrana.png")));

    QString intro = tr("Izaberite vrstu <i>VostranaPOS</i>&trade; instalacije.");
    // Missing SSL is only announced in the label; the local installation can still be chosen.
    if (!QSslSocket::supportsSsl())
        intro += QStringLiteral(" SSL SUPPORT MISSING!");
    m_label = new QLabel(intro, this);
    m_label->setWordWrap(true);

    // The four buttons share the page as parent, which makes them exclusive: checking one unchecks
    // the others.
    serbian = new QRadioButton(tr("ESIR verzija (Srbija)"), this);
    montenegrin = new QRadioButton(tr("EFI verizija (Crna Gora)"), this);
    bosnian = new QRadioButton(tr("FP verizija (BiH)"), this);
    local = new QRadioButton(tr("Lokalna (offline) instalacija"), this);
    serbian->setObjectName(QStringLiteral("serbian"));
    montenegrin->setObjectName(QStringLiteral("montenegrin"));
    bosnian->setObjectName(QStringLiteral("bosnian"));
    local->setObjectName(QStringLiteral("local"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(bosnian);
    layout->addWidget(montenegrin);
    layout->addWidget(serbian);
    layout->addWidget(local);
}

bool IntroPage::validatePage()
{
    // A settings file that does not parse is reported and left alone.
    SettingsFile settings;
    // One row per button. The Serbian one gives "rs", "pos_rs" and "sr-Cyrl-RS"; the local one
    // gives "me" with an empty scenario, which OfflinePage fills in later.
    struct Kind {
        QRadioButton *button;
        const char *country;
        const char *scenario;
        const char *locale;
    } kinds[] = {
        {montenegrin, "me", "pos_me", "sr-Latn-ME"},
        {serbian, "rs", "pos_rs", "sr-Cyrl-RS"},
        {bosnian, "ba", "pos_ba", "sr-Latn-ME"},
        {local, "me", "", "sr-Latn-ME"},
    };
    for (const Kind &k : kinds) {
        if (!k.button->isChecked())
            continue;
        wizard()->setProperty("country", QString::fromLatin1(k.country));
        wizard()->setProperty("scenario", QString::fromLatin1(k.scenario));
        settings.setValue(QStringLiteral("application/locale"), QString::fromLatin1(k.locale));
        return true;
    }
    // With no button checked the page stays open and neither the properties nor the locale change.
    return false;
}

int IntroPage::nextId() const
{
    // QWizard can ask for the next page before validatePage() has run. The unset property then
    // reads as empty and gives Offline, so the answer counts only after the choice is confirmed.
    const QString scenario = wizard() ? wizard()->property("scenario").toString() : QString();
    qDebug() << scenario;
    return scenario.isEmpty() ? VostranaInstaller::Offline : VostranaInstaller::Login;
}
