/*
 * Drives the register through a queue of text commands, one in flight at a time. Methods such as
 * zReport() append to commandQueue; rollCall() writes the head through Bisync and times it.
 * Incoming bytes pass from read() to Bisync and come back as blocks in process(), where data lines
 * collect in dataBuffer until a status block or an EOT ends the answer. A status goes through
 * decodeStatus() to statusOutcome(), which removes the head, acts on the command's text and may
 * queue follow-up commands. Commands are written in the order they were appended, apart from
 * clean-up commands moved to the front.
 */
#include "QUORION.h"

#include "Bisync.h"
#include "FieldText.h"
#include "QuorionReply.h"
#include "QuorionText.h"
#include "TimeSource.h"

#include <QDebug>
#include <QMap>

namespace {

// Payment types and the register's tender numbers differ: type 0 goes out as 1 and type 1 as 5. An
// unknown type gives 0.
int tenderCode(int type)
{
    switch (type) {
    case 0: return 1;
    case 1: return 5;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
    }
}

QByteArray ascii(const QString &text)
{
    return text.toUtf8();
}

const QByteArray taxRateRequest("PR\x01\x04", 4);

// The status request of a read-back, the one command with a name: its
// answer is told apart from the "F0" that starts a receipt or a report.
const QString readBackName = QStringLiteral("Stanje racuna");

} // namespace

QUORION::QUORION(QObject *parent)
    : FiscalPrinter(parent)
    , protocol(new Bisync(this))
{
    protocol->setObjectName(QStringLiteral("Bisync"));
    protocol->setProperty("path", QStringLiteral("protocol"));
    connect(protocol, &Bisync::received, this, &QUORION::process);
    connect(protocol, &Bisync::sent, this, &QUORION::write);
    // ReadDateTime has no question of its own in rollCall(): the extended status asked for by
    // ReadTest carries the clock and settles it.
    setPendingReads(ReadTest | ReadTaxRates | ReadDateTime);
    for (int key : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 15, 16, 18, 35, 46})
        setStatusValue(key, QuorionReply::entryText(key), QVariant());
    for (const auto &e : QuorionReply::errorTexts())
        errorTexts.insert(e.first, QString::fromUtf8(e.second));
}

void QUORION::setProtocolVersion(int version)
{
    if (m_protocolVersion == version)
        return;
    m_protocolVersion = version;
    emit protocolVersionChanged(version);
}

// ------------------------------------------------------------ transport

qint64 QUORION::write(const QByteArray &data)
{
    emit sent(data);
    return data.size();
}

void QUORION::read(const QByteArray &data)
{
    protocol->read(data);
}

void QUORION::appendCommand(const QByteArray &data, ushort retry, ushort timeout, int code)
{
    // composedCommand is reused, so each field is set afresh and nothing of the previous command,
    // such as its response, is carried into this one.
    composedCommand.name.clear();
    composedCommand.code = code;
    composedCommand.data = data;
    composedCommand.retries = qint16(retry);
    composedCommand.timeout = timeout;
    composedCommand.response.clear();
    commandQueue.append(composedCommand);
}

void QUORION::appendCommand(QByteArray data, ushort retry, ushort timeout)
{
    appendCommand(data, retry, timeout, 'C');
}

void QUORION::appendCommand(QByteArray data, ushort retry)
{
    appendCommand(data, retry, 2000, 'C');
}

void QUORION::ack()
{
    qDebug() << objectName() << " -> [ACK]";
    protocol->write(QByteArray(1, '\x06'));
}

// Needs a non-empty queue. The command stays at the head until it is answered, so a repeat writes
// the same bytes with a fresh deadline.
void QUORION::writeHead()
{
    const FiscalPrinterCommand &head = commandQueue.first();
    // Awaited before the write: a port in the same thread may answer
    // before write() returns.
    responseDeadline = TimeSource::now().addMSecs(head.timeout);
    setWaitingResponse(true);
    protocol->write(head.data);
}

