/*
 * Builds the monitor window of a port in code and keeps it in step with the CPort handed to
 * setPort. Edits and clicks reach the port through slots that connectSlotsByName finds by object
 * name, so a widget's object name and its slot's name must change together. State comes back two
 * ways: port signals push packets and modem lines as they happen, while Prikazi copies times, open
 * state, log flags and lines when it is called. Typed bytes leave through PosaljiPaket, or are
 * injected through simPaket and return as a received packet, so they land in the same log.
 */
#include "PortW.h"

#include "CPort.h"
#include "IODeviceMonitorForm.h"
#include "TrafficFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char timeFormat[] = "HH:mm:ss.zzz";

// Cuts at the first NUL: the bytes "AB", NUL, "CD" give "AB", and a packet that starts with NUL
// gives an empty text. Latin-1 turns each byte into one character, so it cannot fail on a packet
// that ends in the middle of a UTF-8 sequence.
QString upToNul(const QByteArray &bytes, bool utf8)
{
    const int nul = bytes.indexOf('\0');
    const QByteArray head = nul < 0 ? bytes : bytes.left(nul);
    return utf8 ? QString::fromUtf8(head) : QString::fromLatin1(head);
}

QLabel *newLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

PortW::PortW(QWidget *parent)
    : QFrame(parent)
{
    // The widgets must exist before connectSlotsByName runs, because it searches the children by
    // object name; a widget added later would stay unconnected.
    buildForm();
    // Closing the window deletes it, so it has to be created with new, and a plain pointer to it
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::connectSlotsByName(this);
}

