/*
 * Drives a Datecs fiscal printer through a queue of one-letter commands. The public operations
 * mostly append commands; rollCall writes the one at the head, and incoming bytes pass through the
 * link object to readChar and processResponse, whose handlers remove the head and so let the next
 * command go. A few operations wait for their reply in getResponse instead, and the roll call
 * stands still meanwhile. Handlers interpret a reply by lastCommand, the command last written. A
 * handler that needs something corrected first puts that command ahead of the head, which is then
 * asked again.
 */
#include "Datecs.h"

#include "DatecsReply.h"
#include "DatecsStatus.h"
#include "DatecsText.h"
#include "Job.h"
#include "TaxModel.h"
#include "TimeSource.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// Indexed by payment type: type 0 is sent as P and type 4 as V. registerPayment checks the range,
// and a type outside it goes out without a letter.
const char paymentLetters[] = {'P', 'N', 'C', 'D', 'V'};

QByteArray untilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

} // namespace

Datecs::Datecs(QObject *parent)
    : FiscalPrinter(parent)
{
    // The statuses start with an empty QVariant, which statusBit reads as false, so nothing counts
    // as set before the device has reported.
    for (const auto &entry : DatecsStatus::entries())
        setStatusValue(entry.first, entry.second, QVariant());
}

Datecs::~Datecs() = default;

bool Datecs::statusBit(int key) const
{
    return statusValues().value(key).toBool();
}

// ------------------------------------------------------------ the port

void Datecs::read(const QByteArray &data)
{
    // An empty read changes neither the time nor the counter, yet received is still emitted for
    // it.
    if (!data.isEmpty()) {
        lastReadTime = TimeSource::now();
        bytesRead += data.size();
    }
    m_link.setName(objectName());
    // One read can hold part of a frame or more than one, so the bytes go to the link singly. The
    // replies they complete are handled before received is emitted.
    for (const char byte : data)
        readChar(uchar(byte));
    emit received(data);
}

// The bytes leave through the sent signal. The return value is just their count and does not
// confirm that a device got them.
qint64 Datecs::write(const QByteArray &data)
{
    if (!data.isEmpty()) {
        lastWriteTime = TimeSource::now();
        bytesWritten += data.size();
    }
    emit sent(data);
    return data.size();
}

// ------------------------------------------------------------ link

QByteArray Datecs::maskedData(int code, const QByteArray &data) const
{
    // Only opening a receipt ('0') and writing an operator ('f') carry the password in their data.
    // Every occurrence is replaced, so with the password 1 the data "1,1,1" is logged as
    // "***,***,***".
    if ((code != '0' && code != 'f') || m_password.isEmpty())
        return data;
    QByteArray masked = data;
    return masked.replace(m_password.toUtf8(), "***");
}

void Datecs::logCommand(const char *prefix, const FiscalPrinterCommand &command) const
{
    // Masking works on a copy, because the command itself still has to be written with the real
    // password.
    FiscalPrinterCommand shown = command;
    shown.data = maskedData(command.code, command.data);
    qDebug() << objectName() << prefix << shown;
}

bool Datecs::writeCommand(char code, QByteArray data)
{
    // The data is cut at its first zero byte, read as UTF-8 and converted to the device's
    // character set. lastCommand keeps the converted bytes, and the reply handlers later take item
    // numbers, operator numbers and subcommands from them.
    const QByteArray bytes = encodeText(QString::fromUtf8(untilZero(data)));
    lastCommand.code = uchar(code);
    lastCommand.data = bytes;
    m_link.setName(objectName());
    const QByteArray frame = m_link.request(uchar(code), bytes);
    // An empty frame means the link did not accept the length. Nothing was written then, so the
    // driver must not start waiting for a reply.
    if (frame.isEmpty()) {
        setLastError(tr("Komanda predugacka za fiskalni stampac (%1 bajtova)").arg(bytes.size()));
        return false;
    }
    FiscalPrinterCommand shown = lastCommand;
    shown.data = maskedData(code, bytes);
    qDebug() << "(" + QString::number(commandQueue.size()) + ")" << shown;
    write(frame);
    setWaitingResponse(true);
    return true;
}

// Meant to be called again and again; one pass writes at most one command. The head stays in the
// queue until its reply is handled, which is what makes writing it again possible.
void Datecs::rollCall()
{
    // A synchronous request owns the line until it ends.
    if (commandQueue.isEmpty() || pendingRequest)
        return;
    if (waitingResponse() && m_link.deadlinePassed()) {
        setLastError(tr("Fiskalni stampac ne odgovara na komandu"));
        setWaitingResponse(false);
        // Written again under the same number, a bounded number of times.
        FiscalPrinterCommand &head = commandQueue.first();
        // With two retries a silent device gets the command three times: the first write, then one
        // after each of two passed deadlines. The third passed deadline gives up. A refusal takes
        // from the same counter in refused().
        if (head.retries <= 0) {
            qCritical() << objectName() << "Komanda bez odgovora, odustajem:" << head.name;
            noteDeviceSilent();
            cancelAll();
            return;
        }
        --head.retries;
    }
    if (waitingResponse())
        return;
    const FiscalPrinterCommand head = commandQueue.first();
    logCommand("Saljem komandu", head);
    lastCommand.name = head.name;
    lastCommand.timeout = head.timeout;
    lastCommand.retries = head.retries;
    // A command that is too long would fail in the same way on every pass, so the queue is given
    // up instead of being stuck behind it.
    if (!writeCommand(char(head.code), head.data))
        cancelAll();
}

