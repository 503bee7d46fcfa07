/*
 * Drives a fiscal printer through a queue of commands, with one in flight at a time. The command
 * methods only queue; rollCall() has to be called again and again to send the front command,
 * repeat it after its deadline, or start a pending read when the queue is empty. Received bytes
 * are built into frames, matched by sequence number and passed to decode(), which applies the
 * answer and takes the command off the queue. Results therefore arrive later, through setters and
 * signals. lastCommand keeps what was written, for answers that carry no data.
 */
#include "Tremol.h"

#include "TaxModel.h"
#include "TimeSource.h"
#include "TremolFrame.h"
#include "TremolReply.h"
#include "TremolStatus.h"
#include "TremolText.h"

#include <QDebug>
#include <QStringList>


namespace {

QString tremolItemId(int id)
{
    return TremolText::zeros(QString::number(id), 5);
}

// Character of each payment type in the payment command.
QString tremolPaymentCharacter(int type)
{
    // Types 1 and 3 change places: 1 is sent as "3" and 3 as "1". An unknown type leaves the field
    // empty.
    switch (type) {
    case 0: return QStringLiteral("0");
    case 1: return QStringLiteral("3");
    case 2: return QStringLiteral("2");
    case 3: return QStringLiteral("1");
    case 4: return QStringLiteral("4");
    default: return QString();
    }
}

// Which ";"-field of a command's data is a password.
int tremolPasswordField(int code)
{
    // Has to be kept in step with the methods that build these commands. A new command with a
    // password needs a case here, or shown() lets the password into the log.
    switch (code) {
    case 0x30: case 0x2E: case 0x3B: return 1;
    case 0x4A: return 2;
    case 0x42: return 0;
    default: return -1;
    }
}

} // namespace

Tremol::Tremol(QObject *parent)
    : FiscalPrinter(parent)
{
    setCanChangePrice(false);
    setPrintBarCode(0);
    setTextSize(48);
    setDisplaySize(20);
    setItemSize(32);
    setItemCount(99999);
    // Marks reads as pending from the start, so that rollCall() begins to question the device as
    // soon as the queue is empty.
    setPendingReads(0xFF);
    // The values start empty, and an empty value reads as false in statusBit() until the first
    // status arrives.
    for (const auto &entry : TremolStatus::entries())
        setStatusValue(entry.first, tr(entry.second), QVariant());
}

Tremol::~Tremol() = default;

int Tremol::operatorNumber(int userId)
{
    // Maps user ids to operators 1 to 20: 21 gives 1, and 40 gives 20 because its remainder is 0.
    // Users 1 and 21 thus share one operator and its password.
    const int number = userId % 20;
    return number == 0 ? 20 : number;
}

bool Tremol::statusBit(int key) const
{
    return statusValues().value(key).toBool();
}

// ------------------------------------------------------------ transport

void Tremol::queue(uchar code, const QByteArray &data, const QString &name, int timeout, int retries, bool front)
{
    // composedCommand is a member and keeps its content after the call; getReceiptNumber() takes
    // its label from there.
    composedCommand.name = name;
    composedCommand.code = code;
    composedCommand.data = data;
    // The cast limits a timeout to 65535 ms; the longest one used here, 60000 for the Z report,
    // still fits.
    composedCommand.timeout = quint16(timeout);
    composedCommand.retries = qint16(retries);
    composedCommand.response.clear();
    // frontInserted counts the commands put in front while decode() is at work. decode() uses the
    // count to find the answered command again.
    if (front && frontInserted >= 0) {
        // A reply is being handled: its command stands behind this one.
        commandQueue.prepend(composedCommand);
        ++frontInserted;
    } else if (front && waitingResponse() && !commandQueue.isEmpty()) {
        // The command in flight stays first, so that its reply finishes it.
        commandQueue.insert(1, composedCommand);
    } else if (front) {
        commandQueue.prepend(composedCommand);
    } else {
        commandQueue.append(composedCommand);
    }
}

FiscalPrinterCommand Tremol::shown(const FiscalPrinterCommand &command) const
{
    // A copy, because the queued command must keep its real password for sending and repeating.
    FiscalPrinterCommand copy = command;
    const int field = tremolPasswordField(command.code);
    if (field < 0)
        return copy;
    // For code 0x30 the data "3;pass;0;1;2" becomes "3;***;0;1;2". An empty password stays empty,
    // and data with too few fields stays as it is.
    QList<QByteArray> fields = copy.data.split(';');
    if (field < fields.size() && !fields.at(field).isEmpty())
        fields[field] = "***";
    copy.data = fields.join(';');
    return copy;
}

void Tremol::writeCommand(char command, QByteArray data, bool increment, int timeout, QString name)
{
    // Kept for the answer: decodeErrorStatus(), handleProgrammed() and handleReport() read the
    // code or data from here.
    lastCommand.code = uchar(command);
    lastCommand.data = data;
    lastCommand.name = name;
    // A repeat keeps its number, so a late answer to the first write still matches. A new command
    // takes the next one, so a late answer to the command before it is turned away.
    if (increment)
        sequence = TremolFrame::nextSequence(sequence);
    outFrame = TremolFrame::request(sequence, uchar(command), data);
    qDebug() << objectName() << "(" << commandQueue.size() << ")" << shown(lastCommand);
    // Awaited before the write: a port in the same thread may answer
    // before write() returns.
    responseDeadline = TimeSource::now().addMSecs(timeout);
    setWaitingResponse(true);
    write(outFrame);
}