void PortW::buildForm()
{
    setObjectName(QStringLiteral("PortW"));
    resize(931, 458);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto *top = new QHBoxLayout(this);

    auto *left = new QGridLayout;
    m_otvori = new QToolButton(this);
    m_otvori->setObjectName(QStringLiteral("Otvori"));
    m_zatvori = new QToolButton(this);
    m_zatvori->setObjectName(QStringLiteral("Zatvori"));
    left->addWidget(m_otvori, 0, 0);
    left->addWidget(m_zatvori, 0, 1);

    // Hands the label back through the last argument because its text is set only in retranslate,
    // which needs the pointer again at each language change.
    auto addEdit = [&](int row, const char *name, const char *labelName, QLabel **label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        *label = newLabel(this, labelName);
        left->addWidget(*label, row, 0);
        left->addWidget(edit, row, 1);
        return edit;
    };
    m_opis = addEdit(1, "opis", "label_opis", &m_opisLabel);
    m_vrsta = addEdit(2, "vrsta", "label_vrsta", &m_vrstaLabel);
    m_adresa = addEdit(3, "adresa", "label_adresa", &m_adresaLabel);
    m_portEdit = addEdit(4, "port", "label_port", &m_portLabel);
    m_baud = addEdit(5, "baud", "label_baud", &m_baudLabel);

    // The value shows "-" until Prikazi first fills it in.
    auto addValue = [&](int row, const char *name, const char *labelName, QLabel **label) {
        auto *value = newLabel(this, name);
        value->setTextFormat(Qt::PlainText);
        value->setText(QStringLiteral("-"));
        *label = newLabel(this, labelName);
        left->addWidget(*label, row, 0);
        left->addWidget(value, row, 1);
        return value;
    };
    m_otvoren = addValue(6, "otvoren", "label_otvoren", &m_otvorenLabel);
    m_aktivan = addValue(7, "aktivan", "label_aktivan", &m_aktivanLabel);
    m_dtPrijem = addValue(8, "dtPrijem", "label_dtPrijem", &m_dtPrijemLabel);
    m_dtPredaja = addValue(9, "dtPredaja", "label_dtPredaja", &m_dtPredajaLabel);

    m_status = new QToolButton(this);
    // The slot for this button is on_toolButton_clicked, so the object name has to stay
    // "toolButton" although the member is called m_status.
    m_status->setObjectName(QStringLiteral("toolButton"));
    left->addWidget(m_status, 10, 0);

    auto addBox = [&](const char *name, bool bold) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QLatin1String(name));
        if (bold) {
            QFont font = box->font();
            font.setBold(true);
            box->setFont(font);
        }
        return box;
    };
    // Bold marks the two lines the user can drive; the four plain boxes below have no clicked slot
    // and only show what the port reports.
    m_rts = addBox("rts", true);
    m_dtr = addBox("dtr", true);
    m_cts = addBox("cts", false);
    m_dsr = addBox("dsr", false);
    m_dcd = addBox("dcd", false);
    m_rng = addBox("rng", false);
    left->addWidget(m_rts, 11, 0);
    left->addWidget(m_dtr, 11, 1);
    left->addWidget(m_cts, 12, 0);
    left->addWidget(m_dsr, 12, 1);
    left->addWidget(m_dcd, 13, 0);
    left->addWidget(m_rng, 13, 1);
    left->setRowStretch(14, 1);
    top->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *lines = new QGridLayout;
    m_logTX = addBox("logTX", false);
    m_ehoTX = addBox("ehoTX", false);
    m_predaja = new QLineEdit(this);
    m_predaja->setObjectName(QStringLiteral("Predaja"));
    m_txMode = new QComboBox(this);
    m_txMode->setObjectName(QStringLiteral("txMode"));
    m_logRX = addBox("logRX", false);
    m_ehoRX = addBox("ehoRX", false);
    m_prijem = new QLineEdit(this);
    m_prijem->setObjectName(QStringLiteral("Prijem"));
    m_rxMode = new QComboBox(this);
    m_rxMode->setObjectName(QStringLiteral("rxMode"));
    m_logMode = new QComboBox(this);
    m_logMode->setObjectName(QStringLiteral("logMode"));
    // The order IODeviceMonitorForm::applyMode numbers the modes in.
    const QStringList modes{"CRLF", "CR", "LF", "HEX", "-"};
    // A combo box selects its first item when filled, so both directions start in CRLF mode.
    m_txMode->addItems(modes);
    m_rxMode->addItems(modes);
    // render compares the chosen text with "HEX", so these entries must not be translated or
    // renamed without changing it too.
    m_logMode->addItems({"TEXT", "HEX"});
    lines->addWidget(m_logTX, 0, 0);
    lines->addWidget(m_ehoTX, 0, 1);
    lines->addWidget(m_predaja, 0, 2);
    lines->addWidget(m_txMode, 0, 3);
    lines->addWidget(m_logRX, 1, 0);
    lines->addWidget(m_ehoRX, 1, 1);
    lines->addWidget(m_prijem, 1, 2);
    lines->addWidget(m_rxMode, 1, 3);
    lines->addWidget(m_logMode, 1, 4);
    right->addLayout(lines);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("log"));
    m_log->setMaximumBlockCount(maxLogLines);
    right->addWidget(m_log, 1);
    top->addLayout(right, 1);

    setTabOrder(m_predaja, m_logTX);
    setTabOrder(m_logTX, m_prijem);
    setTabOrder(m_prijem, m_logRX);
    // Comes last because it writes to every label, button and check box created above.
    retranslate();
}

void PortW::retranslate()
{
    // m_port is still null when buildForm calls this, which gives the neutral title. Later the
    // title is the port's own description, which is not translated.
    setWindowTitle(m_port ? m_port->opis() : tr("Frame"));
    m_otvori->setText(tr("Otvori"));
    m_zatvori->setText(tr("Zatvori"));
    m_opisLabel->setText(tr("Opis"));
    m_vrstaLabel->setText(tr("Vrsta"));
    m_adresaLabel->setText(tr("Adresa"));
    m_portLabel->setText(tr("Port"));
    m_baudLabel->setText(tr("Baud"));
    m_otvorenLabel->setText(tr("Otvoren"));
    m_aktivanLabel->setText(tr("Aktivan"));
    m_dtPrijemLabel->setText(tr("Vrijeme RX"));
    m_dtPredajaLabel->setText(tr("Vrijeme TX"));
    m_status->setText(tr("Status"));
    m_rts->setText(tr("RTS (7)"));
    m_dtr->setText(tr("DTR (4)"));
    m_cts->setText(tr("CTS (8)"));
    m_dsr->setText(tr("DSR (6)"));
    m_dcd->setText(tr("DCD (1)"));
    m_rng->setText(tr("RNG (9)"));
    m_logTX->setText(tr("Log TX"));
    m_ehoTX->setText(tr("eho"));
    m_logRX->setText(tr("Log RX"));
    m_ehoRX->setText(tr("eho"));
}