void Datecs::readChar(uchar byte)
{
    switch (m_link.readByte(byte)) {
    case DatecsLink::None:
    case DatecsLink::Nak:
    case DatecsLink::Rejected:
        return;
    case DatecsLink::NakLimit:
        setLastError(QStringLiteral("Stampac ne razumije komandu "));
        cancelAll();
        return;
    // The device is still working. The timer starts over with its full interval, so a slow command
    // does not time out as long as these bytes keep coming.
    case DatecsLink::Syn:
        if (requestTimer)
            requestTimer->start();
        return;
    case DatecsLink::WrongSequence:
        // The status is the device's present state whatever it answered.
        setStatus(m_link.reply().status);
        return;
    case DatecsLink::Reply:
        break;
    }
    const DatecsReplyFrame frame = m_link.reply();
    // The status has to be stored before the reply is processed, since processResponse and several
    // handlers decide by its bits.
    setStatus(frame.status);
    // A reply to a synchronous request goes straight to the waiting caller and skips
    // processResponse, so no queued command is removed for it. The pointer is cleared before the
    // signal, so that later bytes can't write into a command whose caller has moved on.
    if (pendingRequest) {
        pendingRequest->response = frame.data;
        pendingRequest = nullptr;
        emit responseReceived();
        setWaitingResponse(false);
        return;
    }
    processResponse(frame.code, frame.data);
}

void Datecs::setStatus(QByteArray status)
{
    const QMap<int, QString> names = statusNames();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        // Six status bytes hold 48 bits, so only keys 0 to 47 come from the device's status;
        // entries with higher keys keep their values.
        if (it.key() < 48)
            setStatusValue(it.key(), it.value(), DatecsStatus::bit(status, it.key()));
    }
    emit statusChanged();
    qDebug() << objectName() << "<< status" << status.leftJustified(6, '\0').toHex(' ');
}

// Takes the status bytes as hex text, not as raw bytes.
void Datecs::testStatus(QByteArray data)
{
    setStatus(QByteArray::fromHex(data));
}

// Feeds a reply in behind the link, with the status as hex text and applied first, as for a real
// one. The code has to match lastCommand, otherwise processResponse logs the reply and drops it.
void Datecs::simulateResponse(uchar cmd, QString data, QString status)
{
    testStatus(status.toLatin1());
    processResponse(cmd, data.toUtf8());
}

// Writes one command past the queue and waits in a local event loop until the reply or the
// timeout. The reply's data ends up in cmd->response, which stays as the caller left it when no
// reply came, so callers pass a fresh command. The loop keeps handling events, which is how the
// reply can arrive at all; cmd must stay valid until the return.
void Datecs::getResponse(FiscalPrinterCommand *cmd)
{
    if (!cmd)
        return;
    // The line carries one command at a time. The new one is not sent but reported as a finished
    // job with one error.
    if (waitingResponse()) {
        auto *job = new Job(cmd->name);
        job->setTotal(1);
        job->setErrorCount(1);
        job->setLastError(QStringLiteral("Komanda nije izvršena, čeka se odgovor od prethodne komande"));
        job->releaseWhenFinished();
        job->finish();
        return;
    }
    QEventLoop loop;
    requestTimer = new QTimer;
    requestTimer->setSingleShot(true);
    connect(requestTimer, &QTimer::timeout, &loop, [this, &loop]() {
        pendingRequest = nullptr;
        setWaitingResponse(false);
        setLastError(QStringLiteral("Isteklo vrijeme predviđeno za komandu "));
        loop.quit();
    });
    connect(this, &Datecs::responseReceived, &loop, &QEventLoop::quit);
    pendingRequest = cmd;
    lastCommand.name = cmd->name;
    if (writeCommand(char(cmd->code), cmd->data)) {
        // Without a positive timeout the command gets one second; the value is written back into
        // the caller's command.
        if (cmd->timeout <= 0)
            cmd->timeout = 1000;
        requestTimer->start(cmd->timeout);
        loop.exec();
    }
    // Also reached when the command was never written. A null requestTimer is what tells readChar
    // that no synchronous request is running.
    pendingRequest = nullptr;
    delete requestTimer;
    requestTimer = nullptr;
}

// ------------------------------------------------------------ reply processing

void Datecs::removeHead()
{
    if (!commandQueue.isEmpty())
        commandQueue.removeFirst();
}

// The ordinary end of a queued command: the error is cleared, the head removed and the line
// released, so the next roll call writes the following command. With an empty queue the error text
// is left alone, as no command succeeded.
void Datecs::commonEnd()
{
    if (!commandQueue.isEmpty()) {
        setLastError(QString());
        removeHead();
    }
    setWaitingResponse(false);
}