void QUORION::rollCall()
{
    if (waitingResponse()) {
        // The command in flight is timed whatever follows it, so an
        // unanswered command never leaves a deadline for the next work.
        if (commandQueue.isEmpty()) {
            setWaitingResponse(false);
            return;
        }
        if (TimeSource::now() < responseDeadline)
            return;
        // The retries field counts the writes after the first. With 1 retry and 2000 ms, the first
        // time-out writes again and the second, at about 4 s, gives up; with 0 the first time-out
        // already gives up.
        ++repeatCount;
        const FiscalPrinterCommand head = commandQueue.first();
        if (repeatCount > head.retries) {
            setLastError(QString());
            setLastError(tr("Fiskalni stampac ne odgovara na komande"));
            noteDeviceSilent();
            cancelAll();
            return;
        }
        qWarning() << objectName() << "Fiskalni nije odgovorio, pokusaj " << repeatCount + 1 << " za komandu " << head;
        writeHead();
        return;
    }
    if (commandQueue.isEmpty()) {
        // Start-up questions; the answer to each clears its bit, and
        // nothing is asked again while an answer is awaited.
        const int flags = pendingReads();
        if (flags & ReadTest)
            testExtended();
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
        if (commandQueue.isEmpty())
            return;
    }
    // A new command starts here: its repeats are counted from zero, and lines left from an earlier
    // answer must not mix with its own.
    repeatCount = 0;
    dataBuffer.clear();
    qDebug() << objectName() << "->" << commandQueue.first();
    writeHead();
}

void QUORION::finishHead()
{
    if (waitingResponse() && !commandQueue.isEmpty())
        commandQueue.removeFirst();
    setWaitingResponse(false);
}

void QUORION::process(QByteArray data)
{
    qDebug().noquote() << objectName() << "<- 0x " << QString::fromLatin1(data.toHex(' ')) << "\n" << data;
    emit received(data);
    if (data.isEmpty())
        return;
    // Cleared for each block, so the values statusOutcome() reads belong to the status just
    // decoded and not to an earlier one.
    clearStatusValues();
    emit statusChanged();
    switch (uchar(data.at(0))) {
    case 0x06:
        decodeStatus(data);
        return;
    case 0x16:
        qDebug() << objectName() << " <- [SYN]";
        return;
    case 0x04:
        qDebug() << objectName() << " <- [EOT]";
        if (!waitingResponse() || commandQueue.isEmpty()) {
            dataBuffer.clear();
            return;
        }
        decodeBufferData();
        finishHead();
        return;
    case 0x15:
        // A refused packet is not written again here; cancelAll() is called at once, without the
        // retries a time-out gets.
        setLastError(QString());
        setLastError(tr(" <- [NAK] - fiskalni nije primio ispravan paket:"));
        cancelAll();
        return;
    default:
        qDebug() << objectName() << "Append buffer data";
        // A register that never stops sending lines must not grow it
        // without end.
        if (dataBuffer.size() + data.size() < 4 * 1024 * 1024)
            dataBuffer.append(data).append('\n');
        else
            qCritical() << objectName() << "Previse prikupljenih podataka, linija odbacena";
        ack();
        return;
    }
}

void QUORION::decodeStatus(const QByteArray &block)
{
    clearPendingReads(ReadTest);
    const QuorionReply::Status s = QuorionReply::status(block);
    for (const QuorionReply::Status::Entry &entry : s.entries)
        setStatusValue(entry.key, entry.text, entry.value);
    if (s.hasSerial)
        setSerialNumber(s.serial);
    if (s.hasClock) {
        // Positive when the register's clock is behind. An unreadable device time counts as 0,
        // which clears the bit without setting the clock.
        const qint64 difference = s.deviceTime.isValid() ? s.deviceTime.secsTo(TimeSource::now()) : 0;
        qDebug() << objectName() << "Vrijeme na stampacu je " << s.deviceTime << "Razlika je " << difference;
        if (difference >= -120 && difference <= 120) {
            clearPendingReads(ReadDateTime);
        } else if (pendingReads() & ReadDateTime) {
            // Cleared before the command is queued, so one request sets the clock at most once: a
            // register 180 s behind gets one setDateTime(), and later statuses leave it alone.
            clearPendingReads(ReadDateTime);
            setDateTime();
        }
    } else if (!commandQueue.isEmpty() && commandQueue.first().data == "F0;3") {
        // A register whose extended status holds no clock or device number
        // would otherwise keep every receipt waiting for them.
        qWarning() << objectName() << "Status bez broja uredjaja i vremena";
        clearPendingReads(ReadDateTime | ReadSerialNumber);
    }
    if (s.hasExtended) {
        if (s.extended.size() > 2) {
            zReportNumber = s.extended.at(2);
            qDebug() << objectName() << "Last Z number" << zReportNumber;
        }
        if (s.extended.size() > 6) {
            // The amount is the sum of up to four values in hundredths, from index 6 to 9: 1000,
            // 250, 0 and 50 give 13.00. A shorter list adds what it has.
            lastAmount = s.extended.at(6) / 100.0;
            for (int i = 7; i <= 9 && i < s.extended.size(); ++i)
                lastAmount += s.extended.at(i) / 100.0;
        }
    }
    emit statusChanged();
    setLastReceiptId(s.receiptNumber);
    // "O": a fiscal receipt is open. The block does not tell what is paid
    // on it, and the register closes a receipt only by itself, once its
    // payments cover it.
    if (!s.state.isEmpty())
        setDeviceReceiptOpen(s.state == QLatin1String("O"));
    // The values above are taken from an unasked status too, but it must not remove a command that
    // has not been written yet.
    if (!waitingResponse() || commandQueue.isEmpty()) {
        qDebug() << objectName() << "Status bez poslate komande";
        return;
    }
    statusOutcome(s.error);
}