void PortW::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

// Moves the window to another port, or to none with null. With null the fields keep their last
// contents, and the control slots do nothing because each one tests m_port first.
void PortW::setPort(CPort *port)
{
    if (m_port) {
        disconnect(m_port, nullptr, this, nullptr);
        // The line above covers only signals going from the port to this window. This connection
        // runs the other way; left in place, injected bytes would still reach the old port.
        disconnect(this, &PortW::simPaket, m_port, &CPort::StigaoPaket);
    }
    // Must be set before the widgets are filled. Filling them fires the toggled and textChanged
    // slots, which write to m_port: now they put back the values just read from the new port,
    // whereas earlier they would overwrite the old port's settings.
    m_port = port;
    if (!port)
        return;
    m_logRX->setChecked(port->logRx());
    m_logTX->setChecked(port->logTx());
    connect(port, &CPort::StigaoPaket, this, &PortW::StigaoPaket);
    connect(port, &CPort::PoslatPaket, this, &PortW::PoslatPaket);
    connect(port, &CPort::OnDTR, m_dtr, &QCheckBox::setChecked);
    connect(port, &CPort::OnDSR, m_dsr, &QCheckBox::setChecked);
    connect(port, &CPort::OnRTS, m_rts, &QCheckBox::setChecked);
    connect(port, &CPort::OnCTS, m_cts, &QCheckBox::setChecked);
    connect(port, &CPort::OnDCD, m_dcd, &QCheckBox::setChecked);
    connect(port, &CPort::OnRNG, m_rng, &QCheckBox::setChecked);
    // Injected bytes reach every receiver of the port as received bytes.
    connect(this, &PortW::simPaket, port, &CPort::StigaoPaket);
    const QString opis = port->opis();
    const QString adresa = port->adresa();
    setWindowTitle(opis);
    m_opis->setText(opis);
    m_adresa->setText(adresa);
    m_portEdit->setText(QString::number(port->ipPort()));
    m_baud->setText(QString::number(port->baud()));
    m_vrsta->setText(QString::number(port->vrsta()));
}

// Takes a snapshot of the port's state. It leaves the editable settings alone, so a refresh does
// not disturb text being typed.
void PortW::Prikazi()
{
    if (!m_port) {
        // This fires on_adresa_textChanged, which ignores it because there is no port, so the "?"
        // is never stored as an address.
        m_adresa->setText(QStringLiteral("?"));
        return;
    }
    m_dtPredaja->setText(m_port->txTime().toString(QLatin1String(timeFormat)));
    m_dtPrijem->setText(m_port->rxTime().toString(QLatin1String(timeFormat)));
    m_otvoren->setText(QString::number(m_port->isOpen() ? 1 : 0));
    m_aktivan->setText(QString::number(m_port->isFinished() ? 0 : 1));
    m_logRX->setChecked(m_port->logRx());
    m_logTX->setChecked(m_port->logTx());
    // setChecked emits toggled but not clicked. The DTR and RTS slots listen to clicked, so
    // showing a line's state here does not drive the line.
    m_dtr->setChecked(m_port->line(CPort::DTR));
    m_rts->setChecked(m_port->line(CPort::RTS));
    m_cts->setChecked(m_port->line(CPort::CTS));
    m_dsr->setChecked(m_port->line(CPort::DSR));
    m_rng->setChecked(m_port->line(CPort::RNG));
    m_dcd->setChecked(m_port->line(CPort::DCD));
}

// --- controls

void PortW::on_Otvori_clicked()
{
    // m_port is a QPointer and turns null when the port is destroyed, so the test also covers a
    // window that outlives its port.
    if (m_port && !m_port->isOpen())
        m_port->Otvori();
}

void PortW::on_Zatvori_clicked()
{
    if (m_port && m_port->isOpen())
        m_port->Zatvori();
}

void PortW::on_opis_textChanged(const QString &text)
{
    if (m_port)
        m_port->setOpis(text);
}

void PortW::on_adresa_textChanged(const QString &text)
{
    if (m_port)
        m_port->setAdresa(text);
}