// Judges a reply in a fixed order: the status bits first, then whether it answers the command last
// written, and only then its content. A general error, missing paper or an open cover are reported
// and the reply is still processed; a refused command ends here.
void Datecs::processResponse(int code, QByteArray data)
{
    const QString shownData = QString::fromUtf8(data);
    if (commandQueue.isEmpty())
        qWarning() << objectName() << "<< odgovor (BEZ KOMANDE!)" << code << shownData;
    else
        qDebug() << objectName() << "<< odgovor" << code << shownData;

    if (statusBit(DatecsStatus::GeneralError)) {
        setLastError(tr("Opšta greška"));
        const QMap<int, QString> names = statusNames();
        // The general error bit does not say what is wrong, so the other status bits that are set
        // are logged along with it.
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            if (it.key() != DatecsStatus::GeneralError && it.key() < 48 && statusBit(it.key()))
                qWarning() << objectName() << it.value();
        }
    }
    if (statusBit(DatecsStatus::NoPaper)) {
        setLastError(QString());
        setLastError(QStringLiteral("NEMA PAPIRA"));
        qWarning() << objectName() << DatecsStatus::text(DatecsStatus::NoPaper);
    }
    // Checked before the data is looked at, because a command that was not carried out has no
    // result to read.
    if (statusBit(DatecsStatus::CommandNotAllowed)) {
        setLastError(QString());
        setLastError(QStringLiteral("Poslata komanda nije dozvoljena"));
        refused();
        return;
    }
    if (statusBit(DatecsStatus::CoverOpen)) {
        setLastError(QString());
        setLastError(QStringLiteral("Otvoren poklopac"));
        qWarning() << objectName() << DatecsStatus::text(DatecsStatus::CoverOpen);
    }
    // Neither the head nor the waiting state is touched: the right reply may still come, and if it
    // doesn't, the deadline in rollCall writes the command again.
    if (code != lastCommand.code) {
        FiscalPrinterCommand shown = lastCommand;
        shown.data = maskedData(lastCommand.code, lastCommand.data);
        qWarning() << "Na pitanje " << shown << "stigao odgovor za drugo pitanje" << code << shownData;
        return;
    }

    const QList<QByteArray> fields = DatecsReply::fields(data);
    const QByteArray request = lastCommand.data;
    switch (code) {
    // Nothing in these replies is used; that they arrived is enough to finish their command.
    case '#': case '/': case '&': case '*': case '4': case '6': case '9':
    case 'I': case 'O': case 'Q': case '^': case '_': case 'T': case 'f': case 'j': case 'm':
        commonEnd();
        return;
    case '\'':
        removeHead();
        setWaitingResponse(false);
        // Closing a non-fiscal receipt left open before a fiscal one must
        // not end the fiscal one.
        if (!currentReceipt() || !currentReceipt()->fiscal)
            completeReceipt(true);
        return;
    case '0': {
        const DatecsReply::Opened opened = DatecsReply::opened(data);
        // The sales and payments queued behind the opening would have no receipt to go to, so
        // everything is cancelled, not just this command.
        if (!opened.valid) {
            setLastError(QStringLiteral("Ne moze se otvoriti fiskalni blok"));
            cancelAll();
            return;
        }
        qDebug() << "Otvoren blok" << opened.operatorField << ", fiskalni blok" << opened.receiptField;
        commonEnd();
        return;
    }
    case '5':
        handlePayment(data);
        return;
    case '8': {
        const int number = DatecsReply::receiptNumber(data);
        if (number <= 0) {
            // A receipt is never stamped with a number the device did not give.
            qWarning() << objectName() << "Pogresan broj fiskalnog dokumenta " << 56 << shownData;
            setLastError(tr("Fiskalni stampac nije vratio broj racuna: %1").arg(shownData));
            cancelAll();
            return;
        }
        // The number is stored first, so that it is already in place when the receipt is
        // completed.
        setLastReceiptId(number);
        removeHead();
        setWaitingResponse(false);
        completeReceipt(true);
        return;
    }
    case 'A': {
        const QList<qint64> amounts = DatecsReply::taxGroupAmounts(data);
        // Amounts are summed as whole hundredths and divided once at the end, which avoids
        // collecting rounding errors: 1050 and 250 give 1300, reported as 13.00.
        qint64 sum = 0;
        for (int i = 0; i < amounts.size(); ++i) {
            qDebug() << objectName() << "Tax Value " << QChar('A' + i) << amount(amounts.at(i) / 100.0);
            sum += amounts.at(i);
        }
        emit xReportCompleted(sum / 100.0);
        commonEnd();
        return;
    }
    case 'E': {
        const DatecsReply::Report report = DatecsReply::report(data);
        if (!report.valid)
            setLastError(tr("X/Z izvjestaj - pogresan odgovor"));
        else if (request.startsWith('2'))
            qInfo() << "Presjek stanja " << fields.at(0) << " Ukupno " << report.total;
        else
            fiscalClosure(report.total, report.number);
        commonEnd();
        return;
    }
    case 'F':
        handleCash(data);
        return;
    case 'L':
        qDebug() << "Stampa u toku, prekidam";
        handleTransaction(data);
        commonEnd();
        return;
    case 'P':
        handleProbe();
        return;
    case 0x60:
        if (DatecsReply::first(data) == 'P')
            qInfo() << objectName() << "Programiranje poreskih stopa uspjesno";
        else
            qCritical() << objectName() << "Greska programiranja poreskih stopa\nda li ste napravili dnevni izvjestaj?";
        commonEnd();
        return;
    case 'a': {
        qDebug() << objectName() << "Ucitavanje poreskih stopa" << shownData;
        // The rates are in the tax model before the pending read is cleared, so whoever waits for
        // that read finds them there.
        taxModel()->setTaxList(DatecsReply::taxRates(data));
        clearPendingReads(ReadTaxRates);
        commonEnd();
        return;
    }
    case 'g':
        handleOpenReceiptInfo(data);
        return;
    case 'k':
        handleItemReply(data);
        return;
    case 'p':
        handleOperator(data);
        return;
    case 'w':
        handleJournal(data);
        return;
    default:
        // A reply without a case of its own still finishes its command, for example those to the
        // date, paper feed, cutting, header and logo commands. Without that the head would stay
        // and be written again until its retries ran out.
        qWarning() << "KOMANDA " << code << shownData << " NIJE OBRADJENA";
        commonEnd();
    }
}

// Handles a command the device did not allow. Once the retries are used up, a refused item command
// costs only that item, and the queue goes on; any other refused command cancels everything.
void Datecs::refused()
{
    if (commandQueue.isEmpty()) {
        setWaitingResponse(false);
        return;
    }
    // The device may refuse for a passing reason: the command is written
    // again a bounded number of times, then its receipt or item fails.
    FiscalPrinterCommand &head = commandQueue.first();
    if (head.retries > 0) {
        --head.retries;
        qWarning() << objectName() << "Komanda odbijena, ponavljam" << head.name << "preostalo pokusaja" << head.retries;
        setWaitingResponse(false);
        return;
    }
    // A copy, because head refers to the queue entry that removeHead is about to delete.
    const FiscalPrinterCommand failed = head;
    const char sub = failed.data.isEmpty() ? 0 : failed.data.at(0);
    if (failed.code == 'k' && (sub == 'P' || sub == 'p' || sub == 'R')) {
        removeHead();
        setWaitingResponse(false);
        if (sub == 'R') {
            // Read back as absent, the item is programmed next.
            FPItem absent;
            absent.id = failed.data.mid(1).toInt();
            itemReceived(absent);
        } else {
            // The item number follows the subcommand and the tax group letter: from "PB12,..." the
            // first field is "PB12", and skipping two characters leaves 12.
            itemProgrammed(failed.data.split(',').value(0).mid(2).toInt(), false);
        }
        emit fastRollCall();
        return;
    }
    cancelAll();
}