void QUORION::statusOutcome(int error)
{
    // decodeStatus() calls this with a command in flight. The text is copied because the head
    // leaves the queue before its kind is tested below.
    const QByteArray command = commandQueue.first().data;
    const bool readBack = commandQueue.first().name == readBackName;
    // An error stops the work, since commands behind the failed one may depend on it, as payments
    // do on an opened receipt. An error number without a text shows the prefix alone.
    if (error != 0) {
        setLastError(QString());
        setLastError(QStringLiteral("FP Greska: ") + errorTexts.value(error));
        if (command.startsWith("U10000;"))
            itemProgrammed(itemIdOf(command), false);
        else if (command == "CPX")
            qCritical() << objectName() << "Greska brisanja artikala";
        cancelAll();
        return;
    }
    // The answered command leaves the queue first: what it triggers goes
    // behind the commands still waiting, or to the front.
    commandQueue.removeFirst();
    setWaitingResponse(false);
    answering = command;
    if (command.startsWith("F0")) {
        if (command == "F0;3")
            qDebug() << objectName() << "Iznos poslednjeg fiskalnog racuna " << QString::number(lastAmount, 'f', 2);
        const QString state = statusValues().value(2).toString();
        if (readBack) {
            // Only looked at: a receipt the register holds open may be a
            // sale's, paid in part, and what becomes of it is decided on
            // the register. The next receipt's own "F0" clears what is
            // left then.
            qDebug() << objectName() << "Stanje racuna procitano" << state;
        } else if (state == QLatin1String("N")) {
            qWarning() << objectName() << "zatvaram zaostali nefiskalni blok";
            // closeTicket() appends "F1;2" behind whatever waits, for example the rest of a
            // receipt queued by loadReceipt(). prependLastCommand() then brings it to the front,
            // so the block is closed before the receipt is opened.
            closeTicket();
            prependLastCommand();
        } else if (state == QLatin1String("O")) {
            qWarning() << objectName() << "storniram zaostali fiskalni racun";
            cancelReceipt();
            prependLastCommand();
        } else if (state == QLatin1String("R")) {
            qDebug() << objectName() << "Rezim fiskalnog 'R'";
        } else {
            qCritical() << objectName() << "Nepoznat status racuna" << state;
        }
    } else if (command.startsWith("U10000;")) {
        itemProgrammed(itemIdOf(command), true);
        // A newly programmed item makes the last merge out of date. One "CPM" is queued when no
        // item is left to program, rather than one after each.
        itemsMerged = false;
        if (itemsToProgram().isEmpty())
            mergeItems();
    } else if (command == "F3;1;0") {
        // The status that zReport() asks for beforehand gave the number of the last closure, so
        // this one is the next: 41 read gives 42. lastAmount holds the turnover from the "RS"
        // report, if it had one.
        ++zReportNumber;
        fiscalClosure(lastAmount, zReportNumber);
    } else if (command == "F1;2") {
        // Closing a block left open during a fiscal receipt's start says
        // nothing about that receipt.
        FPReceipt *receipt = currentReceipt();
        if (receipt && !receipt->fiscal)
            completeReceipt(true);
    } else if (command.startsWith("F2;2")) {
        // Payments are the last commands loadReceipt() queues, so an empty queue marks the final
        // one. With two payment types the first answer finds the second "F2;2" still waiting and
        // completes nothing.
        if (commandQueue.isEmpty() && currentReceipt())
            completeReceipt(true);
        else
            qDebug() << objectName() << "Ima jos placanja prije zakljucenja racuna";
    } else if (command.startsWith("R")) {
        decodeBufferData();
    } else if (command.startsWith("F1;6;2;")) {
        qDebug() << objectName() << "Izmijenjen tekst na displejy";
    } else if (command.startsWith("F2;8;")) {
        qDebug() << objectName() << "Prijavljen operater";
    } else if (command.startsWith("F1;7;")) {
        qDebug() << objectName() << "Odstampan barkod";
    } else if (command.startsWith("U5;")) {
        qDebug() << objectName() << "Simulirano pritiskanje tastature";
    } else if (command.startsWith("D10000;")) {
        // A status without data lines still leads to itemReceived(), with an item that has only
        // its id.
        if (dataBuffer.isEmpty()) {
            FPItem item;
            item.id = itemIdOf(command);
            itemReceived(item);
        } else {
            decodeBufferData();
        }
    } else if (command == "F2;1;0") {
        qDebug() << objectName() << "Otvroren fiskalni blok";
    } else if (command == "CPX") {
        qInfo() << objectName() << "Artikli su obrisani";
        clearVerifiedItems();
    } else if (command == "CPM") {
        qInfo() << objectName() << "Artikli su spojeni";
        itemsMerged = true;
    } else {
        qDebug() << objectName() << "Neobradjena komanda " << command;
    }
    // Reset before fastRollCall(), so a handler that starts the next command finds nothing of this
    // answer left.
    answering.clear();
    dataBuffer.clear();
    emit fastRollCall();
}