void PortW::on_vrsta_textChanged(const QString &text)
{
    // toInt gives 0 for empty or non-numeric text, so clearing the field sets the value 0.
    if (m_port)
        m_port->setVrsta(text.toInt());
}

void PortW::on_port_textChanged(const QString &text)
{
    if (m_port)
        m_port->setIpPort(text.toInt());
}

void PortW::on_baud_textChanged(const QString &text)
{
    // Runs at each keystroke: typing 9600 into an empty field sets 9, 96, 960 and then 9600.
    if (m_port)
        m_port->setBaud(text.toInt());
}

void PortW::on_logRX_toggled(bool on)
{
    // Bound to toggled, so it also runs when setPort or Prikazi changes the box; it then only
    // writes back the value the port just gave.
    if (m_port)
        m_port->setLogRx(on);
}

void PortW::on_logTX_toggled(bool on)
{
    if (m_port)
        m_port->setLogTx(on);
}

void PortW::on_ehoRX_clicked(bool on)
{
    if (m_port)
        m_port->setEhoRx(on);
}

void PortW::on_ehoTX_clicked(bool on)
{
    if (m_port)
        m_port->setEhoTx(on);
}

void PortW::on_dtr_clicked(bool on)
{
    if (m_port)
        m_port->setDTR(on);
}

void PortW::on_rts_clicked(bool on)
{
    if (m_port)
        m_port->setRTS(on);
}

void PortW::on_toolButton_clicked()
{
    if (m_port)
        m_port->lineStatus();
}

// --- typed lines: the same escapes and line modes as the port monitor's,
// whose mode lists are in the same order

void PortW::on_Predaja_returnPressed()
{
    // Escapes are replaced first, so the line mode works on the resulting bytes and not on the
    // typed backslash sequences.
    const QByteArray bytes = IODeviceMonitorForm::applyMode(
        IODeviceMonitorForm::replaceEscapes(m_predaja->displayText().toUtf8()), m_txMode->currentIndex());
    // The bytes are already taken, so the line can be emptied; without a port they are dropped.
    m_predaja->clear();
    if (m_port)
        m_port->PosaljiPaket(bytes);
}

void PortW::on_Prijem_returnPressed()
{
    const QByteArray bytes = IODeviceMonitorForm::applyMode(m_prijem->displayText().toUtf8(), m_rxMode->currentIndex());
    m_prijem->clear();
    // setPort ties this signal to the port's StigaoPaket, which also feeds this window's log.
    // Without a port nothing is connected and the bytes go nowhere.
    emit simPaket(bytes);
}

// --- traffic log (plain text: device bytes are never read as markup)

QString PortW::render(const QByteArray &pkt, bool utf8) const
{
    if (m_logMode->currentText() != QLatin1String("HEX"))
        return upToNul(pkt, utf8);
    QString hex;
    // Every pair gets a leading space, so packets that share a log line stay separated: bytes 0x0A
    // and 0xFF give " 0A FF". Without the uchar cast, 0xFF would be negative where char is signed
    // and would print as more than two digits.
    for (const char byte : pkt)
        hex += QLatin1Char(' ') + QString::number(uchar(byte), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    return hex;
}

void PortW::StigaoPaket(QByteArray pkt)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A new stamped line starts after a sent packet or a pause; otherwise the packet continues the
    // current line. m_lastRx moves with every packet, so the pause counts from the previous packet
    // and not from the stamp.
    if (m_lastWasSent || TrafficFormat::gapExceeded(m_lastRx, now, runOnMs)) {
        m_log->appendPlainText(now.time().toString(QStringLiteral("HH:mm:ss.zzz <- ")));
        // appendPlainText leaves the widget's cursor where it was, and insertPlainText below
        // writes at that cursor.
        m_log->moveCursor(QTextCursor::End);
    }
    m_lastRx = now;
    m_log->insertPlainText(render(pkt, false));
    m_lastWasSent = false;
}

void PortW::PoslatPaket(QByteArray pkt)
{
    // Read as UTF-8 because typed lines are sent as UTF-8. Each sent packet gets its own stamped
    // line.
    m_log->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz -> ")) + render(pkt, true));
    m_log->moveCursor(QTextCursor::End);
    // Makes the next received packet start a new line instead of running on behind the sent one.
    m_lastWasSent = true;
}
