/*
 * Answers a point-of-sale system frame by frame while a receipt is built up from the requests.
 * read() sends each frame to the handler of its opcode: the header resets the state of the check,
 * details and the summary add lines and payments, and the trailer hands the receipt over. The
 * printer's outcome comes back through receiptCompleted() or receiptFailed() into checkState,
 * which the status polls report. A refused detail or summary leaves its reason in m_checkError
 * until the next accepted header, so the trailer fails too.
 */
#include "MicrosImport.h"

#include "FPReceipt.h"
#include "FiscalPrinter.h"
#include "IntakeItems.h"
#include "Item.h"
#include "ItemModel.h"
#include "MicrosFrame.h"
#include "Payment.h"
#include "Receipt.h"
#include "ReceiptItem.h"
#include "ReceiptItemsModel.h"
#include "ReceiptPaymentsModel.h"

#include <QDebug>

using MicrosFrame::Field;

namespace {

// Used for the log only: the bytes 0x47 and 0x01 read as "47 01".
QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex(' ');
}

} // namespace

MicrosImport::MicrosImport(QObject *parent)
    : FiscalImport(parent)
{
}

void MicrosImport::setServiceChargeItem(int serviceChargeItem)
{
    // An unchanged value emits nothing, so properties bound to each other do not keep triggering
    // one another.
    if (m_serviceChargeItem == serviceChargeItem)
        return;
    m_serviceChargeItem = serviceChargeItem;
    emit serviceChargeItemChanged(serviceChargeItem);
}

void MicrosImport::read(QByteArray data)
{
    beginRequest();
    qDebug().noquote() << "Zahtjev " << hex(data);
    // A frame without an opcode is dropped without a reply, since a reply has to repeat the
    // opcode.
    if (!MicrosFrame::hasHeader(data)) {
        qWarning() << objectName() << "Prekratak zahtjev odbacen" << hex(data);
        return;
    }
    const char opcode = MicrosFrame::opcode(data);
    // A poll is told by its kind byte before the opcode is looked at, so it never reaches a
    // request handler; the opcode it carries is only repeated in the answer. While checkState is 0
    // the answer is success with goingOn, which tells the other side that no outcome is known yet.
    if (MicrosFrame::kind(data) == MicrosFrame::statusPoll) {
        if (checkState == 1)
            writeResponse(opcode, true, MicrosFrame::finalAnswer);
        else if (checkState == -1)
            writeResponse(opcode, false, MicrosFrame::finalAnswer);
        else
            writeResponse(opcode, true, MicrosFrame::goingOn);
        return;
    }
    switch (opcode) {
    case MicrosFrame::Init: initRequest(data); break;
    case MicrosFrame::Header: headerRequest(data); break;
    case MicrosFrame::Detail: detailRequest(data); break;
    case MicrosFrame::Summary: summaryRequest(data); break;
    case MicrosFrame::Trailer: trailerRequest(data); break;
    // An unknown opcode is logged and gets no reply.
    default: qWarning() << objectName() << "Nepoznat upit " << int(quint8(opcode)); break;
    }
}

// An unknown tag does not fail the request: it is logged and the remaining fields are still read.
void MicrosImport::unknownField(quint8 tag, const QByteArray &value)
{
    qWarning() << objectName() << "NEPOZNATA KOMANDA" << QByteArray(1, char(tag)).toHex() << hex(value);
}

void MicrosImport::initRequest(QByteArray data)
{
    for (const Field &field : MicrosFrame::fields(data)) {
        if (field.tag == 0x01)
            qDebug() << "Opcode" << hex(field.value);
        else
            unknownField(field.tag, field.value);
    }
    // The answer to an init is this single byte, without the opcode and status fields that
    // writeResponse() sends.
    write(QByteArray(1, MicrosFrame::finalAnswer));
}

