/*
 * Lets the user choose or type the scenario of a local installation and accepts it only if every
 * name in it has a script. missingScripts() looks each name up among the embedded SQL resources
 * for the current database type. validatePage() either reports the missing names in a modal box
 * and stays, or stores the text in the wizard's scenario property.
 */
#include "OfflinePage.h"

#include "Baza.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QMessageBox>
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
    // What is typed stays as typed: an inline completion would turn "pos"
    // into "pos_rs" (the first name it starts) and install another till.
    scenario->setCompleter(nullptr);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addSpacing(20);
    layout->addWidget(scenario);
    layout->addSpacing(20);
}

QStringList OfflinePage::missingScripts(const QString &names)
{
    QStringList missing;
    // split() keeps empty parts: "pos,,collector" gives three names, the middle one empty and so
    // missing. An empty text gives one empty name, so leaving the box blank is refused too.
    const QStringList list = names.split(QLatin1Char(','));
    for (const QString &name : list) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty()
            || !QFile::exists(QStringLiteral(":/sql/sql/") + Baza::dbType + QLatin1Char('/') + trimmed + QStringLiteral(".sql")))
            missing << trimmed;
    }
    return missing;
}

bool OfflinePage::validatePage()
{
    // A scenario without a script would install nothing and bring the
    // wizard back without a word: say which one and stay here.
    const QString names = scenario->currentText();
    const QStringList missing = missingScripts(names);
    if (!missing.isEmpty()) {
        QStringList shown;
        // An empty name would appear as a bare pair of quotes, so it gets wording of its own.
        for (const QString &name : missing)
            shown << (name.isEmpty() ? tr("(prazan naziv)") : QLatin1Char('"') + name + QLatin1Char('"'));
        qWarning() << "Instalacija: nema skripte za scenario" << missing << Baza::dbType;
        // Both values go in through a single arg() call, so a typed name that contains "%2" is not
        // taken for the second place marker.
        QMessageBox box(QMessageBox::Warning, tr("VostranaPOS instalacija"),
                        tr("Za scenario %1 ne postoji skripta za bazu %2.").arg(shown.join(QStringLiteral(", ")), Baza::dbType),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("missingScenario"));
        box.exec();
        return false;
    }
    // The whole comma list is stored as typed; the trimming in missingScripts() touched only its
    // own copies.
    wizard()->setProperty("scenario", names);
    return true;
}

int OfflinePage::nextId() const
{
    return -1;
}
