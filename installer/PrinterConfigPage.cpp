/*
 * Asks which receipt printer the till uses and how it is connected, and turns the answers into
 * variables for the scenario script. The constructor sets up a table of settings per model and
 * fills the connection box from PrinterConnection::kinds(); choosing a kind puts its example into
 * the address field. On the way forward validatePage() has PrinterConnection::parse() take the
 * address apart, then either shows the reason for a refusal or writes the values to
 * Baza::sqlVariables. The wizard's "country" property decides the value stored for the receipt
 * printer and whether the fiscal page follows.
 */
#include "PrinterConfigPage.h"

#include "Baza.h"
#include "ScriptValue.h"
#include "VostranaInstaller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWizard>

PrinterConfigPage::PrinterConfigPage(QWidget *parent)
    : QWizardPage(parent)
{
    setObjectName(QStringLiteral("PrinterConfigPage"));
    setTitle(tr("VostranaPOS instalacija"));
    setSubTitle(tr("Podešavanje štampača"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/RES/vostrana.png")));

    // The models' settings, in the order the script labels are written.
    m_columns = {
        {"Sirina papira mm", {"80", "58", "80", "58"}},
        {"Linija teksta znakova", {"48", "32", "48", "31"}},
        {"Sirina papira px", {"576", "384", "576", "384"}},
        {"QR Veličina", {"4", "4", "4", "4"}},
        {"QR Komanda", {"0", "0", "0", "0"}},
        {"QR Korekcija", {"49", "49", "49", "49"}},
        {"Komanda za sliku", {"27", "27", "27", "29"}},
        {"Printer Encoding", {"IBM852", "IBM852", "UTF-8", "IBM852"}},
        {"Printer Code Page", {"18", "18", "0", "10"}},
    };
    // The connection box is filled from this list in the same order, so a box index is also an
    // index into m_kinds.
    m_kinds = PrinterConnection::kinds();

    enabled = new QCheckBox(tr("Termalni štamač"), this);
    enabled->setObjectName(QStringLiteral("enabled"));
    enabled->setChecked(true);
    frame = new QFrame(this);
    model = new QComboBox(frame);
    model->setObjectName(QStringLiteral("model"));
    // The position here selects the value in each list of m_columns, so a model added or moved
    // needs the same change in all of them. Z91 58mm is index 3: 31 characters, 384 px, code page
    // 10.
    model->addItems({QStringLiteral("ESC/POS 80mm"), QStringLiteral("ESC/POS 58mm"), QStringLiteral("Datecs EP700 80mm"),
                     QStringLiteral("Z91 58mm")});
    connection = new QComboBox(frame);
    connection->setObjectName(QStringLiteral("connection"));
    for (const PrinterConnection::Kind &k : qAsConst(m_kinds))
        connection->addItem(k.name);
    address = new QLineEdit(frame);
    address->setObjectName(QStringLiteral("address"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);

    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(new QLabel(tr("Model"), frame));
    inner->addWidget(model);
    inner->addWidget(new QLabel(tr("Način povezivanja"), frame));
    inner->addWidget(connection);
    inner->addWidget(new QLabel(tr("Adresa/naziv porta"), frame));
    inner->addWidget(address);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(enabled);
    layout->addWidget(frame);
    layout->addWidget(status);

    connect(connection, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PrinterConfigPage::onPortChanged);
    connect(enabled, &QCheckBox::toggled, frame, &QWidget::setEnabled);
    // Filling the box selected index 0 before the signal was connected, so the first example is
    // set by hand.
    onPortChanged(connection->currentIndex());
}

// Overwrites a typed address whenever the kind changes. An empty box reports -1, which clears the
// field.
void PrinterConfigPage::onPortChanged(int index)
{
    if (index < 0 || index >= m_kinds.size()) {
        address->setText(QString());
        return;
    }
    address->setText(m_kinds.at(index).example);
    address->setPlaceholderText(m_kinds.at(index).example);
}

bool PrinterConfigPage::validatePage()
{
    const int kind = connection->currentIndex();
    const QString portClass = kind >= 0 && kind < m_kinds.size() ? m_kinds.at(kind).portClass : QString();
    PrinterConnection port;
    // An unused printer's address is kept as it is; only a printer in use
    // must be reachable.
    if (!port.parse(portClass, address->text()) && enabled->isChecked()) {
        status->setText(port.error);
        qWarning() << objectName() << port.error;
        return false;
    }
    // parse() comes first in the condition so that port is filled for an unticked box too:
    // "/dev/ttyS0:9600" still gives the address /dev/ttyS0 and the speed 9600.
    status->clear();
    const int on = enabled->isChecked() ? 1 : 0;
    QVariantMap &v = Baza::sqlVariables;
    v.insert(QStringLiteral("Klasa Port za fp"), portClass);
    // The only typed value stored as text, so the only one escaped: "Bar 5%" is written as "Bar
    // 5%25".
    v.insert(QStringLiteral("Port za fiskalni adresa"), ScriptValue::property(port.address));
    v.insert(QStringLiteral("Brzina porta za fp"), port.baudRate);
    v.insert(QStringLiteral("TCP port za fp"), port.tcpPort);
    v.insert(QStringLiteral("Enable ESC/POS"), on);
    const int row = model->currentIndex();
    for (const Column &c : qAsConst(m_columns))
        v.insert(QString::fromUtf8(c.label), c.values.value(row));
    v.insert(QStringLiteral("PortAktivan"), on);
    const QString country = wizard() ? wizard()->property("country").toString() : QString();
    v.insert(QStringLiteral("Štampač računa"),
             country == QLatin1String("rs") ? QStringLiteral("ESIRThermalPrinter") : QStringLiteral("EFIThermalPrinter"));
    return true;
}

// -1 tells QWizard that this is the last page, so Finish takes the place of Next.
int PrinterConfigPage::nextId() const
{
    const QString country = wizard() ? wizard()->property("country").toString() : QString();
    return country == QLatin1String("rs") ? int(VostranaInstaller::Fiscal) : -1;
}