// The id is the second field: "U10000;57;..." and "D10000;57" both give 57. A missing or
// non-numeric field gives 0.
int QUORION::itemIdOf(const QByteArray &command) const
{
    return command.split(';').value(1).trimmed().toInt();
}

// Serves two kinds of ending: after a status, `answering` holds the command; after an EOT, the
// command is still the head of the queue and must not be removed before this runs. The buffer is
// empty on return, whatever was decoded.
void QUORION::decodeBufferData()
{
    qDebug() << objectName() << "Obrada prikupljenih podataka";
    QByteArray command = answering;
    if (command.isEmpty() && !commandQueue.isEmpty())
        command = commandQueue.first().data;
    if (command.startsWith(taxRateRequest)) {
        int index = -1;
        double rate = 0;
        if (QuorionReply::taxRate(dataBuffer, &index, &rate) && index >= 0) {
            qDebug() << objectName() << "Tax " << index << rate;
            taxModel()->insert(index, rate, QString());
            taxModel()->resetModel();
        } else {
            qCritical() << objectName() << "Neispravan odgovor poreske stope" << dataBuffer.toHex(' ');
        }
        // The last group asked for ends the reading, whatever it held.
        if (command.size() > 5 && uchar(command.at(5)) >= 8)
            clearPendingReads(ReadTaxRates);
    } else if (command.startsWith("PR")) {
        qCritical() << objectName()
                    << (command.startsWith(QByteArray("PR\x01\xF4", 4)) ? "Procitaj artikal " : "Komanda programiranja ")
                    << dataBuffer;
    } else if (command.startsWith("D10000;")) {
        const int wanted = itemIdOf(command);
        QuorionReply::Item read;
        FPItem item;
        item.id = wanted;
        // Each outcome reaches itemReceived(): a matching record brings name, price and tax group,
        // while an unreadable or different one leaves the wanted id alone. An id of 0 in the reply
        // is passed over without a warning.
        if (!QuorionReply::item(dataBuffer, &read)) {
            qCritical() << objectName() << "Neispravan zapis artikla" << dataBuffer;
        } else if (read.id != wanted) {
            if (read.id != 0)
                qWarning() << objectName() << "Izvrseno citanje jednog " << wanted << "artikla stigao drugi..."
                           << read.id << read.name;
        } else {
            item.name = read.name;
            item.price = read.price;
            item.taxGroup = read.taxGroup;
        }
        itemReceived(item);
    } else if (command.startsWith("RS")) {
        for (const QByteArray &line : dataBuffer.split('\n')) {
            if (!line.isEmpty())
                qDebug() << objectName() << "linija sistemskog izvjestaja " << line;
        }
        double turnover = 0;
        bool found = false;
        // When no turnover is read, lastAmount keeps its value and no xReportCompleted() follows;
        // `found` decides whether that is logged as an error.
        if (QuorionReply::turnover(dataBuffer, &turnover, &found)) {
            lastAmount = turnover;
            qInfo() << objectName() << "Promet " << QString::number(lastAmount, 'f', 2);
            emit xReportCompleted(lastAmount);
        } else if (found) {
            qCritical() << objectName() << "Nema dovoljno podataka za promet";
        }
    } else if (command.startsWith("RUz120001001")) {
        const int zero = dataBuffer.indexOf('\0');
        emit receivedKlen(QString::fromUtf8(zero < 0 ? dataBuffer : dataBuffer.left(zero)));
    } else {
        qCritical() << objectName() << "Nepoznato pitanje buffer data";
    }
    dataBuffer.clear();
}