void Tremol::rollCall()
{
    if (commandQueue.isEmpty()) {
        const int flags = pendingReads();
        if (flags == 0)
            return;
        // The status goes first, because the clock test below reads one of its bits.
        if (flags & ReadTest) {
            test();
            return;
        }
        // A clock that is not set is put right before the remaining reads are asked for.
        if (statusBit(TremolStatus::DateTimeNotSet)) {
            setDateTime();
            return;
        }
        // One read for each call, in this order. The flag is not cleared here: for the clock, tax
        // rates and payments that happens when the answer is decoded.
        if (flags & ReadDateTime)
            getDateTime();
        else if (flags & ReadSerialNumber)
            getSerialNumber();
        else if (flags & ReadVatNumber)
            getVatNumber();
        else if (flags & ReadFiscalModuleNumber)
            getFiscalModuleNumber();
        else if (flags & ReadTaxRates)
            getTaxRates();
        else if (flags & ReadPaymentTypes)
            getPaymentTypes();
        else if (flags & ReadVersion)
            getVersion();
        return;
    }
    // A copy, because an answer that arrives during the write can already take the command off the
    // queue.
    const FiscalPrinterCommand front = commandQueue.first();
    if (waitingResponse()) {
        if (TimeSource::now() < responseDeadline)
            return;
        // With 1 retry and a timeout of 1000 ms the command is written, repeated after one second
        // and given up after another. With 0 retries the first missed deadline ends it.
        ++repeatCount;
        if (repeatCount > front.retries) {
            setLastError(QString());
            setLastError(tr("Fiskalni stampac ne odgovara na komandu"));
            noteDeviceSilent();
            cancelAll();
            return;
        }
        qDebug() << objectName() << "Ponavljam komandu" << shown(front);
        writeCommand(char(front.code), front.data, false, front.timeout, front.name);
        return;
    }
    // Counts the repeats of one command, so it starts again with each new one.
    repeatCount = 0;
    qDebug() << objectName() << "Saljem komandu" << shown(front);
    writeCommand(char(front.code), front.data, true, front.timeout, front.name);
}

void Tremol::test()
{
    qDebug() << objectName() << "Flags " << pendingReads();
    queue(0x20, QByteArray(), tr("Test"), 1000, 0);
}

qint64 Tremol::write(const QByteArray &data)
{
    // Only hands the bytes to whoever listens to sent(). The returned size says nothing about
    // their arrival at the device.
    emit sent(data);
    return data.size();
}

void Tremol::read(const QByteArray &data)
{
    emit received(data);
    // Fed byte by byte, so a frame may come split over several calls or together with the next
    // one.
    for (char c : data)
        readChar(uchar(c));
}

void Tremol::readChar(uchar znak)
{
    const TremolFrameReader::Event event = reader.take(znak);
    if (event == TremolFrameReader::Nak) {
        qWarning() << objectName() << "Stampac posalo NAK (pogrešan format komande)";
        // Five are borne, the sixth gives up the queue. The command's own retry limit in
        // rollCall() can end it sooner.
        if (++nakCount > 5) {
            nakCount = 0;
            setLastError(QString());
            setLastError(QStringLiteral("Stampac ne razumije komandu "));
            cancelAll();
        } else {
            // The deadline counts as passed at once, so the next rollCall() repeats the command
            // and counts it as a retry.
            responseDeadline = TimeSource::now();
        }
        return;
    }
    // Reached for any byte that is not a NAK, so only NAKs with nothing between them add up.
    nakCount = 0;
    switch (event) {
    case TremolFrameReader::Retry:
        qDebug() << objectName() << "Stampac poslao RETRY - zahtjeva vise vremena za prethodnu komandu";
        // The device asks for more time: the wait is extended by five seconds from now, without a
        // repeat being counted.
        responseDeadline = TimeSource::now().addMSecs(5000);
        return;
    case TremolFrameReader::None:
        return;
    case TremolFrameReader::Overflow:
        qWarning() << objectName() << "Odbacen paket bez kraja, predugacak:" << reader.frame().size() << "znakova";
        return;
    default:
        break;
    }
    // The operator reply carries a password: its bytes stay out of the log.
    const QByteArray frame = reader.frame();
    // In a reply frame the command code stands at index 3; the size test keeps the access within
    // the frame.
    const bool secret = frame.size() > 3 && frame.at(0) == TremolFrame::STX && uchar(frame.at(3)) == 0x6A;
    qDebug().noquote() << objectName() << " odgovor: " << (secret ? QStringLiteral("***") : QString::fromLatin1(frame.toHex(' ')));
    switch (event) {
    case TremolFrameReader::BadChecksum:
        qDebug() << objectName() << "CSUM greska, neispravan paket";
        // A damaged frame finishes nothing. The command stays in flight, and rollCall() repeats it
        // or gives it up after the deadline.
        return;
    case TremolFrameReader::TooShort:
        qWarning().noquote() << objectName() << "Odbacen paket " << QString::fromLatin1(frame.toHex(' ')) << "nedovoljno znakova";
        return;
    case TremolFrameReader::BadLength:
        qWarning().noquote() << objectName() << "Odbacen paket " << (secret ? QStringLiteral("***") : QString::fromLatin1(frame.toHex(' ')))
                             << "duzina ne odgovara broju znakova";
        return;
    case TremolFrameReader::Reply:
        handleReply();
        return;
    case TremolFrameReader::Ack:
        handleAck();
        return;
    default:
        return;
    }
}

void Tremol::handleReply()
{
    const QByteArray data = reader.data();
    const uchar code = reader.code();
    const bool secret = code == 0x6A;
    qDebug().noquote() << objectName() << "odgovor (obradjen): " << ", br. paketa: " << reader.sequence()
                       << ", komanda: " << QString::number(code, 16) << ", duzina podataka: " << data.size()
                       << ", Podaci: " << (secret ? QStringLiteral("***") : TremolText::text(data))
                       << (secret ? QString() : QString::fromLatin1(data.toHex(' ')));
    // An answer to some other command is dropped and the wait goes on. Taken as valid, it would
    // finish the command in flight with foreign data.
    if (reader.sequence() != sequence) {
        qWarning().noquote() << objectName()
                             << tr("Razlicit redni broj pitanja %1 i odgovora %2").arg(sequence).arg(reader.sequence());
        return;
    }
    decode(code, data);
}