void MicrosImport::headerRequest(QByteArray data)
{
    // The outcome of the check with the printer must stay its own.
    if (inFlight()) {
        setLastError(QStringLiteral("Interfejs je zauzet"));
        writeResponse(MicrosFrame::Header, false);
        return;
    }
    // Whatever belonged to the previous check ends here. An old m_checkError would fail the
    // trailer of the new check, and m_handedOver left set together with a checkState of 1 would
    // have that trailer answered as already printed.
    receipt->clear();
    checkState = 0;
    m_checkError.clear();
    m_handedOver = false;
    for (const Field &field : MicrosFrame::fields(data)) {
        const quint8 tag = field.tag;
        const QByteArray &value = field.value;
        if (tag == 0x01) {
            qDebug() << "Opcode" << hex(value);
        } else if (tag == 0x04) {
            receipt->documentId = MicrosFrame::integer(value);
            qDebug() << "Broj racuna: " << receipt->documentId;
        } else if (tag == 0x05) {
            qDebug() << "Broj Gostiju: " << MicrosFrame::integer(value);
        } else if (tag == 0x06) {
            qDebug() << "Zaposleni (kreirao): " << MicrosFrame::integer(value);
        } else if (tag == 0x07) {
            // One field fills both the name and the id. "0047" gives the name "0047" and the id
            // 47; a value with anything but digits keeps its name and gives the id 0.
            receipt->cashierUsername = MicrosFrame::text(value);
            receipt->cashierId = MicrosFrame::integer(value);
            qDebug() << "Zaposleni (zakljucio): " << receipt->cashierUsername;
        } else if (tag == 0x08) {
            qDebug() << "Datum/vrijeme: " << MicrosFrame::integer(value);
        } else if (tag >= 0x31 && tag <= 0x3C) {
            qDebug() << "Header linija: " << tag - 0x30 << value;
        } else if (tag == 0x3D) {
            qDebug() << "Broj stola: " << value;
        } else if (tag == 0x3E) {
            qDebug() << "Broj grupe (za stolom): " << MicrosFrame::integer(value);
        } else if (tag == 0x3F) {
            qDebug() << "Guest Check ID: " << value;
        } else if (tag == 0x40) {
            qDebug() << "Centar prihoda: " << MicrosFrame::integer(value);
        } else if (tag == 0x41) {
            qDebug() << "Stampaj popust nakon subtotal-a: " << hex(value);
        } else if (tag == 0x42) {
            qDebug() << "Stampaj udruzen porez: " << hex(value);
        } else if (tag == 0x43) {
            qDebug() << "Stampaj ZERO porez: " << hex(value);
        } else if (tag == 0x44) {
            qDebug() << "Stampaj NET porez: " << hex(value);
        } else if (tag == 0x45) {
            qDebug() << "Stampaj porez prije subtotal-a: " << hex(value);
        } else {
            qWarning() << objectName() << "NEPOZNATA KOMANDA" << tag << value.size();
        }
    }
    writeResponse(MicrosFrame::Header, true, MicrosFrame::finalAnswer);
}