QString QUORION::keyPress(int number)
{
    return QuorionText::keyPress(number);
}

QString QUORION::keyPress(double number, int round)
{
    return QuorionText::keyPress(number, round);
}

QString QUORION::keyPress(QString number)
{
    return QuorionText::keyPress(number);
}

// ------------------------------------------------------------ cash, reports and clock

void QUORION::deposit(double amount)
{
    // The sign goes into the last key code and the digits are in hundredths: -12.5 becomes 1250
    // with 901. There are no retries, since after a lost answer a second write could book the
    // amount twice.
    const QString cents = QString::number(qAbs(amount), 'f', 2).remove(QLatin1Char('.'));
    appendCommand(ascii(QStringLiteral("U5;1") + QuorionText::keyPress(cents)
                        + (amount >= 0 ? QStringLiteral(";902") : QStringLiteral(";901"))),
                  0);
}

void QUORION::openDrawer()
{
    appendCommand("F2;11;6;1", 1);
}

void QUORION::getTaxRates()
{
    taxModel()->clear();
    for (int index = 0; index < 8; ++index)
        getTaxRate(index);
}

void QUORION::getTaxRate(int index)
{
    QByteArray data = taxRateRequest;
    data.append('\x01').append(char(index + 1)).append('\x01');
    appendCommand(data, 1);
}

void QUORION::zReport()
{
    // The order matters: the status supplies the last closure number and the "RS" report the
    // turnover, both needed for fiscalClosure() when "F3;1;0" is answered. That command gets a
    // single write, so a lost answer does not lead to a second closure.
    xReportInfo();
    appendCommand("F3;1;0", 0, 10000);
}

void QUORION::xReportInfo()
{
    testExtended();
    appendCommand("RSx0000001", 0, 10000);
}

void QUORION::xReport()
{
    xReportInfo();
    appendCommand("F3;1;1", 0, 5000);
}

void QUORION::lastReceiptCopy()
{
    setLastError(QString());
    setLastError(tr("Funkcija za štampanje duplikata računa ne postoji za ovaj fiskalni štampač"));
}

void QUORION::readLastReceipt()
{
    // Every status block carries the number of the last receipt and the
    // receipt state. The same "F0" as test(), but its answer leaves open
    // whatever it finds open.
    test();
    // Must follow test() directly: last() is then the "F0" just queued, and that one alone is
    // treated as a read-back.
    commandQueue.last().name = readBackName;
}

void QUORION::test()
{
    appendCommand("F0", 1);
}

void QUORION::testExtended()
{
    appendCommand("F0;3", 1);
}

void QUORION::setDateTime()
{
    // Read once, so date and time belong together across midnight. Seconds are not sent, which
    // costs less than a minute of the 120 s decodeStatus() accepts.
    const QDateTime now = TimeSource::now();
    appendCommand(ascii(QStringLiteral("U5;1;9") + keyPress(now.toString(QStringLiteral("ddMMyyyy")))
                        + QStringLiteral(";9") + keyPress(now.toString(QStringLiteral("HHmm")))
                        + QStringLiteral(";8")),
                  1);
}

void QUORION::sumReportByDate(QDateTime from, QDateTime to)
{
    appendCommand(ascii(QStringLiteral("F3;2;") + from.toString(QStringLiteral("yyMMdd")) + QLatin1Char(';')
                        + to.toString(QStringLiteral("yyMMdd"))),
                  0, 5000);
}