void Tremol::handleAck()
{
    if (reader.sequence() != sequence) {
        qWarning() << objectName() << "Razlicit redni broj pitanja i odgovora ACK";
        return;
    }
    if (reader.commandErrorIsZero() && !receiptRefused()) {
        if (commandQueue.isEmpty()) {
            // Nothing is in flight (the queue was given up): nothing to finish.
            qWarning() << objectName() << "Potvrda bez komande na cekanju odbacena";
            return;
        }
        setLastError(QString());
        // An acknowledgement carries no data, so the code of the command in flight picks the
        // branch: 0x38 completes the receipt, 0x4B reports an item as programmed.
        decode(uchar(commandQueue.first().code), QByteArray());
        return;
    }
    // Reached with a command error, or with a printer error that refuses opening or closing a
    // receipt.
    decodeErrorStatus(uchar(reader.printerError()), uchar(reader.commandError()));
}

bool Tremol::receiptRefused() const
{
    // The device tells that its receipt state did not allow opening or
    // closing a receipt through the printer error alone. Taken for done,
    // the sale's lines would go onto a receipt another sale left open, or
    // a receipt never closed would count as issued.
    if (commandQueue.isEmpty())
        return false;
    const uchar code = uchar(commandQueue.first().code);
    if (code != 0x30 && code != 0x38)
        return false;
    switch (reader.printerError()) {
    case 4: // a fiscal receipt is open
    case 5: // not paid in full
    case 6: // a non-fiscal receipt is open
    case 7: // paid, not closed
        return true;
    default:
        return false;
    }
}

void Tremol::decode(uchar command, QByteArray data)
{
    // From here until the reset at the end, queue() counts the commands that handlers put in
    // front.
    frontInserted = 0;
    const QString text = TremolText::text(data);
    switch (command) {
    case 0x20:
        decodeStatus(data);
        break;
    case 0x21:
        setVersion(text);
        break;
    case 0x38:
        completeReceipt(true);
        break;
    case 0x48:
        qInfo() << objectName() << "Postavljen datum i vrijeme na stampacu";
        break;
    case 0x4B:
        handleProgrammed();
        break;
    case 0x60:
        setSerialNumber(text);
        break;
    case 0x61: {
        // One answer holds both numbers: the first 13 bytes of its UTF-8 form are the VAT number,
        // the rest is the fiscal module number. Without a rest "?" is set instead of an empty
        // text.
        const QString whole = TremolText::text(data);
        const QByteArray bytes = whole.toUtf8();
        setVatNumber(QString::fromUtf8(bytes.left(13)));
        const QString rest = QString::fromUtf8(bytes.mid(13));
        setFiscalModuleNumber(rest.isEmpty() ? QStringLiteral("?") : rest);
        break;
    }
    case 0x62:
        decodeTaxRates(data);
        break;
    case 0x64:
        decodePayments(data);
        break;
    case 0x68:
        decodeDateTime(data);
        break;
    case 0x6A:
        handleOperator(data);
        break;
    case 0x6B:
        decodeItem(data);
        // Leaves without the common ending, because decodeItem() takes the command off the queue
        // and ends the wait itself.
        return;
    case 0x6D:
        decodeXReportSumByTax(data);
        break;
    case 0x6E:
        decodeZReportInfo(data);
        break;
    case 0x71: {
        int number = 0;
        if (!TremolReply::receiptNumber(data, &number)) {
            // The common ending is skipped on this path, so the mark is reset here.
            frontInserted = -1;
            malformed(tr("Fiskalni stampac nije vratio broj racuna"), data);
            return;
        }
        // The device names the last closed receipt: within a receipt the one
        // being printed is the next; read back after a restart, the last
        // closed one is what is wanted.
        const bool readBack = !commandQueue.isEmpty() && commandQueue.first().name == lastReceiptLabel();
        // With 41 as the last closed receipt, a number asked for within a sale gives 42, one read
        // back gives 41.
        setLastReceiptId(readBack ? number : number + 1);
        break;
    }
    case 0x7C:
        handleReport(data);
        break;
    default:
        if (!data.isEmpty())
            qWarning() << objectName() << "Komanda nije obradjena" << command << data;
        break;
    }
    // The answered command stands behind any command the reply put first.
    if (commandQueue.size() > frontInserted)
        commandQueue.removeAt(frontInserted);
    // From now on a front command goes behind one in flight again, not before it.
    frontInserted = -1;
    setWaitingResponse(false);
}

void Tremol::malformed(const QString &what, const QByteArray &data)
{
    // The whole queue is given up, not just the answered command, since later commands may depend
    // on the value that could not be read.
    setLastError(QString());
    setLastError(what + QStringLiteral(": ") + TremolText::text(data));
    cancelAll();
}

void Tremol::decodeStatus(QByteArray status)
{
    // Cleared before the length test, so that a short answer does not make rollCall() ask for the
    // status without end.
    clearPendingReads(ReadTest);
    if (status.size() < 5) {
        setLastError(tr("Ocekivan status 5 znakova, primljeno samo %1").arg(status.size()));
        return;
    }
    const QMap<int, QString> names = statusNames();
    for (int b = 0; b < 5; ++b) {
        for (int i = 0; i < 8; ++i) {
            // Keys number the bits through all five bytes: bit 1 of byte 2 is key 17. Bits without
            // a name are passed over.
            const int key = 8 * b + i;
            if (names.contains(key))
                setStatusValue(key, names.value(key), bool(quint8(status.at(b)) & (1 << i)));
        }
    }
    // The same bit as key 17, but passed on whether or not that key has a name.
    setDeviceReceiptOpen(quint8(status.at(2)) & 0x02);
    emit statusChanged();
}

