/*
 * Turns the typed text into bytes and shows each check value of them in its own field. A text
 * change enters through the slot, which parses the whole text again and hands the same bytes to
 * the checksum functions, so no state is kept between edits.
 */
#include "CrcKalkulator.h"
#include "ui_CrcKalkulator.h"

#include "Checksum.h"

#include <QEvent>

CrcKalkulator::CrcKalkulator(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CrcKalkulator)
{
    // setupUi also connects the text slot by its name, so renaming the slot or the lineEdit widget
    // breaks the updates without a compile error.
    ui->setupUi(this);
}

CrcKalkulator::~CrcKalkulator()
{
    delete ui;
}

void CrcKalkulator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

QByteArray CrcKalkulator::parse(const QString &text)
{
    uchar buffer[256];
    quint8 count = 0;
    quint8 pending = 0;
    bool digitPending = false;
    for (const QChar ch : text) {
        int value = -1;
        const ushort u = ch.unicode();
        if (u >= '0' && u <= '9')
            value = u - '0';
        else if (u >= 'A' && u <= 'F')
            value = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            value = u - 'a' + 10;
        if (value < 0) {
            digitPending = false;
            continue;
        }
        // A dropped lone digit may still be in pending, but two more digits shift it out of the
        // eight bits: "2 3b" goes 0x02, 0x23, 0x3B and stores only 0x3B.
        pending = quint8((pending << 4) + value);
        if (digitPending) {
            buffer[count++] = pending;
            pending = 0;
            digitPending = false;
        } else {
            digitPending = true;
        }
    }
    return QByteArray(reinterpret_cast<const char *>(buffer), count);
}

void CrcKalkulator::on_lineEdit_textChanged(QString text)
{
    const QByteArray bytes = parse(text);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int len = bytes.size();
    // Values are shown without leading zeros, so 0x0F87 appears as F87.
    auto hex = [](quint32 value) { return QString::number(value, 16).toUpper(); };
    ui->CRC8->setText(hex(crc8(data, len) & 0xFF));
    ui->CRC16->setText(hex(crc16Arc(data, len) & 0xFFFF));
    ui->CRC32->setText(hex(crc32(data, len)));
    ui->MODBus16->setText(hex(crc16Modbus(data, len) & 0xFFFF));
    ui->XModem16->setText(hex(crc16Ccitt(data, len) & 0xFFFF));
    ui->DNP16->setText(hex(crc16Dnp(data, len) & 0xFFFF));
    ui->MCU16->setText(hex(crc16Mcu(data, len) & 0xFFFF));
    ui->CXOR->setText(hex(quint32(checksumXor(data, len))));
    ui->CSUM32->setText(hex(quint32(checksumSum32(data, len))));
}