void QUORION::detailReportByDate(QDateTime from, QDateTime to)
{
    appendCommand(ascii(QStringLiteral("F3;5;") + from.toString(QStringLiteral("yyMMdd")) + QLatin1Char(';')
                        + to.toString(QStringLiteral("yyMMdd"))),
                  0, 5000);
}

void QUORION::sumReportByNumber(uint from, uint to)
{
    appendCommand("F3;3;" + QByteArray::number(from) + ';' + QByteArray::number(to), 0, 5000);
}

void QUORION::detailReportByNumber(uint from, uint to)
{
    appendCommand("F3;5;" + QByteArray::number(from) + ';' + QByteArray::number(to), 0, 5000);
}

// ------------------------------------------------------------ display

void QUORION::displayFPSale(FPSale sale, double total)
{
    Q_UNUSED(total)
    const int width = displaySize();
    // The amount is padded on the left, and cut if it is longer than the line: with 16 columns
    // 12.50 gets 11 spaces in front.
    displayLine(QString::number(sale.amount(), 'f', 2).rightJustified(width, QLatin1Char(' '), true), 0);
    displayLine(sale.name.left(width), 1);
}

void QUORION::clearDisplay()
{
    displayLine(QString(), 0);
    displayLine(QString(), 1);
}

void QUORION::displayLine(QString text, int line)
{
    appendCommand(ascii(QStringLiteral("F1;6;2;") + (line == 0 ? QStringLiteral("1;") : QStringLiteral("2;"))
                        + QuorionText::quoted(text.left(displaySize()))),
                  1);
}

// ------------------------------------------------------------ receipts

void QUORION::loadReceipt(FPReceipt *receipt)
{
    if (!receipt)
        return;
    if (receipt->payments.isEmpty()) {
        // The register closes a receipt by its payments: without them it
        // would stay open until the time-out.
        setLastError(QString());
        setLastError(tr("Racun %1 nema placanja").arg(receipt->id));
        cancelAll();
        return;
    }
    // Nothing is written yet; the commands are queued in the order the register needs. "F0" goes
    // first because its answer clears a block or receipt left open before "F2;1;0" starts this
    // one, and payments go last because they close the receipt.
    test();
    setUser(receipt->user);
    printBarCode(QString::number(receipt->id));
    openReceipt(0);
    for (const FPSale &sale : qAsConst(receipt->sales))
        registerFPSale(sale);
    QMap<int, double> byType;
    double change = 0;
    for (const FPPayment &payment : qAsConst(receipt->payments)) {
        byType[payment.type] += payment.received;
        change += payment.change;
    }
    // One payment per type, highest type first; the last one goes without an amount when there is
    // no change. Two type 0 entries of 10 and 5 plus 20 of type 1 become 20 under tender 5, then
    // tender 1 with no amount. With change, the latter would carry 15.
    for (auto it = byType.constEnd(); it != byType.constBegin();) {
        --it;
        const bool last = it == byType.constBegin();
        registerPayment(last && change == 0.0 ? 0.0 : it.value(), it.key());
    }
}

void QUORION::openReceipt(int rid)
{
    Q_UNUSED(rid)
    appendCommand("F2;1;0", 1);
}

void QUORION::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    Q_UNUSED(discountPercent)
    if (item == 0)
        return;
    // No retries: a repeat after a lost answer could ring the sale up twice.
    appendCommand(ascii(QStringLiteral("U5;1") + keyPress(quantity, 3) + QStringLiteral(";2") + keyPress(price * 100, 2)
                        + QStringLiteral(";25") + keyPress(item) + QStringLiteral(";10000")),
                  0);
    const auto zero = [](double v) { return qAbs(v) <= 1e-12; };
    // Without a discount the sale alone is sent. A zero quantity or price also stops here, as it
    // would make the divisor below zero.
    if (zero(discountPrice) || zero(quantity) || zero(price))
        return;
    const QString kind = discountPrice > 0 ? QStringLiteral("1;\"Popust\";") : QStringLiteral("2;\"Dodatak\";");
    // The discount is an amount for the whole line, sent as a percentage: 3 off 2 pieces at 10 is
    // 15 %. A negative value goes out as "Dodatak".
    const double percent = qAbs(discountPrice) / (quantity * price) * 100;
    appendCommand(ascii(QStringLiteral("F2;6;;") + kind + QuorionText::percent(percent) + QStringLiteral(";;46")), 0);
}