void Tremol::decodeErrorStatus(uchar errorFPR, uchar errorCMD)
{
    if (errorFPR == 0 && errorCMD == 0)
        return;
    // The command error goes first; the printer error is told only when there is no command error.
    const QString text = errorCMD != 0 ? tr(TremolStatus::commandErrorText(errorCMD))
                                       : tr(TremolStatus::printerErrorText(errorFPR));
    setLastError(QString());
    setLastError(tr("Command %1 (%2) received %3")
                     .arg(lastCommand.name, QString::number(lastCommand.code, 16), text));
    // A failed item is also reported by its id, the first data field: "00012" is read as 12.
    if (lastCommand.code == 0x4B) {
        const int id = QString::fromUtf8(lastCommand.data.split(';').value(0)).toInt();
        itemProgrammed(id, false);
    }
    // Out of paper: the command stays in flight and is written again once
    // paper is in and its reply window has passed.
    if (errorFPR != 1)
        cancelAll();
}

void Tremol::writeHexCommand(QString command, QString data)
{
    // Only the first byte of the hex text becomes the code, and a text without hex digits gives
    // code 0. The data is not hex: it is sent as typed, in UTF-8.
    const QByteArray code = QByteArray::fromHex(command.toLatin1());
    queue(uchar(code.isEmpty() ? 0 : code.at(0)), data.toUtf8(),
          tr("Write HEX command %1 data %2").arg(command, data), 1000, 0);
}

QString Tremol::translate(QString data)
{
    return TremolText::translate(data);
}

// ------------------------------------------------------------ receipts

void Tremol::loadReceipt(FPReceipt *receipt)
{
    if (!receipt)
        return;
    // Nothing has been queued yet at this point, so a skipped receipt leaves no commands behind.
    if (receipt->total() <= 0 && !printEmpty()) {
        qWarning() << objectName() << "Iznos na racunu " << receipt->total() << ", stampa preskocena";
        skipReceipt();
        return;
    }
    const int userId = receipt->user.id;
    // Nothing is sent here; the queue order is the order on the device. The operator is asked for
    // before the receipt is opened, so that handleOperator() can still put the device's password
    // into the waiting open command.
    test();
    getUser(userId);
    printBarcode(TremolText::zeros(QString::number(receipt->id), 5));
    // With setting 1 all prices are programmed before the receipt opens. Setting 2 is handled in
    // registerSale(), sale by sale.
    if (m_checkItemPrice == 1) {
        for (const FPSale &sale : receipt->sales)
            setItemPrice(sale.item, sale.price);
    }
    openReceiptUser(userId);
    for (const FPSale &sale : receipt->sales)
        registerFPSale(sale);

    // Payments of one type are added up: 10 and 5 of type 0 go out as one payment of 15.
    QMap<int, double> byType;
    double change = 0;
    for (const FPPayment &payment : receipt->payments) {
        byType[payment.type] += payment.received;
        change += payment.change;
    }
    // The keys ascend and the loop runs backwards, so the lowest type comes last. With 20 of type
    // 0, 30 of type 1 and no change, type 1 is sent as 30 and type 0 as the rest.
    const QList<int> types = byType.keys();
    for (int i = types.size() - 1; i >= 0; --i) {
        const int type = types.at(i);
        // The last payment without change takes the rest of the receipt.
        const bool rest = i == 0 && change == 0.0;
        registerPayment(rest ? 0.0 : byType.value(type), type);
    }
    // Has to stand before the close: decode() adds 1 to the last closed number, which is right
    // only while this receipt is still open.
    getReceiptNumber();
    closeReceipt();
    for (const FiscalPrinterCommand &command : commandQueue) {
        const FiscalPrinterCommand c = shown(command);
        qDebug() << objectName() << QString::number(c.code, 16) << c.data << c.code << c.data.toHex();
    }
}

void Tremol::openReceiptUser(int userId)
{
    const int number = operatorNumber(userId);
    // The data starts with the operator number and ";", the prefix by which handleOperator() finds
    // this command in the queue.
    queue(0x30, QString::number(number) + QLatin1Char(';') + operatorPasswordOf(number) + QStringLiteral(";0;1;2"),
          tr("Open receipt for user %1").arg(userId), 1000, 1);
}

QString Tremol::operatorPasswordOf(int number) const
{
    // A password read from the device goes before the configured one, which serves until the
    // operator's answer has been seen.
    return operatorPasswords.value(number, m_operatorPassword);
}

void Tremol::sellPosItem(QString name, int tax_group, double price, double quantity, double discount)
{
    // The tax group counts from 0 here and is sent from "1": group 2 becomes "3".
    QString data = TremolText::field(name).leftJustified(36, QLatin1Char(' ')) + QLatin1Char(';')
                   + QChar(ushort('1' + tax_group)) + QLatin1Char(';') + TremolText::amount(price) + QLatin1Char('*')
                   + TremolText::quantity(quantity);
    // A discount is given as a positive amount and sent with the opposite sign; a line without one
    // gets no such field.
    if (discount != 0)
        data += QLatin1Char(':') + TremolText::amount(-discount);
    queue(0x31, data,
          tr("Sell Pos Item %1, tax %2, price, %3, quantity %4, discount %5")
              .arg(name, QString::number(tax_group), QString::number(price), QString::number(quantity),
                   QString::number(discount)),
          1000, 1);
}