void MicrosImport::detailRequest(QByteArray data)
{
    // The fields are gathered first and acted on after the loop, because the kind may come after
    // the values it applies to. These defaults stand for fields that are not sent: a line without
    // a quantity sells one piece, while an unreadable quantity becomes 0 and is refused below.
    int kind = 0;
    int number = 0;
    QString name = QStringLiteral("?");
    double quantity = 1;
    double price = 0;
    double amount = 0;
    int taxGroup = 0;
    for (const Field &field : MicrosFrame::fields(data)) {
        const quint8 tag = field.tag;
        const QByteArray &value = field.value;
        if (tag == 0x01) {
            qDebug() << "Opcode" << hex(value);
        } else if (tag == 0x50) {
            kind = MicrosFrame::firstByte(value);
            qDebug() << "Vrsta detalja:" << kind;
        } else if (tag == 0x51) {
            number = MicrosFrame::integer(value);
            qDebug() << "Detail order number:" << number;
        } else if (tag == 0x52) {
            name = MicrosFrame::text(value);
            qDebug() << "Detail Name:" << name;
        } else if (tag == 0x53) {
            qDebug() << "Detail status:" << value;
        } else if (tag == 0x54) {
            quantity = MicrosFrame::decimal(value);
            qDebug() << "Kolicina:" << quantity;
        } else if (tag == 0x55) {
            price = MicrosFrame::decimal(value);
            qDebug() << "Cijena:" << price;
        } else if (tag == 0x56) {
            amount = MicrosFrame::decimal(value);
            qDebug() << "Ukupno:" << amount;
        } else if (tag >= 0x57 && tag <= 0x5C) {
            // The tag is the index into the table, 0x57 giving the first label and 0x5C the sixth,
            // so the range in the condition and the number of labels must change together.
            static const char *const labels[] = {"Procenat:", "Type Definition:", "major group:", "family group:",
                                                 "Sales itemizer number:", "Tmed posts as credit:"};
            qDebug() << labels[tag - 0x57] << hex(value);
        } else if (tag >= 0x71 && tag <= 0x78) {
            // The tax group comes from the tag, not from its value: 0x71 is group 0 and 0x73 is
            // group 2. The amount is only logged. With several such fields the last one decides,
            // and with none the group stays 0.
            taxGroup = tag - 0x71;
            qDebug() << "tax amount:" << MicrosFrame::decimal(value);
        } else if (tag >= 0x79 && tag <= 0x80) {
            qDebug() << "taxable amount:" << MicrosFrame::decimal(value);
        } else {
            unknownField(tag, value);
        }
    }
    if (kind == 1) {
        if (quantity == 0) {
            refuseDetail(MicrosFrame::Detail, QStringLiteral("Kolicina artikla je 0: %1").arg(name));
            return;
        }
        ReceiptItem line;
        QString error;
        // A line that cannot be made is refused before the receipt is touched, so the lines taken
        // earlier stay as they are.
        if (!IntakeItems::makeLine(number, name, taxGroup, price, quantity, &line, &error)) {
            refuseDetail(MicrosFrame::Detail, error);
            return;
        }
        receipt->addItem(line);
    } else if (kind == 4) {
        // The tender number selects the type whichever field came first.
        const int fiscalType = paymentMap.value(number, number);
        Payment payment;
        QString error;
        payment.paymentType = IntakeItems::paymentType(fiscalType, &error);
        // Without a payment type the payment cannot be booked, so the reason filled in by the
        // lookup fails this request and later the trailer.
        if (!payment.paymentType) {
            refuseDetail(MicrosFrame::Detail, error);
            return;
        }
        payment.setAmount(amount);
        // The model takes the payments as a whole list, so the new one is appended to a copy and
        // the list is set again. The payments keep the order in which they arrived.
        QList<Payment> payments = receipt->paymentsModel()->payments();
        payments << payment;
        receipt->paymentsModel()->setPayments(payments);
    } else if (kind != 2 && kind != 3 && kind != 5) {
        // Kinds 2, 3 and 5 add nothing to the receipt and are passed over quietly. Any other kind,
        // such as the 0 of a frame without a kind field, is logged here. Both still get the
        // success reply below, so they do not fail the check.
        qDebug() << "Nepoznata vrsta detalja" << kind;
    }
    writeResponse(MicrosFrame::Detail, true, MicrosFrame::finalAnswer);
}

void MicrosImport::summaryRequest(QByteArray data)
{
    // A charge that is missing or unreadable stays 0 and, like a negative one, adds no line.
    double charge = 0;
    for (const Field &field : MicrosFrame::fields(data)) {
        const quint8 tag = field.tag;
        const QByteArray &value = field.value;
        if (tag == 0x01)
            qDebug() << "Opcode" << hex(value);
        else if (tag >= 0x71 && tag <= 0x78)
            qDebug() << "tax amount:" << MicrosFrame::decimal(value);
        else if (tag >= 0x79 && tag <= 0x80)
            qDebug() << "taxable amount:" << MicrosFrame::decimal(value);
        else if (tag >= 0x81 && tag <= 0x88)
            qDebug() << "sales itemizer:" << MicrosFrame::decimal(value);
        else if (tag == 0x89)
            qDebug() << "discount total:" << MicrosFrame::decimal(value);
        else if (tag == 0x8A)
            qDebug() << "item discount total:" << MicrosFrame::decimal(value);
        else if (tag == 0x8B)
            charge = MicrosFrame::decimal(value);
        else
            unknownField(tag, value);
    }
    const QString chargeName = QStringLiteral("Auto Servise Charge");
    qDebug() << chargeName << charge;
    if (charge > 0) {
        // Sold as an item of ours at the charged amount, so that it counts
        // in the total and prints as a sale.
        Item *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(m_serviceChargeItem));
        // The lookup gives null when no row has the configured id. Refusing the summary also fails
        // the trailer, so a check is not printed with its charge left out.
        if (!item) {
            refuseDetail(MicrosFrame::Summary,
                         tr("Artikal za servisnu naknadu nije podesen (serviceChargeItem %1)").arg(m_serviceChargeItem));
            return;
        }
        ReceiptItem line;
        line.setItemId(item->id());
        line.addDiscount(nullptr);
        // A row found in the item master is not enough: the line itself must hold an item too, or
        // the charge is refused.
        if (!line.item()) {
            refuseDetail(MicrosFrame::Summary, tr("Artikal za servisnu naknadu nema poresku stopu"));
            return;
        }
        // Name, price and quantity are set after the item id, so that the charge as sent stands on
        // the line: 12.50 is sold as one piece at 12.50.
        line.setName(chargeName);
        line.setPrice(charge);
        line.setQuantity(1);
        receipt->itemsModel()->appendLine(line);
    }
    writeResponse(MicrosFrame::Summary, true, MicrosFrame::finalAnswer);
}