// The reply's state letter decides. Only F stops the receipt; the other states, unknown ones
// included, are logged and finish the command, so the queue goes on to the next payment or to
// closing.
void Datecs::handlePayment(const QByteArray &data)
{
    const DatecsReply::Payment payment = DatecsReply::payment(data);
    switch (payment.state) {
    case 'D':
        if (payment.amount > 0)
            qDebug() << "Iznos djelimicno placen, preostalo" << payment.amount;
        else
            qDebug() << "Iznos potpuno placen";
        break;
    case 'R':
        qDebug() << "Iznos preplacen za" << payment.amount;
        break;
    case 'E':
        qWarning() << "Iznos je negativan //TODO:" << payment.amount;
        break;
    case 'I':
        qWarning() << "Porez je negativan //TODO:" << payment.amount;
        break;
    case 'F':
        setLastError(QStringLiteral("Placanje nije izvrseno"));
        cancelAll();
        return;
    default:
        qWarning() << "Placanje nije obradjeno //TODO:" << payment.amount;
    }
    commonEnd();
}

void Datecs::handleCash(const QByteArray &data)
{
    const DatecsReply::Cash cash = DatecsReply::cash(data);
    if (cash.accepted && cash.valid) {
        // Rounded, not cut off, when turned into hundredths: 0.29 * 100 comes out slightly below
        // 29 in a double and would otherwise lose a hundredth.
        setDeviceCash(qRound64(cash.in * 100), qRound64(cash.out * 100));
        // The sign of the amount sent tells a withdrawal from a deposit. A plain query from
        // readCashTotals sends no data, which reads as 0 and is logged as a deposit.
        const double sent = lastCommand.data.toDouble();
        if (sent < 0)
            qWarning() << "Izlaz gotovine " << sent << " preostalo " << cash.cash;
        else
            qWarning() << "Ulaz  gotovine " << sent << " ukupno " << cash.cash;
    } else if (cash.accepted) {
        qWarning() << " Nepravilan odgovor";
    } else {
        qWarning() << "Depozit novca nije uspjesno izvrsiti";
    }
    commonEnd();
}

void Datecs::handleTransaction(const QByteArray &data)
{
    // Read back after a restart: whether the device holds an open receipt
    // (the status byte says so as well) and its last receipt number.
    const DatecsReply::Transaction state = DatecsReply::transaction(data);
    // Nothing is taken over from a malformed reply; the caller finishes the command all the same.
    if (!state.valid) {
        qWarning() << objectName() << "Nepravilan fiskalni status" << data;
        return;
    }
    const bool open = state.open || statusBit(DatecsStatus::FiscalReceiptOpen);
    setDeviceReceiptOpen(open);
    // Amount and paid are in hundredths, and they are passed on only when a receipt is open and
    // the reply really contained them.
    if (open && state.amountsKnown) {
        qDebug() << objectName() << "Otvoren racun, iznos" << amount(state.amount / 100.0) << "placeno"
                 << amount(state.paid / 100.0);
        setDeviceReceiptPayment(state.amount, state.paid);
    }
    if (state.lastReceipt > 0)
        setLastReceiptId(state.lastReceipt);
    else
        qWarning() << objectName() << "Fiskalni status bez broja posljednjeg racuna" << data;
}

// Clears away what an earlier run may have left before a new receipt starts. Each correction is
// queued and then moved to the front, so the one found last is written first: with a fiscal
// receipt open and the clock unset the order becomes '=', 'g' and then the probe again. The probe
// itself ends only once none of the three conditions is reported.
void Datecs::handleProbe()
{
    bool corrective = false;
    if (statusBit(DatecsStatus::FiscalReceiptOpen)) {
        qWarning().noquote() << objectName() + " zaostao otvoren fiskalni blok. Ucitavam blok...";
        readReceiptInfo();
        prependLastCommand();
        corrective = true;
    }
    if (statusBit(DatecsStatus::NonFiscalReceiptOpen)) {
        qWarning().noquote() << objectName() + " zaostao otvoren nefiskalni blok. Zatvaram blok...";
        closeTicket();
        prependLastCommand();
        corrective = true;
    }
    if (statusBit(DatecsStatus::ClockNotSet)) {
        qWarning().noquote() << objectName() + " sat nije podesen. Postavljam sat...";
        setDateTime();
        prependLastCommand();
        setWaitingResponse(false);
        return;
    }
    // After a corrective command the probe is asked again.
    if (corrective)
        setWaitingResponse(false);
    else
        commonEnd();
}

// While a receipt is open, its cancellation is put in front of this query, which stays queued and
// is asked again afterwards. The command finishes when nothing is open and the total is zero. An
// amount without an open receipt can't be cancelled, so the queue is given up with a message for
// the user.
void Datecs::handleOpenReceiptInfo(const QByteArray &data)
{
    const DatecsReply::OpenReceipt info = DatecsReply::openReceipt(data);
    if (info.open) {
        qWarning() << "Ponistavam iznos " << info.total;
        cancelReceipt();
        prependLastCommand();
        setWaitingResponse(false);
        return;
    }
    if (info.total != 0) {
        setLastError(QStringLiteral("NE MOZE SE PONISTITI IZNOS ") + amount(info.total)
                     + QStringLiteral(", OBRATITE SE SERVISERU"));
        cancelAll();
        return;
    }
    qDebug() << "Nema prethodno zapocetih racuna";
    commonEnd();
}

void Datecs::handleItemReply(const QByteArray &data)
{
    // Only F counts as failure; a reply starting with anything else is taken as success.
    const bool success = DatecsReply::first(data) != 'F';
    if (!success)
        qWarning() << "Komanda neuspjesna!!!";
    const QByteArray request = lastCommand.data;
    const char sub = DatecsReply::first(request);
    switch (sub) {
    case 'D':
        if (success) {
            qInfo() << "Uspjesno brisanje artikala";
            commonEnd();
        } else {
            setLastError(QStringLiteral("Artikal ne može da se obriše, provjerite status stampača"));
            cancelAll();
        }
        return;
    case 'P':
    case 'p':
        itemProgrammed(DatecsReply::fields(request).value(0).mid(2).toInt(), success);
        setWaitingResponse(false);
        removeHead();
        emit fastRollCall();
        return;
    case 'R': {
        FPItem item = decodeItem(data);
        // decodeItem fills in no number, so it is taken from the request: "R12" gives 12. That way
        // an item the device does not know can still be told apart from others.
        if (item.id == 0)
            item.id = request.mid(1).toInt();
        itemReceived(item);
        setWaitingResponse(false);
        removeHead();
        emit fastRollCall();
        return;
    }
    default:
        qWarning() << "nije obradjena pod komanda za programiranje artikla " << 107 << QString::fromUtf8(data);
        commonEnd();
    }
}