void Tremol::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    if (m_checkItemPrice == 2)
        setItemPrice(item, price);
    // For 4 pieces at 5.00 with a discount of 2, d is -2 and p is -2 / 4 / 5 * 100 = -10 per cent.
    // Both go out negative.
    const double d = -discountPrice;
    // A line without quantity or price has no share to take off.
    const double p = (quantity == 0.0 || price == 0.0) ? 0.0 : d / quantity / price * 100.0;
    QString data = QLatin1Char('+') + tremolItemId(item) + QLatin1Char('*') + TremolText::quantity(quantity);
    // Format 1 sends the percentage after ",", the others the amount after ":". discountPercent is
    // used in the label only; the percentage sent is worked out from the amount.
    if (discountFormat() == 1)
        data += QLatin1Char(',') + TremolText::amount(p);
    else
        data += QLatin1Char(':') + TremolText::amount(d);
    queue(0x32, data,
          tr("Register Sale for item: %1, quantity %2, price %3, discount %4 (percent %5)")
              .arg(item).arg(quantity).arg(price).arg(discountPrice).arg(discountPercent),
          1000, 1);
    // Format 0 sends the amount, so the percentage is printed as a text line of its own after the
    // sale.
    if (discountFormat() == 0)
        printTicketText(QStringLiteral("Popust u procentu ") + TremolText::amount(p) + QLatin1Char('%'));
}

void Tremol::registerPayment(double received, int type)
{
    // Zero does not mean an amount of nothing: the quote character sent in its place lets the
    // payment take what is left of the receipt.
    const QString value = received == 0.0 ? QStringLiteral("\"") : TremolText::zeros(TremolText::amount(received), 10);
    queue(0x35, tremolPaymentCharacter(type) + QStringLiteral(";1;") + value + QStringLiteral(";1"),
          tr("Register payment type %1, amount %2").arg(type).arg(received), 2000, 1);
}

void Tremol::registerFullCashPayment()
{
    queue(0x35, QStringLiteral("0;1;\";1"), tr("Register Full Cash Payment"), 2000, 1);
}

void Tremol::registerCashPayment(double value)
{
    queue(0x35, QStringLiteral("0;1;") + TremolText::zeros(TremolText::amount(value), 10) + QStringLiteral(";1"),
          tr("Register Cash Payment, amount %1").arg(value), 2000, 1);
}

// The label must differ from lastReceiptLabel(), because decode() tells the two uses of 0x71 apart
// by it. In loadReceipt() the label comes from the payment or sale queued before.
void Tremol::getReceiptNumber()
{
    // Keeps the label of the command built before it.
    queue(0x71, QByteArray(), composedCommand.name, 3000, 1);
}

QString Tremol::lastReceiptLabel()
{
    // More than a display text: decode() compares the command's name with it. It does not go
    // through tr(), so a change of language cannot break the match.
    return QStringLiteral("Broj posljednjeg racuna");
}

void Tremol::readLastReceipt()
{
    // The status says whether a receipt is open, 0x71 the last number.
    queue(0x20, QByteArray(), tr("Test"), 1000, 1);
    queue(0x71, QByteArray(), lastReceiptLabel(), 3000, 1);
}

void Tremol::closeOpenReceipt()
{
    // The device tells nothing of what is paid: it refuses to close a
    // receipt that is not paid in full ("Payment residue account").
    closeReceipt();
    // Placed behind the close, so they show the state after it. If the close is refused, the queue
    // is given up and these reads go with it.
    readLastReceipt();
}

void Tremol::closeReceipt()
{
    queue(0x38, QByteArray(), tr("Close Receipt"), 1000, 3);
}

void Tremol::openReceipt(int rid)
{
    // Receipts are opened for their cashier inside loadReceipt.
    Q_UNUSED(rid)
}

void Tremol::cancelReceipt()
{
    // The device has no command that cancels an open receipt.
}

void Tremol::printBarcode(QString barcode)
{
    // The length stands before the text: "00012" is sent as "P;4;5;00012".
    queue(0x51, QStringLiteral("P;4;") + QString::number(barcode.size()) + QLatin1Char(';') + barcode,
          tr("Print Barcode %1").arg(barcode), 1000, 1);
}

void Tremol::getUser(int id)
{
    queue(0x6A, QString::number(operatorNumber(id)), tr("Get User %1 Info").arg(id), 1000, 0);
}

void Tremol::setUser(FPUser u)
{
    setUser(operatorNumber(u.id), u.name, m_operatorPassword);
}

void Tremol::setUser(int fpid, QString name, QString pass)
{
    // Goes to the front, so that an operator corrected by handleOperator() is written before the
    // open command still waiting in the queue. The label reaches the log and therefore holds no
    // password.
    queue(0x4A,
          QString::number(fpid) + QLatin1Char(';') + TremolText::field(name).leftJustified(20, QLatin1Char(' '))
              + QLatin1Char(';') + pass,
          tr("Set User %1 name: %2 password: %3").arg(fpid).arg(name, QStringLiteral("***")), 1000, 0, true);
}

void Tremol::handleOperator(const QByteArray &data)
{
    const TremolReply::Operator op = TremolReply::operatorInfo(data, m_operatorPassword);
    FPReceipt *receipt = currentReceipt();
    // Without a receipt there is no user to compare with, so the answer is only logged.
    if (!receipt) {
        qDebug() << objectName() << "Operater" << op.number << op.name << "***";
        return;
    }
    const int n = operatorNumber(receipt->user.id);
    // The expected name gets the same field() treatment as in setUser(), and is trimmed because it
    // was written with filling spaces. Compared raw, an equal name could look different and be
    // programmed again.
    if (op.number != n || op.name != TremolText::field(receipt->user.name).trimmed()) {
        qWarning() << objectName() << "Operater se razlikuje, postavljam novog korisnika...";
        setUser(receipt->user);
        return;
    }
    // Remembered for this operator, so later receipts are opened with it from the start.
    operatorPasswords.insert(n, op.password);
    qDebug() << objectName() << "Operater" << op.number << op.name << "***";
    // The receipt's open command was queued before the device told its
    // password: it opens with the password the device knows.
    const QByteArray prefix = QByteArray::number(n) + ';';
    for (FiscalPrinterCommand &command : commandQueue) {
        // The ";" in the prefix matters: operator 1 looks for "1;" and so does not touch a command
        // that starts with "12;".
        if (command.code != 0x30 || !command.data.startsWith(prefix))
            continue;
        QList<QByteArray> fields = command.data.split(';');
        if (fields.size() > 1)
            fields[1] = op.password.toUtf8();
        command.data = fields.join(';');
    }
}