void QUORION::registerPayment(double received, int type)
{
    const QString amount = received > 0 ? QuorionText::amount(received) : QString();
    appendCommand(ascii(QStringLiteral("F2;2;") + amount + QLatin1Char(';') + QString::number(tenderCode(type))), 0,
                  10000);
}

void QUORION::cancelReceipt()
{
    appendCommand("F2;5;4", 1);
}

// Sends nothing: the register closes the receipt itself once the payments cover it.
void QUORION::closeReceipt()
{
}

void QUORION::setUser(FPUser user)
{
    // User ids are folded into the numbers 1 to 8: id 3 gives 4, and id 8 gives 1 like id 0.
    appendCommand(ascii(QStringLiteral("F2;8;") + QString::number((user.id & 7) + 1) + QStringLiteral(";;")
                        + QuorionText::quoted(user.name)),
                  1);
}

void QUORION::printBarCode(QString text)
{
    // Short text is filled with zeros to 13 characters, "1234" to "0000000001234"; longer text is
    // not cut.
    appendCommand(ascii(QStringLiteral("F1;7;") + FieldText::safe(text).rightJustified(13, QLatin1Char('0'))
                        + QStringLiteral(";3456")),
                  1);
}

void QUORION::subtotal()
{
    appendCommand("F2;4", 0);
}

void QUORION::fullPayment()
{
    appendCommand("F2;2;", 0);
}

void QUORION::paperFeed()
{
    appendCommand("F1;4", 0);
}

void QUORION::paperCut()
{
    appendCommand("F1;5", 1);
}

// ------------------------------------------------------------ items

void QUORION::deleteAllItems()
{
    qWarning() << objectName() << "Pokrenuto brisanje artikala";
    clearVerifiedItems();
    appendCommand("CPX", 0, 10000);
}

void QUORION::getItem(uint id)
{
    // The merge has to stand ahead of the read in the queue; itemsMerged turns true when its
    // answer arrives.
    if (!itemsMerged)
        mergeItems();
    appendCommand("D10000;" + QByteArray::number(id), 1);
}

void QUORION::setItem(FPItem fpitem)
{
    // Tax groups start at 0 here and at 1 in the command. The id in the second field is what
    // statusOutcome() reads back for itemProgrammed().
    appendCommand(ascii(QStringLiteral("U10000;") + QString::number(fpitem.id) + QLatin1Char(';')
                        + QuorionText::quoted(fpitem.name) + QStringLiteral(";;") + QString::number(fpitem.taxGroup + 1)
                        + QStringLiteral(";;;") + QuorionText::amount(fpitem.price)),
                  0, 10000);
}

void QUORION::mergeItems()
{
    appendCommand("CPM", 0, 10000);
}

// ------------------------------------------------------------ tickets and journal

void QUORION::openTicket()
{
    FiscalPrinter::openTicket();
    appendCommand("F1;1", 1);
}

void QUORION::printTicketText(QString tekst)
{
    FiscalPrinter::printTicketText(tekst);
    // A single write, so a lost answer does not print the line twice.
    appendCommand(ascii(QStringLiteral("F1;3;") + QuorionText::quoted(tekst)), 0);
}

void QUORION::closeTicket()
{
    FiscalPrinter::closeTicket();
    appendCommand("F1;2", 1);
}

void QUORION::writeKlenCommand(QString command)
{
    appendCommand(command.toUtf8(), 0);
}

void QUORION::printKlen(QDateTime from, QDateTime to)
{
    appendCommand(ascii(QStringLiteral("F3;5;") + from.toString(QStringLiteral("yyMMdd")) + QLatin1Char(';')
                        + to.toString(QStringLiteral("yyMMdd"))),
                  0);
}

void QUORION::readKlen(QDateTime from, QDateTime to)
{
    // process() does not move the deadline as lines arrive, so the 60 s have to cover the whole
    // journal. Dates are ddMMyy here, unlike the yyMMdd of the printed reports.
    appendCommand(ascii(QStringLiteral("RUz120001001;") + from.toString(QStringLiteral("ddMMyy")) + QLatin1Char(';')
                        + to.toString(QStringLiteral("ddMMyy")) + QStringLiteral(";0;0")),
                  1, 60000, 'F');
}