void Datecs::handleOperator(const QByteArray &data)
{
    const QString name = decodeText(DatecsReply::operatorName(data));
    // Compared at 24 characters, the length to which writeUserInfo cuts the name. Compared in
    // full, a longer name would never match and would be written over and over, because the read
    // that led here stays queued and repeats after the write.
    const QString expected = operatorName.left(24);
    if (name != expected) {
        qWarning() << "Azururam ime operatera" << name << "u" << expected;
        writeUserInfo(lastCommand.data.toInt(), operatorName);
        prependLastCommand();
        setWaitingResponse(false);
        return;
    }
    qDebug() << "Ime operatera je" << name;
    commonEnd();
}

// Reads the journal line by line. A line received for "R" or "N" is emitted and another "N" is
// queued, whose reply comes back here; the chain ends with the first F or with a reply that holds
// no line.
void Datecs::handleJournal(const QByteArray &data)
{
    const bool success = DatecsReply::first(data) != 'F';
    if (!success)
        qWarning() << "nema vise klen podataka!!!";
    const QByteArray request = lastCommand.data;
    const char sub = DatecsReply::first(request);
    if (sub == 'N' || sub == 'R') {
        QByteArray line;
        if (success && DatecsReply::journalLine(data, &line)) {
            emit receivedKlen(QString::fromUtf8(untilZero(line + "\n")));
            qDebug() << objectName() << "Citam sledecu liniju klen";
            // The next request is appended behind the command being answered, so commonEnd below
            // still removes the answered one and not the new one.
            readKlenNext();
            emit fastRollCall();
        }
    } else if (sub == 'P') {
        if (success)
            qDebug() << objectName() << "Komanda za stampanje zurnala prihvacena";
        else
            qWarning() << objectName() << "Komanda za stampanje zurnala ODBIJENA";
    } else {
        qWarning() << objectName() << "Komanda klen nije do kraja zavrsena " << 119 << QString::fromUtf8(data)
                   << lastCommand.code << QString::fromUtf8(request);
    }
    commonEnd();
}

// ------------------------------------------------------------ commands

void Datecs::queue(char code, const QByteArray &data, const QString &name)
{
    composedCommand = FiscalPrinterCommand();
    composedCommand.name = name;
    composedCommand.code = uchar(code);
    composedCommand.data = data;
    commandQueue.append(composedCommand);
}

// Queues a whole receipt: opening, sales and text lines, payments, customer and closing. The
// status probe goes to the very front, so leftovers on the device are dealt with before the
// opening is written. The bar code comes last because barCode looks for the opening command in the
// queue.
void Datecs::loadReceipt(FPReceipt *receipt)
{
    if (!receipt)
        return;
    const double total = receipt->total();
    // Written as a negated comparison so that a total that is not a number is skipped too, along
    // with zero and negative ones. printEmpty() lets all of these through.
    if (!(total > 0) && !printEmpty()) {
        qWarning() << objectName() << "Iznos na racunu " << total << ", stampa preskocena";
        skipReceipt();
        return;
    }
    const int userId = receipt->user.id;
    operatorNumber = userId;
    operatorName = receipt->user.name;
    if (userId < 1 || userId > 8) {
        // Maps any user number onto the operators 1 to 8: 9 becomes 1, 12 becomes 4 and 0 becomes
        // 8. The remainder of a negative number is negative in C++, hence the second addition: -10
        // gives 6.
        operatorNumber = ((userId + 7) % 8 + 8) % 8 + 1;
        qWarning() << "ID kosisnika " << userId << " preveden u FPID: " << operatorNumber;
    }
    test();
    openReceipt(receipt->returnId);
    for (const FPSale &sale : receipt->sales) {
        // A sale without an item is a line of text, cut to 46 characters.
        if (sale.item)
            registerFPSale(sale);
        else
            queue('6', sale.name.left(46), QStringLiteral("Tekst na racunu"));
    }
    // Payments of the same type are merged into one command, so 5.00 and 3.00 in type 0 go out as
    // one payment of 8.00.
    QMap<int, double> byType;
    for (const FPPayment &payment : receipt->payments)
        byType[payment.type] += payment.received;
    // Walks from the highest type down, so type 0 is sent last. A return receipt passes 0, which
    // makes registerPayment leave the amount out.
    for (auto it = byType.constEnd(); it != byType.constBegin();) {
        --it;
        registerPayment(receipt->returnId ? 0.0 : it.value(), it.key());
    }
    FPCustomer customer;
    customer.id = receipt->customerId;
    customer.name = receipt->customerName;
    customer.code = receipt->customerCode;
    customer.address = receipt->customerAddress;
    sendCustomer(customer);
    closeReceipt();

    switch (printBarCode()) {
    case 3:
        if (receipt->id != 0)
            barCode(QString::number(receipt->id), '3');
        else
            qWarning() << objectName() << "Stampanje code39 barkoda ukljuceno ali nepoznat id " << receipt->id;
        break;
    case 2:
        // An EAN-13 code is sent without its thirteenth digit, the check digit, which follows from
        // the other twelve. The eight-digit code below is treated the same way and sent as seven.
        if (receipt->code.size() == 13)
            barCode(receipt->code.left(12), '2');
        else
            qWarning() << objectName() << "Stampanje ean barkoda ukljuceno ali nije ean" << receipt->code;
        break;
    case 1:
        if (receipt->code.size() == 8)
            barCode(receipt->code.left(7), '1');
        else
            qWarning() << objectName() << "Stampanje ean barkoda ukljuceno ali nije ean" << receipt->code;
        break;
    default:
        break;
    }
}

// Put at the front, unlike the commands made by queue(), so that the device's state is known
// before the work already waiting goes on.
void Datecs::test()
{
    composedCommand = FiscalPrinterCommand();
    composedCommand.name = QStringLiteral("Status");
    composedCommand.code = 'P';
    commandQueue.prepend(composedCommand);
}