// ------------------------------------------------------------ items

void Tremol::deleteAllItems()
{
    qWarning() << objectName() << "Pokrenuto brisanje artikala";
    // What was known of the items no longer holds once the device has deleted them.
    clearVerifiedItems();
    queue(0x4B, QByteArray("00000;O761II              ;0000001.00;$"), tr("Delete All Items"), 1000, 1, true);
}

void Tremol::getItem(uint id)
{
    queue(0x6B, tremolItemId(int(id)), tr("Get Item %1").arg(id), 1000, 0, true);
}

void Tremol::setItem(FPItem item)
{
    setItem(item.id, item.name, item.taxGroup, item.price);
}

void Tremol::setItem(int id, QString name, int tax_group, double price)
{
    // The translated name goes out in two pieces, characters 1 to 20 and 21 to 32, together the
    // item size of 32 set in the constructor. Anything longer is left out.
    const QString t = TremolText::field(translate(name));
    QByteArray data = (tremolItemId(id) + QLatin1Char(';') + TremolText::fit(t, 20) + QLatin1Char(';')
                       + TremolText::zeros(TremolText::amount(price), 10) + QLatin1Char(';') + QChar(ushort('1' + tax_group))
                       + QLatin1Char(';'))
                          .toUtf8();
    // Added after the conversion to UTF-8: as a character of the QString, 0x81 would have become
    // two bytes.
    data.append(char(0x81));
    data.append(";;");
    data.append(TremolText::fit(t.mid(20, 12), 12).toUtf8());
    data.append(';');
    queue(0x4B, data, tr("Set Item %1 %2, tax group %3, price %4")
              .arg(QString::number(id), name, QString::number(tax_group), QString::number(price)),
          1000, 0, true);
}

void Tremol::setItemPrice(int id, double price)
{
    // The name is left blank, and the final "@" is the sign by which handleProgrammed() knows a
    // price change from a whole item. Not queued in front, so the price keeps its place before the
    // sale that needs it.
    queue(0x4B,
          tremolItemId(id) + QLatin1Char(';') + QString(20, QLatin1Char(' ')) + QLatin1Char(';')
              + TremolText::zeros(TremolText::amount(price), 10) + QStringLiteral(";@"),
          tr("Set price %1 for item %2").arg(price).arg(id), 5000, 1);
}

void Tremol::handleProgrammed()
{
    const int id = QString::fromUtf8(lastCommand.data.split(';').value(0)).toInt();
    // setItem() ends its data with ";", setItemPrice() with "@". Only a whole item is reported as
    // programmed; the id comes from the command written, since the acknowledgement names none.
    if (lastCommand.data.endsWith('@'))
        qDebug() << objectName() << "Azurirana cijena artikla..." << id;
    else
        itemProgrammed(id, true);
}

void Tremol::decodeItem(QByteArray data)
{
    TremolReply::Item read;
    const bool ok = TremolReply::item(data, &read);
    // Taken off before the item is passed on, while decode() does this last for other commands.
    // The index is kept inside the queue in case it has become shorter.
    if (!commandQueue.isEmpty())
        commandQueue.removeAt(qBound(0, frontInserted, commandQueue.size() - 1));
    frontInserted = -1;
    if (!ok) {
        setWaitingResponse(false);
        malformed(tr("Neispravan odgovor za artikal"), data);
        return;
    }
    FPItem item;
    item.id = read.fiscalId;
    item.name = read.name;
    item.price = read.price;
    item.taxGroup = read.taxGroup;
    itemReceived(item);
    setWaitingResponse(false);
}

FPItem Tremol::fpItem(Item *item)
{
    FPItem fp = FiscalPrinter::fpItem(item);
    fp.name = translate(fp.name);
    return fp;
}

// ------------------------------------------------------------ tickets and display

void Tremol::openTicket()
{
    FiscalPrinter::openTicket();
    queue(0x2E, QStringLiteral("1;") + m_operatorPassword, tr("Open Ticket Receipt"), 1000, 1);
}

void Tremol::printTicketText(QString tekst)
{
    FiscalPrinter::printTicketText(tekst);
    QString line = tekst;
    // With the size of 48 from the constructor, a line of 50 characters loses its last two. The
    // base class has already been given the whole text.
    if (line.size() > textSize()) {
        line = line.left(textSize());
        qDebug() << objectName() << tekst << " trimmed " << line << textSize();
    }
    queue(0x37, TremolText::field(line), tr("Print Ticket Text"), 1000, 0);
}

void Tremol::closeTicket()
{
    FiscalPrinter::closeTicket();
    queue(0x2F, QByteArray(), tr("Close Ticket"), 1000, 1);
}

void Tremol::displayFPSale(FPSale sale, double total)
{
    Q_UNUSED(total)
    const int width = displaySize();
    // The last argument also cuts a text wider than the display, so the amount does not run beyond
    // its line.
    displayLine(TremolText::amount(sale.amount()).rightJustified(width, QLatin1Char(' '), true), 0);
    displayLine(TremolText::fit(translate(sale.name), width), 1);
}

void Tremol::clearDisplay()
{
    queue(0x24, QByteArray(), tr("Clear display"), 1000, 5);
}

void Tremol::displayLine(QString text, int line)
{
    // The line is part of the command code: 0 sends 0x25 and 1 sends 0x26. Other values would send
    // a different command.
    queue(uchar(0x25 + line), TremolText::field(text), tr("Ddisplay Line %1 text %2").arg(line).arg(text), 1000, 1);
}

// ------------------------------------------------------------ reports, cash and journal