void MicrosImport::trailerRequest(QByteArray data)
{
    // The trailer's fields are only logged; what is printed comes from the requests before it.
    for (const Field &field : MicrosFrame::fields(data)) {
        if (field.tag == 0x01)
            qDebug() << "Opcode" << hex(field.value);
        else if (field.tag == 0x04)
            qDebug() << "Guest check number" << MicrosFrame::integer(field.value);
        else if (field.tag >= 0x91 && field.tag <= 0x9C)
            qDebug() << "trailer line:" << field.tag - 0x90 << field.value;
        else
            unknownField(field.tag, field.value);
    }
    // m_handedOver ties the outcome to the current check, as being in flight alone does not show
    // whose receipt it is. After a failure checkState is -1 and nothing is in flight, so a
    // repeated trailer passes this test and may try the printing again.
    if (m_handedOver && (inFlight() || checkState == 1)) {
        // The check is with the printer or printed: sent again, it is
        // answered, never printed a second time.
        writeResponse(MicrosFrame::Trailer, true, checkState == 1 ? MicrosFrame::finalAnswer : MicrosFrame::goingOn);
        return;
    }
    // The first reason that applies is the one reported, so a refused line is named before a busy
    // interface or a missing printer.
    QString error;
    if (!mayPrint())
        error = refusedText();
    else if (!m_checkError.isEmpty())
        error = m_checkError;
    else if (refusesNewReceipt())
        error = QStringLiteral("Interfejs je zauzet");
    else if (!printerObject)
        error = QStringLiteral("Nije dodijeljen fiskalni stampac");
    if (!error.isEmpty()) {
        setLastError(error);
        writeResponse(MicrosFrame::Trailer, false, MicrosFrame::finalAnswer);
        return;
    }
    qDebug() << "Racun je ucitan saljem na stampu";
    // This matters when a trailer is repeated after a failure: the polls would otherwise go on
    // reporting the old -1. The state is set and the reply written before handOver(), so an
    // outcome arriving during that call is not overwritten and does not get ahead of the reply.
    checkState = 0;
    m_handedOver = true;
    writeResponse(MicrosFrame::Trailer, true, MicrosFrame::goingOn);
    handOver();
}

// The check keeps its first reason while lastError() takes the newest. With two refused lines, the
// second reply names the second line and the trailer names the first.
void MicrosImport::refuseDetail(char opcode, const QString &error)
{
    if (m_checkError.isEmpty())
        m_checkError = error;
    setLastError(error);
    writeResponse(opcode, false, MicrosFrame::finalAnswer);
}

// The text of a failure is taken from lastError(), so setLastError() has to be called before this;
// a success carries no text.
void MicrosImport::writeResponse(char opcode, bool success, char finished)
{
    const QByteArray frame = MicrosFrame::reply(opcode, success, finished, success ? QString() : lastError());
    qDebug().noquote() << objectName() << "Odgovor" << hex(frame);
    write(frame);
}

void MicrosImport::writeResponse(char opcode, bool success)
{
    writeResponse(opcode, success, MicrosFrame::finalAnswer);
}

// From here on polls answer success as final, and a repeated trailer no longer prints.
void MicrosImport::receiptCompleted()
{
    checkState = 1;
}

// The printer's message is stored as the last error because the poll that reports the failure
// takes its text from there.
void MicrosImport::receiptFailed()
{
    setLastError(printerError());
    checkState = -1;
}