// The number of the returned receipt is only logged; the receipt is opened like any other.
void Datecs::openReceipt(int rid)
{
    if (rid != 0)
        qWarning() << objectName() << " Poslat broj storno blok-a, fiskalni ne podržava storniranje " << rid;
    queue('0', QStringLiteral("%1,%2,1").arg(operatorNumber).arg(m_password), QStringLiteral("Otvaranje racuna"));
}

// Item number, price and quantity are joined as item#price*quantity, with a minus in front for a
// negative quantity. A percentage discount follows a comma and a discount by amount follows a
// semicolon; when both are given the percentage wins. Discounts come in as positive numbers and
// are sent negated, so that the device reduces the price.
void Datecs::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    QString data = (quantity < 0 ? QStringLiteral("-") : QString()) + QString::number(item) + '#' + amount(price)
                   + '*' + this->quantity(quantity);
    if (discountPercent != 0)
        data += ',' + amount(-discountPercent);
    else if (discountPrice != 0)
        data += ';' + amount(-discountPrice);
    queue('4', data, QStringLiteral("Prodaja"));
}

void Datecs::registerPayment(double received, int type)
{
    // For the country ME the data starts with a tab. An unknown type adds no letter and a zero
    // amount adds no number, so the data can be empty.
    QString data = m_country == QLatin1String("ME") ? QStringLiteral("\t") : QString();
    if (type >= 0 && type < int(sizeof(paymentLetters)))
        data += QChar::fromLatin1(paymentLetters[type]);
    if (received != 0)
        data += amount(received);
    queue('5', data, QStringLiteral("Placanje"));
}

void Datecs::closeReceipt()
{
    queue('8', QByteArray(), QStringLiteral("Zatvaranje racuna"));
}

void Datecs::cancelReceipt()
{
    queue('9', QByteArray(), QStringLiteral("Ponistavanje racuna"));
}

void Datecs::readReceiptInfo()
{
    queue('g', QByteArray(), QStringLiteral("Informacije o otvorenom racunu"));
}

void Datecs::subtotal() {}

void Datecs::sendCustomer(FPCustomer c)
{
    Q_UNUSED(c)
}

// Pads the text with zeros to three characters, so "7" becomes "007", and inserts the command
// right behind the first receipt or ticket opening in the queue. The opening must therefore be
// queued already; with none there, no bar code is printed.
void Datecs::barCode(QString text, char type)
{
    while (text.size() < 3)
        text.prepend('0');
    for (int i = 0; i < commandQueue.size(); ++i) {
        const int code = commandQueue.at(i).code;
        if (code != '0' && code != '&')
            continue;
        composedCommand = FiscalPrinterCommand();
        composedCommand.name = QStringLiteral("Barkod");
        composedCommand.code = 'T';
        composedCommand.data = (QChar::fromLatin1(type) + ',' + text).toUtf8();
        commandQueue.insert(i + 1, composedCommand);
        return;
    }
}

void Datecs::setBarcodeHeight(int height)
{
    // Heights outside 3 to 30 mm are pulled to the nearest limit. The scale is eight dots per
    // millimetre: 3 mm gives 24 dots and 30 mm gives 240.
    height = qBound(3, height, 30);
    qDebug() << objectName() << "Postavljam visinu barkoda na " << height << "mm";
    const int dots = int((height - 3) / 27.0 * 216 + 24);
    queue('+', QStringLiteral("B%1").arg(dots), QStringLiteral("Visina barkoda"));
}

void Datecs::openTicket()
{
    FiscalPrinter::openTicket();
    queue('&', QByteArray(), QStringLiteral("Otvaranje nefiskalnog racuna"));
}

void Datecs::printTicketText(QString tekst)
{
    FiscalPrinter::printTicketText(tekst);
    queue('*', tekst.left(46), QStringLiteral("Nefiskalni tekst"));
}

void Datecs::closeTicket()
{
    FiscalPrinter::closeTicket();
    queue('\'', QByteArray(), QStringLiteral("Zatvaranje nefiskalnog racuna"));
}

void Datecs::zReport()
{
    queue('E', QByteArray("0"), QStringLiteral("Z izvjestaj"));
}

void Datecs::xReport()
{
    queue('E', QByteArray("2"), QStringLiteral("X izvjestaj"));
}

void Datecs::xReportInfo()
{
    queue('A', QByteArray(), QStringLiteral("Informacije X izvjestaja"));
}

void Datecs::lastReceiptCopy()
{
    queue('m', QByteArray("1"), QStringLiteral("Kopija racuna"));
}

void Datecs::openDrawer()
{
    queue('j', QByteArray(), QStringLiteral("Otvaranje ladice"));
}

void Datecs::sumReportByDate(QDateTime dtFrom, QDateTime dtTo)
{
    queue('O', dtFrom.toString("ddMMyy") + ',' + dtTo.toString("ddMMyy"), QStringLiteral("Zbirni izvjestaj po datumu"));
}

void Datecs::detailReportByDate(QDateTime dtFrom, QDateTime dtTo)
{
    queue('^', '*' + dtFrom.toString("ddMMyy") + ',' + dtTo.toString("ddMMyy"),
          QStringLiteral("Detaljni izvjestaj po datumu"));
}

void Datecs::sumReportByNumber(uint idFrom, uint idTo)
{
    queue('_', QStringLiteral("%1,%2").arg(idFrom).arg(idTo), QStringLiteral("Zbirni izvjestaj po broju"));
}

void Datecs::detailReportByNumber(uint idFrom, uint idTo)
{
    queue('I', QStringLiteral("%1,%2").arg(idFrom).arg(idTo), QStringLiteral("Detaljni izvjestaj po broju"));
}

void Datecs::monthReport()
{
    queue('Q', QByteArray(), QStringLiteral("Mjesecni izvjestaj"));
}

void Datecs::fiscalStatus()
{
    queue('L', QByteArray("T"), QStringLiteral("Fiskalni status"));
}

void Datecs::closeOpenReceipt()
{
    // The close reply carries the number; the status after it tells that
    // nothing is open any more.
    closeReceipt();
    fiscalStatus();
}