void Tremol::zReportInfo()
{
    queue(0x6E, QByteArray("5"), tr("Z Report Info"), 1000, 1);
}

void Tremol::xReportSumByTax()
{
    queue(0x6D, QByteArray(), tr("X Report Sum By Tax"), 1000, 0);
}

void Tremol::zReport()
{
    // The order matters: the previous report's number and the day's turnover must have arrived
    // before the "Z" is answered, because handleReport() closes the day with both. With 60 seconds
    // and no retry, the closing command is not written a second time.
    zReportInfo();
    xReportSumByTax();
    queue(0x7C, QByteArray("Z"), tr("Z Report"), 60000, 0);
}

void Tremol::xReport()
{
    xReportSumByTax();
    queue(0x7C, QByteArray("X"), tr("X Report"), 1000, 0);
}

void Tremol::xReportInfo()
{
    zReportInfo();
    xReportSumByTax();
}

void Tremol::lastReceiptCopy()
{
    queue(0x3A, QByteArray("X"), tr("Last Receipt Copy 0x3A"), 1000, 0);
}

void Tremol::printDiagnostic()
{
    queue(0x22, QByteArray(), tr("Print Diagnostic"), 1000, 0);
}

void Tremol::deposit(double value)
{
    // A zero would count as neither a deposit nor a withdrawal, so nothing is queued.
    if (value == 0.0) {
        qWarning() << objectName() << "Ajde da vidimo šta će da se desi kada uneses depozit 0... mmm... ništa";
        return;
    }
    QString data = QStringLiteral("1;") + m_operatorPassword + QStringLiteral(";0");
    // Both signs fill ten places: 25.50 is sent as "0000025.50" and -25.50 as "-000025.50".
    if (value > 0)
        data += QLatin1Char(';') + TremolText::zeros(TremolText::amount(value), 10);
    else
        data += QStringLiteral(";-") + TremolText::zeros(TremolText::amount(-value), 9);
    queue(0x3B, data, tr("Deposit value %1").arg(value), 1000, 0);
}

void Tremol::openDrawer()
{
    queue(0x2A, QByteArray(), tr("Open Drawer"), 1000, 0);
}

namespace {

QString tremolByDate(const QDateTime &from, const QDateTime &to)
{
    // Only day, month and a two-digit year are sent; the time of day is dropped.
    return from.toString(QStringLiteral("ddMMyy")) + QLatin1Char(';') + to.toString(QStringLiteral("ddMMyy"));
}

QString tremolByNumber(qint64 first, qint64 last)
{
    return QString::number(first) + QLatin1Char(';') + QString::number(last);
}

} // namespace

void Tremol::sumReportByDate(QDateTime from, QDateTime to)
{
    queue(0x7B, tremolByDate(from, to), tr("Sum Report by date from %1 to %2").arg(from.toString(), to.toString()), 1000, 0);
}

void Tremol::detailReportByDate(QDateTime from, QDateTime to)
{
    queue(0x7A, tremolByDate(from, to), tr("Detail Report by date from %1 to %2").arg(from.toString(), to.toString()), 1000,
          0);
}

void Tremol::sumReportByNumber(uint first, uint last)
{
    queue(0x79, tremolByNumber(first, last), tr("Sum Report by number from %1 to %2").arg(first).arg(last), 1000, 0);
}

void Tremol::detailReportByNumber(uint first, uint last)
{
    queue(0x78, tremolByNumber(first, last), tr("Detail Report by number from %1 to %2").arg(first).arg(last), 1000, 0);
}

void Tremol::printKlen(QDateTime from, QDateTime to)
{
    queue(0x7C, QStringLiteral("J1;D;") + tremolByDate(from, to),
          tr("Print Electronic Journal from %1 to %2").arg(from.toString(), to.toString()), 1000, 0);
}

void Tremol::readKlen(QDateTime from, QDateTime to)
{
    // The "J0" at the start makes handleReport() pass the answer on through receivedKlen(). The
    // printing variant starts with "J1" and gives no such signal.
    queue(0x7C, QStringLiteral("J0;D;") + tremolByDate(from, to),
          tr("Read Electronic Journal from %1 to %2").arg(from.toString(), to.toString()), 1000, 1);
}

void Tremol::readKlenNumber(int first, int last)
{
    queue(0x7C, QStringLiteral("J0;N;") + tremolByNumber(first, last),
          tr("Read Klen Number, first %1, last %2").arg(first).arg(last), 1000, 1);
}

void Tremol::handleReport(const QByteArray &data)
{
    if (lastCommand.data.startsWith('Z')) {
        // Until now this held the number of the previous report, read by zReportInfo(): 17 becomes
        // 18 for the day just closed.
        ++zReportNumber;
        fiscalClosure(dayTotal, zReportNumber);
    } else if (lastCommand.data.startsWith("J0")) {
        emit receivedKlen(TremolText::text(data) + QLatin1Char('\n'));
    }
}

void Tremol::decodeFiscalReport(QByteArray data)
{
    Q_UNUSED(data)
    if (lastCommand.data.startsWith('Z'))
        qDebug() << objectName() << "Napravljen z izvjestaj";
}

void Tremol::decodeXReportSumByTax(QByteArray data)
{
    QList<QPair<int, double>> groups;
    double sum = 0;
    if (!TremolReply::sumByTax(data, &groups, &sum)) {
        // A day closed with a wrong turnover cannot be mended: the report
        // that waits for this total is given up.
        malformed(tr("Neispravan promet po poreskim grupama"), data);
        return;
    }
    for (const auto &group : groups)
        qDebug() << objectName() << "Suma za poresku grupu " << QChar(ushort('A' + group.first)) << group.second;
    qInfo().noquote() << objectName() << "Ukupno prometa za fiskalni dan " << QString::number(sum, 'f', 2);
    // Kept for handleReport(), which needs it when the "Z" is answered. The signal goes out for a
    // Z report as well, since both reports ask for this sum.
    dayTotal = sum;
    emit xReportCompleted(sum);
}

