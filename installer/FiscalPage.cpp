/*
 * Asks for the fiscal server's address and the card PIN and puts both into Baza::sqlVariables
 * under fixed names when the page is confirmed. The address box is refilled on entry from the
 * wizard's country property, so that property has to be set by an earlier page. The wizard ends
 * here, as nextId() gives -1.
 */
#include "FiscalPage.h"

#include "Baza.h"
#include "ScriptValue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWizard>

const char *const FiscalPage::localController = "http://127.0.0.1:17878/api/v3/";

FiscalPage::FiscalPage(QWidget *parent)
    : QWizardPage(parent)
{
    setObjectName(QStringLiteral("FiscalPage"));
    setTitle(tr("VostranaPOS instalacija"));
    setSubTitle(tr("Podešavanje parametara za fiskalizaciju"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/RES/vostrana.png")));

    auto *urlLabel = new QLabel(tr("Adresa servera za fiskalizaciju"), this);
    urlLabel->setWordWrap(true);
    url = new QComboBox(this);
    url->setObjectName(QStringLiteral("url"));
    url->setEditable(true);
    auto *pinLabel = new QLabel(tr("PIN (za pametnu karticu)"), this);
    pin = new QLineEdit(this);
    pin->setObjectName(QStringLiteral("pin"));
    // The PIN unlocks the card that signs every receipt: not for onlookers.
    pin->setEchoMode(QLineEdit::Password);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(urlLabel);
    layout->addWidget(url);
    layout->addWidget(pinLabel);
    layout->addWidget(pin);
}

void FiscalPage::initializePage()
{
    // Each entry starts from an empty box, so an address typed on an earlier visit does not linger
    // under another country.
    url->clear();
    url->clearEditText();
    const QString country = wizard() ? wizard()->property("country").toString() : QString();
    // For a country other than "rs" the box stays empty but can still be typed into.
    if (country != QLatin1String("rs"))
        return;
    // No sandbox controller is proposed: its address is the tax
    // authority's to give; any address can be typed.
    url->addItem(QString::fromLatin1(localController));
    url->setCurrentIndex(0);
}

bool FiscalPage::validatePage()
{
    // Inserting under the same key replaces the value, so confirming the page again leaves only
    // the latest entries.
    Baza::sqlVariables.insert(QStringLiteral("Adresa za fiskalizaciju"), ScriptValue::property(url->currentText()));
    Baza::sqlVariables.insert(QStringLiteral("PIN za pametnu karticu"), ScriptValue::property(pin->text()));
    return true;
}

int FiscalPage::nextId() const
{
    return -1;
}