void Datecs::readLastReceipt()
{
    // The fiscal transaction status names the last receipt and tells
    // whether one is open.
    fiscalStatus();
}

void Datecs::readCashTotals()
{
    // A cash command without an amount moves nothing and answers with the
    // device's cash, cash in and cash out.
    queue('F', QByteArray(), QStringLiteral("Stanje gotovine"));
}

// Works synchronously, unlike the queued commands: it returns only when the device has answered or
// the time has run out. A negative amount takes cash out, and zero sends an empty command that
// only asks for the totals.
void Datecs::deposit(double amount)
{
    setLastError(QString());
    auto *job = new Job(QStringLiteral("Uplata/Isplata"));
    job->setTotal(1);
    composedCommand = FiscalPrinterCommand();
    composedCommand.name = QStringLiteral("Uplata/Isplata");
    composedCommand.code = 'F';
    composedCommand.data = amount != 0 ? this->amount(amount).toUtf8() : QByteArray();
    getResponse(&composedCommand);
    const QByteArray reply = composedCommand.response;
    QString failure;
    // composedCommand was reset above, so a missing reply leaves its response empty and ends in
    // the failure branch.
    if (DatecsReply::first(reply) == 'P') {
        // Skips the P and the comma behind it. The three fields left are cash, cash in and cash
        // out, so the logged balance is the second minus the third.
        const QList<QByteArray> f = DatecsReply::fields(reply.mid(2));
        if (f.size() == 3) {
            qInfo() << (amount < 0 ? "Izlaz gotovine " : "Ulaz  gotovine ") << amount << " depozit ispravljen na"
                    << DatecsReply::hundredths(f.at(1)) - DatecsReply::hundredths(f.at(2));
        } else {
            failure = QStringLiteral("Nepravilan odgovor za komandu depozit");
        }
    } else {
        failure = QStringLiteral("Depozit novca nije uspjesno izvšen");
    }
    if (!failure.isEmpty()) {
        setLastError(failure);
        // A cash document's deposit is told by whoever fiscalizes it, once
        // the device was asked again: the job then only shows the wait.
        if (!cashForDocument()) {
            job->setLastError(failure);
            job->setErrorCount(1);
        }
    }
    job->releaseWhenFinished();
    job->finish();
}

void Datecs::setDateTime()
{
    queue('=', TimeSource::now().toString(QStringLiteral("dd-MM-yy HH:mm:ss")), QStringLiteral("Datum i vrijeme"));
}

void Datecs::getTaxRates()
{
    queue('a', QByteArray(), QStringLiteral("Citanje poreskih stopa"));
}

void Datecs::sendTaxRates(int count)
{
    TaxModel *taxes = TaxModel::instance();
    // The map of rates by group is built on first need.
    if (taxes->fiscalMap.isEmpty())
        taxes->generateFiscalMap();
    // The device assigns rates by position, so a group without a rate must still fill its place:
    // with only groups 0 and 2 known, the second field is 0.00. The rates are read back
    // afterwards, so the tax model shows what the device really holds.
    QStringList rates;
    for (int group = 0; group < count; ++group)
        rates << (taxes->fiscalMap.contains(group) ? amount(taxes->fiscalMap.value(group)) : QStringLiteral("0.00"));
    queue(0x60, rates.join(','), QStringLiteral("Programiranje poreskih stopa"));
    getTaxRates();
}

void Datecs::setTaxRates()
{
    sendTaxRates(8);
}

void Datecs::getPIB()
{
    composedCommand = FiscalPrinterCommand();
    composedCommand.name = QStringLiteral("PIB");
    composedCommand.code = 'c';
    getResponse(&composedCommand);
    qInfo() << "Dobijen pib" << QString::fromUtf8(composedCommand.response);
}

void Datecs::readUserInfo(int op)
{
    queue('p', QString::number(op), QStringLiteral("Citanje operatera"));
}

void Datecs::writeUserInfo(int id, QString name)
{
    const QString cut = name.left(24);
    if (cut.size() < name.size())
        qWarning() << objectName() << "Ime korisnika skraceno na" << cut;
    queue('f', QStringLiteral("%1,%2,%3").arg(id).arg(m_password, cut), QStringLiteral("Upis operatera"));
}

void Datecs::sendHeaderFooterLine(int line, QString text)
{
    // At most 36 characters fit. The line number is the first character of the data: 0 to 5 are
    // the header and 6 and 7 the footer.
    if (text.size() >= 37) {
        const QString cut = text.left(36);
        qWarning() << objectName() << "teks predug " << text << "skracen je na " << cut;
        text = cut;
    } else {
        qDebug() << objectName() << "Header line " << line << text;
    }
    queue('+', QString::number(line) + text, QStringLiteral("Zaglavlje"));
}

void Datecs::sendHeader(QString text)
{
    const QStringList lines = text.split('\n');
    if (lines.size() > 6) {
        qCritical() << objectName() << "Header moze sadrzati najvise 6 linija";
        return;
    }
    // All six lines are sent even for a shorter text; value() gives an empty string past the end,
    // which blanks lines left from an earlier header. A text with too many lines is refused whole,
    // so the header on the device stays as it was.
    for (int line = 0; line < 6; ++line)
        sendHeaderFooterLine(line, lines.value(line));
}

void Datecs::sendFooter(QString text)
{
    const QStringList lines = text.split('\n');
    if (lines.size() >= 3) {
        qCritical() << objectName() << "Footer moze sadrzati najvise 2 linije";
        return;
    }
    sendHeaderFooterLine(6, lines.value(0));
    sendHeaderFooterLine(7, lines.value(1));
}

void Datecs::getHeader()
{
    qWarning() << objectName() << "FUnkcija nije implementirana";
}

void Datecs::getFooter()
{
    qWarning() << objectName() << "FUnkcija nije implementirana";
}

void Datecs::getHeaderFooter()
{
    qWarning() << objectName() << "FUnkcija nije implementirana";
}