void Tremol::decodeZReportInfo(QByteArray data)
{
    int number = 0;
    QString date;
    // An answer that cannot be read leaves the number known before, and the queue goes on.
    if (!TremolReply::zReportInfo(data, &number, &date))
        return;
    zReportNumber = number;
    qDebug() << objectName() << "Prethodni z izvjestaj " << number << date;
}

// ------------------------------------------------------------ device information and settings

void Tremol::getVersion()
{
    queue(0x21, QByteArray(), tr("Get version 0x21"), 1000, 1);
}

void Tremol::getSerialNumber()
{
    queue(0x60, QByteArray(), tr("Get Serial Number"), 1000, 1);
}

void Tremol::getVatNumber()
{
    queue(0x61, QByteArray(), tr("Get Vat/FM Number"), 1000, 1);
}

void Tremol::getFiscalModuleNumber()
{
    // One command answers both numbers.
    getVatNumber();
}

void Tremol::getPaymentTypes()
{
    queue(0x64, QByteArray(), tr("Get Payments"), 1000, 0);
}

void Tremol::getTaxRates()
{
    queue(0x62, QByteArray(), tr("Get Tax Rates"), 1000, 0);
}

void Tremol::getDateTime()
{
    queue(0x68, QByteArray(), tr("Get Date Time"), 1000, 0);
}

void Tremol::setDateTime()
{
    // The clock read is dropped and the status marked for reading again, so that rollCall() does
    // not judge the newly set clock by the old status bit.
    clearPendingReads(ReadDateTime);
    setPendingReads(ReadTest);
    queue(0x48, TimeSource::now().toString(QStringLiteral("dd-MM-yy HH:mm:ss")), tr("Set Date Time"), 20000, 0, true);
}

void Tremol::setTaxRate(int id, double value)
{
    FiscalPrinter::setTaxRate(id, value);
}

void Tremol::setTaxRates()
{
    const QMap<int, double> rates = TaxModel::instance()->fiscalMap;
    QString data = m_password;
    // Six groups are sent in any case, and one missing from the map goes out with a rate of 0.
    // Left out, it would shift the groups after it.
    for (int group = 0; group <= 5; ++group)
        data += QLatin1Char(';') + TremolText::amount(rates.value(group, 0.0)) + QLatin1Char('%');
    data += QStringLiteral(";-1.00%;-1.00%");
    queue(0x42, data, tr("Set Tax rates"), 10000, 0);
    // Read back after the write, so that the tax model takes over what the device really holds.
    getTaxRates();
}

void Tremol::decodePayments(QByteArray data)
{
    qDebug().noquote() << objectName() << "Placanja"
                       << QStringLiteral("(") + TremolReply::payments(data).join(QStringLiteral(", ")) + QLatin1Char(')');
    // The names are only logged, and the read counts as done even when the list is empty.
    clearPendingReads(ReadPaymentTypes);
}

void Tremol::decodeTaxRates(QByteArray data)
{
    QList<QPair<int, double>> rates;
    // Cleared before the check, so that an unreadable answer is not asked for again and again.
    clearPendingReads(ReadTaxRates);
    if (!TremolReply::taxRates(data, &rates)) {
        setLastError(tr("Neispravne poreske stope sa fiskalnog stampaca: %1").arg(TremolText::text(data)));
        return;
    }
    // A group the device leaves empty keeps its place: the groups after it
    // stay under their own letters.
    FiscalTaxModel::Snapshot table = taxModel()->snapshot();
    // Only groups and percentages are replaced; whatever else the snapshot holds goes back
    // unchanged. The table is restored once, after the loop, and not group by group.
    table.groups.clear();
    table.percents.clear();
    for (const auto &rate : rates) {
        qDebug() << objectName() << "Tax id" << rate.first << rate.second;
        table.groups.append(rate.first);
        table.percents.insert(rate.first, rate.second);
    }
    taxModel()->restore(table);
}

void Tremol::decodeDateTime(QByteArray data)
{
    QDateTime device;
    if (!TremolReply::dateTime(data, &device)) {
        // Asked again at once, it would answer the same.
        clearPendingReads(ReadDateTime);
        setLastError(tr("Neispravan datum i vrijeme sa fiskalnog stampaca: %1").arg(TremolText::text(data)));
        return;
    }
    // Positive when the device is behind: 10:00 on the device and 10:03 here give 180 seconds.
    const qint64 difference = device.secsTo(TimeSource::now());
    qDebug() << objectName() << "Vrijeme na stampacu je " << device << "Razlika je " << difference;
    // Up to two minutes either way are accepted. Beyond that the clock is set only if its read was
    // still pending; otherwise the difference is just logged.
    if (difference >= -120 && difference <= 120)
        clearPendingReads(ReadDateTime);
    else if (pendingReads() & ReadDateTime)
        setDateTime();
}

// ------------------------------------------------------------ settings

void Tremol::setPassword(QString password)
{
    // An unchanged value sends no signal, so two objects that follow each other's changes come to
    // rest.
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged(password);
}

void Tremol::setCheckItemPrice(int checkItemPrice)
{
    if (m_checkItemPrice == checkItemPrice)
        return;
    // 1 makes loadReceipt() program the prices, 2 leaves it to registerSale(); with other values
    // neither does.
    m_checkItemPrice = checkItemPrice;
    emit checkItemPriceChanged(checkItemPrice);
}

void Tremol::setOperatorPassword(QString operatorPassword)
{
    if (m_operatorPassword == operatorPassword)
        return;
    // Passwords already read from the device stay in operatorPasswords and still go before this
    // one.
    m_operatorPassword = operatorPassword;
    emit operatorPasswordChanged(operatorPassword);
}
