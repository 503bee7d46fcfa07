/*
 * Diagnostic window over one Camel driver: it shows the status flags, logs packets both ways and
 * sends commands from buttons. All buttons but on_PosaljiHEX_clicked() go through queue(), which
 * fills the driver's ring and marks it busy; the bytes leave later, when the driver's roll call
 * writes them. Packets come back through PaketTX() and PaketRX(), while flags and ring positions
 * change on screen only when Prikazi() is called. Until setCamel() has run, buttons and refresh do
 * nothing.
 */
#include "CamelW.h"
#include "ui_CamelW.h"

#include "CPort.h"
#include "Camel.h"
#include "PacketLog.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QRandomGenerator>

#include <iterator>

namespace {

// Where each field of an information reply lies in the reply text,
// counted from its leading "S".
struct Slice
{
    // Object name of the line edit that shows the slice; fillInfo() looks it up at run time.
    const char *field;
    int first;
    int length;
};

// One position is left out between neighbouring slices: S10 covers 2 to 3, S11 covers 5 to 17, S12
// starts at 19.
const Slice info1[] = {{"S10", 2, 2}, {"S11", 5, 13}, {"S12", 19, 8}, {"S13", 28, 4}, {"S14", 33, 8},
                       {"S15", 42, 8}, {"S16", 51, 13}, {"S17", 65, 13}, {"S18", 79, 6}, {"S19", 86, 6}};
const Slice info2[] = {{"S21", 2, 13}, {"S22", 16, 13}, {"S23", 30, 4}, {"S24", 35, 3}, {"S25", 39, 1}};
const Slice info3[] = {{"S30", 2, 4}, {"S31", 7, 4}, {"S32", 12, 4}, {"S33", 17, 4}, {"S34", 22, 4},
                       {"S35", 27, 4}, {"S36", 32, 4}, {"S37", 37, 4}, {"S38", 42, 4}, {"S39", 47, 40}};

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

CamelW::CamelW(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CamelW)
{
    ui->setupUi(this);
}

CamelW::~CamelW()
{
    delete ui;
}

void CamelW::setCamel(Camel *camel)
{
    this->camel = camel;
    // Signals and slots are matched by text at run time, so a renamed one still compiles and fails
    // only with a warning.
    connect(camel, SIGNAL(StigaoPaket(QByteArray)), this, SLOT(PaketRX(QByteArray)));
    connect(camel, SIGNAL(PoslatPaket(QByteArray)), this, SLOT(PaketTX(QByteArray)));
}

// Only two adjacent hex digits make a byte; any other character drops a pending single digit. "02
// 36" gives both bytes, "2 36" gives just 0x36, and a lone digit at the end is lost.
QByteArray CamelW::hexBytes(const QString &text)
{
    // The printer's command buffer counts its bytes in one byte.
    constexpr int maxBytes = 255;
    QByteArray bytes;
    int high = -1;
    for (const QChar c : text) {
        const int value = hexValue(c);
        if (value < 0) {
            high = -1;
            continue;
        }
        if (high < 0) {
            high = value;
            continue;
        }
        if (bytes.size() == maxBytes)
            break;
        bytes.append(char(high * 16 + value));
        high = -1;
    }
    return bytes;
}

// --- display

void CamelW::Prikazi()
{
    Prikazi(100);
}

// The number is ignored; both overloads read the flags once, at the call.
void CamelW::Prikazi(int)
{
    if (!camel)
        return;
    const QList<QPair<QCheckBox *, bool>> boxes = {
        {ui->fpOtvoren, camel->fpOtvoren}, {ui->senzorFioke, camel->senzorFioke},
        {ui->nemaFirme, camel->nemaFirme}, {ui->otvorenFiskalni, camel->otvorenFiskalni},
        {ui->otvorenNefiskalni, camel->otvorenNefiskalni}, {ui->bufferPun, camel->bufferPun},
        {ui->memorijaPuna, camel->memorijaPuna}, {ui->memorijaPriKraju, camel->memorijaPriKraju},
        {ui->fiskalniMod, camel->fiskalniMod}, {ui->errOpstaGreska, camel->errOpstaGreska},
        {ui->errDisplej, camel->errDisplej}, {ui->errMemorijaPuna, camel->errMemorijaPuna},
        {ui->errPapir, camel->errPapir}, {ui->errGreskaMemorije, camel->errGreskaMemorije},
        {ui->errKomanda, camel->errKomanda}, {ui->errFiskalnaGreska, camel->errFiskalnaGreska},
        {ui->errPorez, camel->errPorez}, {ui->errIznos, camel->errIznos},
        {ui->errKorisnik, camel->errKorisnik}};
    for (const auto &box : boxes)
        box.first->setChecked(box.second);
    // Write index, then read index: 5/3 means two commands pending, equal numbers an empty ring.
    ui->rxtxbr->setText(QStringLiteral("RX-TX %1/%2").arg(camel->upis).arg(camel->citanje));
}

void CamelW::PaketRX(QByteArray paket)
{
    lastPacket = paket;
    PacketLog::append(ui->Odgovor, paket, false);
    // The driver starts its status replies with "SS" or "S0", which match no group in fillInfo(),
    // so those are only logged.
    if (lastPacket.size() >= 2 && lastPacket.at(0) == 'S')
        fillInfo(lastPacket.at(1));
}

void CamelW::PaketTX(QByteArray paket)
{
    PacketLog::append(ui->Odgovor, paket, true);
}

void CamelW::fillInfo(char group)
{
    const Slice *slices = nullptr;
    int count = 0;
    switch (group) {
    case '1':
        slices = info1;
        count = int(std::size(info1));
        break;
    case '2':
        slices = info2;
        count = int(std::size(info2));
        break;
    case '3':
        slices = info3;
        count = int(std::size(info3));
        break;
    default:
        return;
    }
    qCritical() << lastPacket;
    for (int i = 0; i < count; ++i) {
        // A reply shorter than the table yields empty slices, which clear the remaining fields
        // instead of leaving old text in them.
        QByteArray slice = lastPacket.mid(slices[i].first, slices[i].length);
        const int zero = slice.indexOf('\0');
        if (zero >= 0)
            slice.truncate(zero);
        if (auto *field = findChild<QLineEdit *>(QLatin1String(slices[i].field)))
            field->setText(QString::fromUtf8(slice));
    }
}

void CamelW::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

// --- buttons: each queues on the driver and starts its job

void CamelW::queue(const std::function<void(Camel &)> &commands)
{
    // Commands go in before Zauzmi(), because a roll call that finds the driver busy with an empty
    // ring ends the job.
    if (!camel)
        return;
    commands(*camel);
    camel->Zauzmi();
}

void CamelW::on_ENQ_clicked() { queue([](Camel &c) { c.PosaljiENQ(); }); }
// Unlike ENQ, a DC1 reply saying the printer is not open makes the driver put the open and log-in
// commands in front of the ring.
void CamelW::on_ENQ2_clicked() { queue([](Camel &c) { c.PosaljiDC1(); }); }
void CamelW::on_info1_clicked() { queue([](Camel &c) { c.Info1(); }); }
void CamelW::on_info2_clicked() { queue([](Camel &c) { c.Info2(); }); }
void CamelW::on_info3_clicked() { queue([](Camel &c) { c.Info3(); }); }
void CamelW::on_XIzvjestaj_clicked() { queue([](Camel &c) { c.XIzvjestaj(); }); }
void CamelW::on_ZIzvjestaj_clicked() { queue([](Camel &c) { c.ZIzvjestaj(); }); }
void CamelW::on_Artikli_clicked() { queue([](Camel &c) { c.Artikli(); }); }
void CamelW::on_ZatvoriStampac_clicked() { queue([](Camel &c) { c.ZatvoriStampac(); }); }
void CamelW::on_OdjaviKasira_clicked() { queue([](Camel &c) { c.OdjaviKasira(); }); }

void CamelW::on_OtvoriStampac_clicked()
{
    // Text that is no number becomes 0, which the driver accepts as "o00"; ids outside 0 to 99 are
    // refused, and an empty password selects the configured one.
    queue([this](Camel &c) { c.OtvoriStampac(ui->idStampaca->text().toInt(), ui->lozinka->text()); });
}

void CamelW::on_PrijaviKasira_clicked()
{
    queue([this](Camel &c) { c.PrijaviKasira(ui->lozinka->text()); });
}

void CamelW::on_DefinisiKasira_clicked()
{
    queue([this](Camel &c) {
        // The texts are joined without separators: id 01, password 12345 and name Ana queue
        // "PC0112345Ana".
        c.DodajKomandu("PC" + ui->idKasira->text().toUtf8() + ui->lozinka->text().toUtf8()
                       + ui->imeKasira->text().toUtf8());
    });
}

void CamelW::on_PosaljiKomandu_clicked()
{
    // Hex 53 with parameter 1 queues "S1", the same command as Info1(). The first byte decides
    // whether the driver frames it.
    queue([this](Camel &c) { c.DodajKomandu(hexBytes(ui->komanda->text()) + ui->parametri->text().toUtf8()); });
}

void CamelW::on_toolButton_3_clicked()
{
    queue([](Camel &c) {
        c.PosaljiDC1();
        c.PosaljiENQ();
        // The number must be set before the closing command is acknowledged: that ACK reports it
        // as printed and resets it, while a job ended earlier by Oslobodi() reports it as not
        // printed.
        c.brojRacuna = QRandomGenerator::global()->bounded(32768);
        c.OtvoriRacun();
        c.ProdajArtikal(1, 1.0f);
        c.ZatvoriRacun('8');
    });
}

// The driver does not record this packet, so it judges the reply by the last packet it wrote
// itself, and the log shows no sent line.
void CamelW::on_PosaljiHEX_clicked()
{
    if (!camel)
        return;
    // Straight to the line: no ring, no frame, no busy state.
    if (CPort *port = camel->port())
        port->PosaljiPaket(hexBytes(ui->komanda->text()));
    else
        PaketRX("?Stampac nema port!");
}