QString Datecs::chooseLogoFile()
{
    // The dialog belongs to the GUI thread; without a GUI nobody can answer.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    QString file;
    // sender() is only valid in the thread running this slot, so it is asked here and not inside
    // the lambda.
    QObject *parentObject = sender();
    auto ask = [&file, parentObject]() {
        file = QFileDialog::getOpenFileName(qobject_cast<QWidget *>(parentObject), tr("Učitaj logo"), ".",
                                            tr("Image Files (*.png *.bmp)"));
    };
    // A blocking call queued to the current thread would wait for itself forever, so the dialog is
    // opened directly when this already is the GUI thread.
    if (QThread::currentThread() == qApp->thread())
        ask();
    else
        QMetaObject::invokeMethod(qApp, ask, Qt::BlockingQueuedConnection);
    return file;
}

// Sends the logo as one command per pixel row. The file is looked for in the working directory,
// and the user is asked for one only if it can't be loaded.
void Datecs::setLogo()
{
    QImage image(QStringLiteral("./fp-logo.bmp"));
    if (image.isNull()) {
        qWarning() << "ne postoji podrazumjevani fajl 432x96 fp-logo.bmp";
        const QString file = chooseLogoFile();
        if (!file.isEmpty())
            image.load(file);
        if (image.isNull()) {
            setLastError(tr("Nije učitan logo"));
            return;
        }
    }
    qDebug() << "logo image" << image.width() << image.height();
    for (int y = 0; y < image.height(); ++y) {
        QByteArray row;
        // Takes whole groups of eight pixels; a remainder at the right edge is left out. A row of
        // 432 pixels gives 54 bytes, and so does one of 435.
        for (int x = 0; x + 8 <= image.width(); x += 8) {
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const QRgb p = image.pixel(x + bit, y);
                // A weighted brightness whose weights add up to 32, so white is 8160. Among greys
                // the border lies between 200, which gives 6400 and prints, and 201, which gives
                // 6432 and stays blank.
                const bool light = 11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p) > 6431;
                if (light)
                    byte |= uchar(0x80 >> bit);
            }
            // A dark pixel prints: it is the 1 bit.
            row.append(char(~byte));
        }
        writeLogoLine(y, row.toHex().toUpper());
    }
}

void Datecs::writeLogoLine(int line, QByteArray data)
{
    queue('s', QByteArray::number(line) + ',' + data, QStringLiteral("Logo"));
}

void Datecs::paperAdvance(int lines)
{
    queue(',', QString::number(lines), QStringLiteral("Pomjeranje papira"));
}

void Datecs::paperCut()
{
    queue('-', QByteArray(), QStringLiteral("Sjecenje papira"));
}

// ------------------------------------------------------------ items

void Datecs::deleteAllItems()
{
    // What was known about items on the device no longer holds after the deletion, so the verified
    // items are forgotten as soon as the command is queued.
    qWarning() << objectName() << "Pokrenuto brisanje artikala";
    clearVerifiedItems();
    queue('k', "D1," + QString::number(itemCount()), QStringLiteral("Brisanje artikala"));
}

void Datecs::getItem(uint fiscalId)
{
    queue('k', "R" + QString::number(fiscalId), QStringLiteral("Citanje artikla"));
}

// The tax group is a number from 0 turned into a letter, so item 12 in group 1 starts with
// "PB12,". handleItemReply and refused() take the item number back out of this text, so its
// position must not change.
void Datecs::setItem(FPItem item)
{
    queue('k', "P" + QString(QChar('A' + item.taxGroup)) + QString::number(item.id) + ',' + itemPrice(item.price)
                   + ",1.000," + item.name.left(itemSize()),
          QStringLiteral("Programiranje artikla"));
}

FPItem Datecs::decodeItem(QByteArray text)
{
    FPItem item;
    const DatecsReply::Item record = DatecsReply::item(text);
    if (!record.found) {
        qWarning() << "Artikal nije pronadjen";
        return item;
    }
    item.taxGroup = record.taxGroup;
    item.price = record.price;
    // The name comes back in the device's character set, as it was sent.
    item.name = decodeText(untilZero(record.name.left(itemSize())));
    return item;
}

// ------------------------------------------------------------ customer display

void Datecs::displayLine(QString text, int line)
{
    queue(line == 0 ? '/' : '#', text.left(displaySize()), QStringLiteral("Displej"));
}

void Datecs::displayFPSale(FPSale sale, double total)
{
    displayLine(sale.name.left(displaySize()), 0);
    const QString first = amount(sale.amount()) + ' ';
    // The sale amount stands at the left edge and the total at the right: on a display of 20
    // characters, "5.00 " takes five and the total is padded to fifteen. qMax keeps the width from
    // going negative when the first part alone is too long.
    const QString second = first + amount(total).rightJustified(qMax(0, displaySize() - first.size()), ' ');
    displayLine(second.left(displaySize()), 1);
}

void Datecs::clearDisplay()
{
    displayLine(QString(), 0);
    displayLine(QString(), 1);
}

// ------------------------------------------------------------ journal

void Datecs::printKlen(QDateTime from, QDateTime to)
{
    queue('w', "P,A," + from.toString("ddMMyyHHmmss") + ',' + to.toString("ddMMyyHHmmss"),
          QStringLiteral("Stampanje zurnala"));
}

void Datecs::readKlen(QDateTime from, QDateTime to)
{
    queue('w', "R,A," + from.toString("ddMMyyHHmmss") + ',' + to.toString("ddMMyyHHmmss"),
          QStringLiteral("Citanje zurnala"));
}

void Datecs::readKlenNext()
{
    queue('w', QByteArray("N"), QStringLiteral("Citanje zurnala"));
}

// ------------------------------------------------------------ settings

void Datecs::setCountry(QString country)
{
    // An unchanged value emits nothing, so two objects that pass the setting to each other do not
    // keep signalling.
    if (m_country == country)
        return;
    m_country = country;
    emit countryChanged(country);
}

void Datecs::setPassword(QString password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged(password);
}

// Counterpart of decodeText. The two have to use the same character set, or an operator name read
// back would not match the expected one and would be written again.
QByteArray Datecs::encodeText(QString text)
{
    return DatecsText::encodeLatin(text);
}

QString Datecs::decodeText(QByteArray bytes)
{
    return DatecsText::decodeLatin(bytes);
}
