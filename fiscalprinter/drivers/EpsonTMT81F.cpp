/*
 * Drives the printer through a queue of commands with at most one in flight. The public operations
 * mostly just append to commandQueue; rollCall() sends the front command, watches its deadline and
 * repeats the frame or gives up. Bytes from the line enter through read(), become frames, and pass
 * through takeFrame(), handleReply() and dispatch(), whose result tells finish() whether to take
 * the command off, cancel or keep waiting. The command in flight stays at the front of the queue
 * until then, and the handlers read lastCommand or that front entry to learn what was asked.
 */
#include "EpsonTMT81F.h"

#include "EpsonFrame.h"
#include "EpsonReply.h"
#include "EpsonText.h"
#include "ItemModel.h"
#include "TaxModel.h"
#include "TimeSource.h"

#include <QDebug>
#include <QLocale>
#include <QMap>

namespace {

// Replies that carry the code of the command they answer.
bool answersItsOwnCode(uchar code)
{
    // Codes outside this list, such as 0x70 (ready) and 0x6F (error), do not tell which command
    // they answer, so handleReply() takes them for the one in flight. The array is built from a C
    // string, which ends at the first zero byte, so a code 0x00 could not be added this way.
    static const QByteArray codes("\x10\x14\x15\x18\x19\x1A\x20\x22\x23\x29\x2A\x2C\x2D\x2E\x2F\x31\x33\x34\x36\x39"
                                  "\x3C\x3D\x3E\x51");
    return codes.contains(char(code));
}

} // namespace

EpsonTMT81F::EpsonTMT81F(QObject *parent)
    : FiscalPrinter(parent)
{
    setPrintBarCode(0);
    // These widths shape the data: itemSize() tells handleItem() how long the name in an item
    // reply is, textSize() pads printed lines and displaySize() pads display lines. setItem() and
    // fpItem() use a 40 of their own, which has to change together with the item size.
    setItemSize(40);
    setTextSize(38);
    setDisplaySize(40);
    setItemCount(78500);
    qDebug() << objectName() << "Epson TMT81FSD MNE3.1";
}

EpsonTMT81F::~EpsonTMT81F() = default;

QString EpsonTMT81F::hex(const QByteArray &bytes) const
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// ------------------------------------------------------------ link

void EpsonTMT81F::setIgnoreChecksum(int ignoreChecksum)
{
    // With 0 a frame with a bad checksum is never handled; with n above 0, takeFrame() lets the
    // n-th bad frame in a row through.
    if (m_ignoreChecksum == ignoreChecksum)
        return;
    m_ignoreChecksum = ignoreChecksum;
    emit ignoreChecksumChanged(ignoreChecksum);
}

// Only queues; nothing is written until rollCall() reaches the command. composedCommand is a
// member used again for each call, so every field that matters has to be set here, and the queue
// keeps a copy.
void EpsonTMT81F::queueCommand(uchar code, const QByteArray &data, const QString &name, int timeoutMs, int retries,
                               bool urgent)
{
    composedCommand.name = name;
    composedCommand.code = code;
    composedCommand.data = data;
    // The timeout has to stay below 65536 ms: 70000 would wrap to 4464. A timeout of 0 gets 2000
    // ms when rollCall() first sends the command.
    composedCommand.timeout = quint16(timeoutMs);
    composedCommand.retries = qint16(retries);
    composedCommand.response.clear();
    if (!urgent) {
        commandQueue.append(composedCommand);
    } else if (waitingResponse() && !commandQueue.isEmpty()) {
        qDebug() << objectName()
                 << "komanda se ubacije nakon obrade odgovora od tekuce komande, koji je brise iz liste";
        // The command in flight must stay at index 0, because finish() compares the front with
        // lastCommand before removing it. With 0x39 in flight and 0x33 behind it, an urgent 0x3E
        // gives 0x39, 0x3E, 0x33. Two urgent commands queued one after the other go out in reverse
        // order.
        commandQueue.insert(1, composedCommand);
    } else {
        commandQueue.prepend(composedCommand);
    }
}

// Hands the bytes to whoever is connected to sent() and returns their full size, so the result
// says nothing about whether they reached the device.
qint64 EpsonTMT81F::write(const QByteArray &data)
{
    if (!data.isEmpty()) {
        lastWriteTime = TimeSource::now();
        bytesWritten += data.size();
    }
    emit sent(data);
    return data.size();
}

// Builds and sends a new frame for a command. It sets only the code and data of lastCommand;
// rollCall() has to fill in the rest first, since resend() takes the timeout from there.
void EpsonTMT81F::writeCommand(uchar code, QByteArray data)
{
    if (data.size() > 255) {
        // The length byte would wrap and the device would read another
        // command out of the rest.
        setLastError(QString());
        // Clearing the text first makes the second call a change of text even when the same
        // failure comes twice in a row. The same pair of calls is used for the other errors in
        // this driver.
        setLastError(
            tr("Podaci komande 0x%1 predugi (%2 bajtova)").arg(code, 2, 16, QLatin1Char('0')).arg(data.size()));
        cancelAll();
        return;
    }
    setWaitingResponse(true);
    lastCommand.code = code;
    lastCommand.data = data;
    // The sequence moves on once per command. resend() writes outFrame as it is, so a repeated
    // frame keeps its sequence.
    sequence = EpsonFrame::nextSequence(sequence);
    outFrame = EpsonFrame::build(sequence, code, data);
    // Taken when the report is written and left alone while rollCall() extends the deadline, so
    // the report window is measured from the sending. It is invalid for other commands.
    reportStarted = code == 0x33 ? TimeSource::now() : QDateTime();
    qDebug() << objectName() << "Saljem komandu" << lastCommand;
    write(outFrame);
    // Newest first, kept for the log line that finish() writes when the queue runs empty.
    sentCodes.prepend(char(code));
}

void EpsonTMT81F::emptyRX()
{
}

// One step of the link, to be called again and again. With nothing in flight it sends the front
// command; with one in flight it returns until the deadline has passed, and then waits on, repeats
// the frame or gives up. It never sends a second command before the first is settled.
void EpsonTMT81F::rollCall()
{
    if (!waitingResponse()) {
        if (commandQueue.isEmpty())
            return;
        // Read, not removed: finish() takes the command off once its reply is handled.
        const FiscalPrinterCommand front = commandQueue.first();
        lastCommand = front;
        retriesLeft = front.retries;
        busyDelay = false;
        const QDateTime now = TimeSource::now();
        responseDeadline = now.addMSecs(front.timeout == 0 ? 2000 : front.timeout);
        writeCommand(uchar(front.code), front.data);
        // writeCommand() refuses data that are too long without marking a command as in flight;
        // outFrame then still holds an earlier frame that must not be logged as sent.
        if (waitingResponse())
            qDebug().noquote() << objectName() << "poslat paket " << hex(outFrame);
        return;
    }
    const QDateTime now = TimeSource::now();
    if (now.msecsTo(responseDeadline) > 0)
        return;
    // Byte 4 of a built frame is the command code; the size check guards the access.
    if (outFrame.size() > 4 && quint8(outFrame.at(4)) == 0x33) {
        // A report is never written twice: it would print twice. It is
        // awaited for its whole window and then counts as lost, so the
        // receipts behind it are not held up for good.
        if (reportStarted.isValid() && reportStarted.msecsTo(now) >= ReportWindowMs) {
            qWarning() << objectName() << tr("Fiskalni stampac ne odgovara na komandu") << "X/Z izvjestaj";
            setLastError(QString());
            setLastError(tr("Fiskalni stampac ne odgovara na komandu"));
            noteDeviceSilent();
            cancelAll();
            return;
        }
        qWarning() << objectName() << "Cekam odgovor za X/Z izvjestaj...";
        // Waits one more timeout without using a retry. With the 10000 ms that zReport() and
        // xReport() give, the window is looked at about every ten seconds.
        responseDeadline = now.addMSecs(lastCommand.timeout);
        return;
    }
    // The device had answered that it is busy, so it is not silent: the frame is repeated without
    // taking from retriesLeft. Even a command queued with 0 retries is repeated in this case.
    if (busyDelay) {
        busyDelay = false;
        resend();
        return;
    }
    qWarning() << objectName() << tr("Fiskalni stampac ne odgovara na komandu");
    // Retries count the writes after the first one, so 5 retries allow six writes before the
    // device counts as silent.
    if (retriesLeft <= 0) {
        setLastError(QString());
        setLastError(tr("Fiskalni stampac ne odgovara na komandu"));
        noteDeviceSilent();
        cancelAll();
        return;
    }
    --retriesLeft;
    resend();
}

void EpsonTMT81F::resend()
{
    qDebug().noquote() << objectName() << "ponavljam paket " << hex(outFrame);
    responseDeadline = TimeSource::now().addMSecs(lastCommand.timeout);
    write(outFrame);
}

// Takes bytes in whatever portions they arrive. An unfinished frame stays in the reader for the
// next call, and a portion with several frames is worked off in one go.
void EpsonTMT81F::read(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    const QDateTime now = TimeSource::now();
    lastReadTime = now;
    bytesRead += data.size();
    // Without this the rest of a broken frame would be joined to the start of the next reply.
    // secsTo() gives whole seconds, so a pause of 5.9 s still continues the frame and one of 6 s
    // drops the old bytes. The new data are appended only afterwards and survive.
    if (!reader.isEmpty() && receiveTime.isValid() && receiveTime.secsTo(now) > 5) {
        qWarning().noquote() << objectName() << "preduga pauza u paketu, odbacujem podatke " << hex(reader.buffer());
        reader.clear();
    }
    receiveTime = now;
    reader.append(data);
    QByteArray piece;
    for (;;) {
        const EpsonFrameReader::Piece kind = reader.next(&piece);
        if (kind == EpsonFrameReader::None)
            break;
        if (kind == EpsonFrameReader::Journal) {
            // Journal text ends at the first zero byte, or at the end of the piece if there is
            // none. It goes out as a signal and never settles a command.
            const int nul = piece.indexOf('\0');
            emit receivedKlen(QString::fromUtf8(nul >= 0 ? piece.left(nul) : piece));
            continue;
        }
        takeFrame(piece);
    }
}

// Lets good frames through and counts the bad ones between them. The count starts again after each
// frame that is handled, so only bad frames in a row add up.
void EpsonTMT81F::takeFrame(const QByteArray &frame)
{
    if (EpsonFrame::isGood(frame)) {
        checksumErrors = 0;
        emit received(frame);
        handleReply(frame);
        return;
    }
    ++checksumErrors;
    // With m_ignoreChecksum at 3, the first two bad frames in a row are dropped and the third is
    // handled like a good one.
    if (m_ignoreChecksum != 0 && checksumErrors >= m_ignoreChecksum) {
        qWarning().noquote() << objectName() << checksumErrors << "ignorisana CRC greska paketa  " << hex(frame);
        emit received(frame);
        checksumErrors = 0;
        handleReply(frame);
        return;
    }
    // The dropped frame leaves its command in flight. If no good reply follows, the deadline
    // passes and rollCall() repeats the command or gives up.
    qWarning().noquote() << objectName() << checksumErrors << "CRC greska paketa " << hex(frame);
}

void EpsonTMT81F::handleReply(const QByteArray &frame)
{
    const uchar code = EpsonFrame::codeOf(frame);
    // Tested before the comparison with lastReply and not stored there, so identical busy replies
    // in a row each postpone the repeat by another 200 ms.
    if (code == 0x71) {
        qDebug() << objectName() << "zauzet...";
        responseDeadline = TimeSource::now().addMSecs(200);
        busyDelay = true;
        return;
    }
    // A repeated command can be answered twice. Without this test the second copy could settle the
    // command sent after it.
    if (frame == lastReply) {
        qDebug() << objectName() << "ponovljen odgovor";
        return;
    }
    // Stored before the test for late replies, so a copy of a late reply is dropped as well.
    lastReply = frame;
    if (frame == outFrame)
        qWarning().noquote() << objectName() << "Loopback " << hex(frame);
    qDebug().noquote() << objectName() << " <- " << hex(frame);
    // Replies are tied to the command in flight by position. One that
    // comes when nothing is in flight, or that names another command (the
    // late answer to a command already given up), must not finish the
    // command now in flight: a late receipt status would stamp its number
    // on the wrong receipt.
    if (!waitingResponse() || commandQueue.isEmpty()
        || (answersItsOwnCode(code) && code != quint8(lastCommand.code))) {
        qWarning().noquote() << objectName() << "stigao zakasnjeli odgovor" << hex(frame);
        return;
    }
    // The handlers run while the command is still at the front of the queue and marked as in
    // flight. They rely on that to read what was asked and to place urgent commands right behind
    // it; only then may finish() change the queue.
    finish(dispatch(code, EpsonFrame::dataOf(frame)));
}

// Settles the command in flight according to its handler. The signal at the end goes out for every
// ending and after the queue has been updated, so a rollCall() made in answer to it finds the next
// command at the front.
void EpsonTMT81F::finish(Ending ending)
{
    switch (ending) {
    case Complete:
        setWaitingResponse(false);
        if (commandQueue.isEmpty()) {
            qWarning() << objectName() << "stigao zakasnjeli odgovor";
        } else {
            const FiscalPrinterCommand &front = commandQueue.first();
            // The front is removed only if it is the command that was sent. Should a handler have
            // changed the queue, a command not yet sent stays in it.
            if (front.code == lastCommand.code && front.data == lastCommand.data) {
                commandQueue.removeFirst();
                if (commandQueue.isEmpty()) {
                    qDebug().noquote() << objectName() << "Izvrsena poslednja komanda " << lastCommand
                                       << " par: " << hex(sentCodes);
                    sentCodes.clear();
                }
            }
        }
        break;
    case Cancel:
        cancelAll();
        break;
    case Hold:
        // The command stays at the front and gets five more seconds. If nothing comes in that
        // time, rollCall() goes on with the retries that are left.
        setWaitingResponse(true);
        responseDeadline = TimeSource::now().addMSecs(5000);
        break;
    }
    emit fastRollCall();
}

// For replies too short to read. The bytes go into the error text in hexadecimal, and Cancel keeps
// the queue from going on with values that were never read.
EpsonTMT81F::Ending EpsonTMT81F::malformed(const QString &what, const QByteArray &data)
{
    setLastError(QString());
    setLastError(what + QStringLiteral(": ") + QString::fromLatin1(data.toHex(' ')));
    return Cancel;
}

// Turns a reply into an ending. A refused 0x14, 0x2E or 0x39 cancels, while a refused 0x2D, 0x31,
// 0x34, 0x36 or 0x51 is logged and the queue goes on. The test used matters for replies that are
// neither FF FF nor 00 00: where isNo() decides, as for 0x14, an empty reply counts as done; where
// isYes() decides, as for 0x34, it counts as failed.
EpsonTMT81F::Ending EpsonTMT81F::dispatch(uchar code, const QByteArray &data)
{
    using namespace EpsonReply;
    switch (code) {
    case 0x70:
        qDebug() << objectName() << " spreman za rad";
        return Complete;
    case 0x6F:
        return handleError(data);
    case 0x10:
        qWarning().noquote() << objectName() << QString::fromUtf8(data.mid(8, 8)) << QString::fromUtf8(data.left(8));
        return Complete;
    case 0x14:
        if (isNo(data)) {
            qCritical() << objectName() << " Uplata/Isplata NIJE IZVRSENA";
            setLastError(QString());
            setLastError(QStringLiteral("Uplata/Isplata NIJE IZVRSENA"));
            return Cancel;
        }
        qDebug() << objectName() << " izvrsena Uplata/Isplata";
        return Complete;
    case 0x15: {
        // At most 13 bytes, cut at the first zero byte and then trimmed. setTaxRates() refuses to
        // work while this number is empty and pads it to 13 again when it sends it.
        QByteArray pib = data.left(13);
        const int nul = pib.indexOf('\0');
        if (nul >= 0)
            pib.truncate(nul);
        taxpayerNumber = QString::fromUtf8(pib).trimmed();
        qWarning() << objectName() << " PIB = " << taxpayerNumber;
        return Complete;
    }
    case 0x18:
        if (isNo(data)) {
            qWarning() << objectName() << " Komanda: Otvori tiket NIJE IZVRSENA";
            // The status request goes to the end of the queue, behind everything already waiting
            // there.
            getReceiptInfo();
        } else {
            qDebug() << objectName() << " Otvoren tiket";
        }
        return Complete;
    case 0x19: {
        QList<double> rates;
        // A reply of the wrong length leaves the tax model as it was and the pending read
        // uncleared, but does not stop the queue.
        if (!taxRates(data, &rates)) {
            qWarning().noquote() << objectName() << "pogresni podaci za poreske stope" << hex(data);
            return Complete;
        }
        clearPendingReads(ReadTaxRates);
        taxModel()->setTaxList(rates);
        return Complete;
    }
    case 0x1A:
        return handleOperator(data);
    case 0x20: {
        // The id is taken from the request, where setItem() puts it in the first four bytes.
        const int id = int(number(lastCommand.data, 0, 4));
        // Either of the first two bytes being nonzero means success, so 00 01 passes. 00 00, or
        // fewer than two bytes, means the item was not programmed.
        itemProgrammed(id, data.size() >= 2 && data.left(2) != QByteArray(2, '\0'));
        return Complete;
    }
    case 0x22:
        return handleItem(data);
    case 0x23:
        return handleXInfo(data);
    case 0x29:
        qDebug() << objectName() << "Prikazan tekst na displeju";
        return Complete;
    case 0x2A:
        qDebug() << objectName() << "Operater prijavljen";
        return Complete;
    case 0x2C:
        return handleReceiptStatus(data);
    case 0x2D:
        if (isYes(data))
            qDebug() << objectName() << "Otvoren fiskalni blok ";
        else
            qCritical() << objectName() << "Greska prilikom otvaranja fiskalnog bloka ";
        return Complete;
    case 0x2E: {
        // A sale, discount, payment or text line is accepted when its first two bytes are not both
        // zero. Otherwise the next two are the error code: 00 00 00 12 is reported as 0x0012.
        // Cancel keeps the lines that follow from being sent after a refused one.
        if (data.size() >= 2 && data.left(2) != QByteArray(2, '\0')) {
            qDebug().noquote() << objectName() << " Izvrsena transakcija " << hex(data);
            return Complete;
        }
        const QString text = QStringLiteral(" Komanda: 0x2E NIJE IZVRSENA, kod greske = 0x")
                             + QString::fromLatin1(data.mid(2, 2).toHex());
        qWarning().noquote() << objectName() << text;
        setLastError(QString());
        setLastError(text);
        return Cancel;
    }
    case 0x2F:
        if (isNo(data)) {
            qWarning() << objectName() << " Komanda: Zatvori tiket NIJE IZVRSENA";
            getReceiptInfo();
        } else {
            qDebug() << objectName() << " Zatvoren tiket";
            completeReceipt(true);
        }
        return Complete;
    case 0x31:
        if (isYes(data))
            qDebug() << objectName() << "Otvorena fioka za novac";
        else
            qWarning() << objectName() << "Fioka za novac NIJE otvorena, da li je otvoren fiskalni blok?";
        return Complete;
    case 0x33:
        return handleReport(data);
    case 0x34:
        if (isYes(data))
            qInfo() << objectName() << "Artikli uspjesno obrisani";
        else
            qWarning() << objectName() << "GRESKA BRISANJA ARTIKALA";
        return Complete;
    case 0x36:
        if (isYes(data))
            qInfo() << objectName() << "Poreske stope uspjesno programirane";
        else
            qWarning() << objectName() << "GRESKA PROGRAMIRANJA PORESKIH STOPA";
        return Complete;
    case 0x39:
        if (isNo(data)) {
            qCritical() << objectName() << " Ljetnje/Zimsko racunaje vremena NIJE PODESENO";
            setLastError(QString());
            setLastError(QStringLiteral("Ljetnje/Zimsko racunaje vremena NIJE PODESENO"));
            return Cancel;
        }
        qWarning() << objectName() << " Podeseno Ljetnje/Zimsko racunaje vremena";
        // Reads the clock back after the change. The request is urgent and so goes out next, ahead
        // of everything else in the queue.
        getDatum();
        return Complete;
    case 0x3C:
        qDebug().noquote() << objectName() << "Printer Model=" << number(data, 0, 2) << QString::fromUtf8(data.mid(2));
        return Complete;
    case 0x3D:
        if (isNo(data)) {
            qCritical() << objectName() << "Datum i vrijeme NISU uspjesno podeseni";
            getDatum();
        } else {
            qWarning() << objectName() << "Podeseni datum i vrijeme";
        }
        return Complete;
    case 0x3E:
        return handleDateTime(data);
    case 0x51:
        if (isYes(data))
            qDebug() << objectName() << "Odstampan duplikat racuna";
        else
            qWarning() << objectName() << "Greska stampanja duplikata racuna ";
        return Complete;
    default:
        // An unknown reply completes the command, so it cannot block the queue. The driver also
        // sends 0x13 and 0x1C to 0x1F, which have no case above; a reply under one of those codes
        // would end here.
        qCritical().noquote() << objectName() << " Komanda " << QString::number(code, 16)
                              << " nije obradjena, broj podataka = " << data.size() << ", podaci:" << hex(data);
        return Complete;
    }
}

// Reads the error code from the first byte, or 0 when there is none. The text is set even when the
// command is held, so the reason can be shown while the driver waits.
EpsonTMT81F::Ending EpsonTMT81F::handleError(const QByteArray &data)
{
    const int code = data.isEmpty() ? 0 : int(quint8(data.at(0)));
    const QString text = EpsonReply::errorText(code);
    qWarning().noquote() << objectName() << " Komanda 0x6F greska = " << text;
    setLastError(QString());
    setLastError(text);
    return EpsonReply::errorHolds(code) ? Hold : Cancel;
}

// Second half of the login that loginOperater() prepares: compares the record on the device with
// the wanted one and logs in only when they differ.
EpsonTMT81F::Ending EpsonTMT81F::handleOperator(const QByteArray &data)
{
    deviceOperator = data;
    int line = 0;
    int id = 0;
    QString name;
    if (EpsonReply::operatorInfo(data, &line, &name, &id))
        qDebug().noquote() << objectName() << "Operater id = " << id << name << " linija = " << line;
    else
        qWarning().noquote() << objectName() << "Nepotpun zapis operatera" << hex(data);
    // Only a complete record of 20 bytes is sent; after logoutOperater() it is empty and the
    // device is left alone. The login is urgent, so it overtakes a receipt already queued: 0x1A,
    // 0x2D, 0x2E becomes 0x1A, 0x2A, 0x2D, 0x2E.
    if (wantedOperator.size() == 20 && wantedOperator != deviceOperator) {
        qDebug() << objectName() << "Prijavljujem novog operatera";
        queueCommand(0x2A, wantedOperator, tr("Prijava operatera"), 2000, 0, true);
    }
    return Complete;
}

EpsonTMT81F::Ending EpsonTMT81F::handleItem(const QByteArray &data)
{
    // Taken from the request that getItem() built, so the id is known even when the device does
    // not know the item.
    const int fiscalId = int(EpsonReply::number(lastCommand.data, 0, 4));
    FPItem item;
    item.id = fiscalId;
    EpsonReply::Item read;
    if (EpsonReply::item(data, itemSize(), &read)) {
        qDebug().noquote() << objectName() << "Ucitan artikal fiscal_id "
                           << QString::number(read.first) + QLatin1Char('/') + QString::number(read.second)
                           << read.name << read.price << read.quantity << "+" << read.stock;
        item.extra = read.stock;
        item.price = read.price;
        item.taxGroup = read.taxGroup;
        item.name = read.name;
    }
    // Called for an unknown item too, which then carries its id and otherwise the defaults of
    // FPItem. The read therefore gets an answer in both cases.
    itemReceived(item);
    return Complete;
}

// Keeps the turnover and the Z number for handleReport(), whose reply carries neither to it. This
// is why both reports queue this request ahead of themselves.
EpsonTMT81F::Ending EpsonTMT81F::handleXInfo(const QByteArray &data)
{
    EpsonReply::XInfo info;
    if (!EpsonReply::xInfo(data, &info))
        return malformed(tr("Nepotpun presjek stanja sa fiskalnog stampaca (%1 bajtova)").arg(data.size()), data);
    qInfo().noquote() << objectName() << "Presjek stanja:" + info.report;
    dayTurnover = info.dayTurnover;
    zNumber = info.zNumber;
    emit xReportCompleted(dayTurnover);
    return Complete;
}

EpsonTMT81F::Ending EpsonTMT81F::handleReport(const QByteArray &data)
{
    if (data.isEmpty() || quint8(data.at(0)) != 0xFF) {
        qCritical() << objectName() << "Komanda nije izvrsena X/Z izvjestaj";
        return Complete;
    }
    // The reply does not tell an X report from a Z report here, so the request at the front does:
    // FF FF asked for Z, 00 00 for X.
    const QByteArray asked = commandQueue.isEmpty() ? QByteArray() : commandQueue.first().data;
    if (!asked.isEmpty() && quint8(asked.at(0)) == 0xFF) {
        // The number read before the report is that of the last closure. If it was 41, a Z report
        // is recorded as 42, while an X report logs 42 as the coming number and leaves 41 in
        // place.
        ++zNumber;
        fiscalClosure(dayTurnover, zNumber);
    } else {
        qInfo().noquote() << objectName() << "Presjek stanja: " << zNumber + 1 << QString::number(dayTurnover, 'f', 2);
    }
    return Complete;
}

// The reading goes only to the log; nothing is stored, and an invalid date does not cancel the
// queue.
EpsonTMT81F::Ending EpsonTMT81F::handleDateTime(const QByteArray &data)
{
    QDateTime when;
    bool summer = false;
    if (!EpsonReply::dateTime(data, &when, &summer)) {
        qWarning().noquote() << objectName() << "Neispravan datum sa fiskalnog stampaca" << hex(data);
        return Complete;
    }
    qWarning().noquote() << objectName() << " datum: " << QLocale::system().toString(when, QLocale::LongFormat)
                         << (summer ? " Ljetnje vrijeme" : " Zimsko vrijeme");
    return Complete;
}

// Decides how a receipt ended. The replies to single lines only say whether each line was taken;
// this status tells whether the device closed the receipt. An error in it cancels the queue, but
// only after the receipt has been completed one way or the other.
EpsonTMT81F::Ending EpsonTMT81F::handleReceiptStatus(const QByteArray &data)
{
    EpsonReply::ReceiptStatus status;
    if (!EpsonReply::receiptStatus(data, &status))
        return malformed(tr("Nepotpun status racuna sa fiskalnog stampaca (%1 bajtova)").arg(data.size()), data);
    if (status.error != 0) {
        setLastError(QString());
        setLastError(EpsonReply::receiptErrorText(status.error));
    }
    // Set before completeReceipt(), so that the receipt is completed with the number from this
    // status and not the previous one.
    setLastReceiptId(status.lastReceipt);
    // Read back for a sale left under way. A receipt the device calls
    // closed is not held, whatever its open flag says. What is paid on it
    // is not told; the device closes a receipt by itself once its payments
    // cover it, and the driver has no command to close or cancel one.
    setDeviceReceiptOpen(status.open && !status.closed);
    qDebug().noquote() << objectName() << "Status Racuna" + status.report;
    // The receipt is judged only if the last command the device reports was a 0x2E line; after
    // another command the status just updates the number and the open flag. Only the low byte
    // counts, so 0x022E would match as well.
    if ((status.lastCommand & 0xFF) == 0x2E) {
        const QString amount = QString::number(status.amount, 'f', 2);
        if (!status.closed) {
            qWarning().noquote() << objectName() << "TODO racun nije zavrsen" << " iznos " << amount;
            // The receipt fails with a reason of its own, not a stale one.
            if (status.error == 0) {
                setLastError(QString());
                setLastError(tr("Fiskalni racun nije zatvoren na stampacu, iznos %1").arg(amount));
            }
            completeReceipt(false);
        } else {
            if (FPReceipt *receipt = currentReceipt())
                qDebug().noquote() << objectName() << "Zavrsen fiskalni racun racun " << receipt->id
                                   << ", fiscal_id " << lastReceiptId() << " iznos " << amount;
            else
                qWarning().noquote() << objectName() << "Zavrsen fiskalni racun BEZ BROJA" << ", fiscal_id "
                                     << lastReceiptId() << " iznos " << amount;
            completeReceipt(true);
        }
    }
    return status.error != 0 ? Cancel : Complete;
}

// ------------------------------------------------------------ receipts and operators

void EpsonTMT81F::loadReceipt(FPReceipt *receipt)
{
    if (!receipt)
        return;
    // loginOperater() only remembers the record. It is the reply to getOperater() that makes
    // handleOperator() log in, so the second call is needed.
    if (receipt->user.id != 0) {
        loginOperater(uint(receipt->user.id), receipt->user.name);
        getOperater();
    }
    openReceipt(0);
    for (const FPSale &sale : receipt->sales) {
        // Item 0 marks a comment line, which is left out while the other sales go on.
        if (sale.item == 0) {
            qWarning() << objectName() << "Nije omoguceno stampanje komentara u fiskalnom racunu";
            continue;
        }
        registerFPSale(sale);
    }

    // Amounts are compared in whole cents. The 0.001 lifts halves that binary fractions hold
    // slightly too low: 1.005 * 100 comes out just under 100.5 and would round to 100, but gives
    // 101 with it.
    qint64 remaining = qRound64(receipt->total() * 100 + 0.001);
    qint64 change = 0;
    QMap<int, double> byType;
    // Adds the payments up by type until the total is covered. For a total of 10.00, 4.00 of type
    // 1 leaves 600 cents; 10.00 of type 0 with 4.00 change then exceeds that and is kept whole, so
    // 4.00 and 10.00 are sent. Once nothing remains, further payments are refused with a warning.
    for (const FPPayment &p : receipt->payments) {
        change += qRound64(p.change * 100);
        const qint64 cents = qRound64(p.received * 100 + 0.001);
        if (remaining == 0) {
            qWarning().noquote() << objectName() << tr("Racun je vec placen, odbijeno placanje %1").arg(p.received);
        } else if (cents == 0) {
            // A payment of 0 stands for whatever is left, so it covers the receipt and replaces an
            // earlier sum of the same type.
            byType[p.type] = 0;
            remaining = 0;
        } else if (cents > remaining && p.type != 0) {
            qWarning().noquote() << objectName()
                                 << tr("Placanje %1 prihvaceno u iznosu od %2").arg(p.received).arg(remaining / 100.0);
            // Only type 0 may exceed what is left. 12.00 of another type against 10.00 is cut to
            // 10.00.
            byType[p.type] += remaining / 100.0;
            remaining = 0;
        } else if (cents > remaining) {
            byType[0] += p.received;
            remaining = 0;
        } else {
            byType[p.type] += p.received;
            remaining -= cents;
        }
    }
    const QList<int> types = byType.keys();
    // The keys are sorted in ascending order, so going backwards sends the lowest type last, when
    // the others have already been taken off the total.
    for (int i = types.size() - 1; i >= 0; --i) {
        const int type = types.at(i);
        // Without change the lowest type takes the rest of the total.
        registerPayment(i == 0 && change == 0 ? 0.0 : byType.value(type), type);
    }
    // Must come last, since its reply completes the receipt.
    getReceiptInfo();
    for (const FiscalPrinterCommand &command : commandQueue)
        qDebug() << objectName() << command;
}

void EpsonTMT81F::openReceipt(int rid)
{
    Q_UNUSED(rid)
    queueCommand(0x2D, QByteArray(), tr("Otvori fiskalni racun"), 2000, 0);
}

// Queues the sale line and at most one discount line behind it, which must follow its own sale. A
// percentage wins over an amount when both are given. A negative discount is a surcharge: -5
// percent goes out as 0x05 with 5. A price of 0 leaves the price field off the line.
void EpsonTMT81F::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    QByteArray line = QByteArray(1, 0x02) + EpsonText::int32(item) + EpsonText::quantity4(quantity);
    if (price != 0)
        line += QByteArray(2, '\0') + EpsonText::amount4(price);
    queueCommand(0x2E, line, tr("Stavka %1").arg(item), 5000, 0);
    if (discountPercent != 0) {
        // 0x06 takes a percentage off, 0x05 adds one, as 0x04 and 0x03 do
        // with amounts.
        queueCommand(0x2E, QByteArray(1, discountPercent > 0 ? 0x06 : 0x05) + EpsonText::amount4(qAbs(discountPercent)),
                     tr("Popust u procentu"), 2000, 5);
    } else if (discountPrice != 0) {
        queueCommand(0x2E, QByteArray(1, discountPrice > 0 ? 0x04 : 0x03) + EpsonText::amount4(qAbs(discountPrice)),
                     tr("Popust u iznosu"), 2000, 5);
    }
}

// Types 0 to 7 become the codes 0x09 to 0x10; the mask makes type 8 the same as 0. An amount of 0
// pays the rest of the total.
void EpsonTMT81F::registerPayment(double received, int type)
{
    queueCommand(0x2E, QByteArray(1, char((type & 7) + 9)) + EpsonText::amount5(received),
                 tr("Placanje %1").arg(type), 2000, 5);
}

void EpsonTMT81F::cancelReceipt()
{
}

void EpsonTMT81F::closeReceipt()
{
    // The device closes a paid receipt itself; the receipt status tells.
}

void EpsonTMT81F::printReceiptText(QString tekst)
{
    queueCommand(0x2E, QByteArray(1, 0x01) + EpsonText::padded(tekst, textSize()), tr("Tekst"), 2000, 0);
}

// Asked often and for long: 200 ms with 100 retries allows 101 writes over about 20 seconds. It is
// not urgent, so it reports the state after all lines queued before it.
void EpsonTMT81F::getReceiptInfo()
{
    queueCommand(0x2C, QByteArray(), tr("Status racuna"), 200, 100);
}

// Sends nothing. The record waits in wantedOperator until a reply to getOperater() shows another
// operator; setOperater() is the way to send it at once.
void EpsonTMT81F::loginOperater(uint id, QString name)
{
    wantedOperator = EpsonText::operatorRecord(operatorLine, id, name);
}

// Sends nothing either: the device keeps its operator, and handleOperator() no longer replaces it.
void EpsonTMT81F::logoutOperater()
{
    wantedOperator.clear();
}

void EpsonTMT81F::setOperater(uint id, QString name)
{
    loginOperater(id, name);
    queueCommand(0x2A, wantedOperator, tr("Postavi operatera"), 2000, 1);
}

void EpsonTMT81F::getOperater()
{
    queueCommand(0x1A, QByteArray(1, '\0'), tr("Operater"), 2000, 1);
}

// ------------------------------------------------------------ tickets, display and journal

void EpsonTMT81F::openTicket()
{
    FiscalPrinter::openTicket();
    queueCommand(0x18, QByteArray(), tr("Otvori tiket"), 2000, 0);
}

void EpsonTMT81F::printTicketText(QString tekst)
{
    FiscalPrinter::printTicketText(tekst);
    queueCommand(0x2E, QByteArray(1, 0x01) + EpsonText::padded(tekst, textSize()), tr("Tekst"), 2000, 0);
}

void EpsonTMT81F::closeTicket()
{
    FiscalPrinter::closeTicket();
    queueCommand(0x2F, QByteArray(), tr("Zatvori tiket"), 2000, 3);
}

void EpsonTMT81F::displayFPSale(FPSale sale, double total)
{
    Q_UNUSED(total)
    const int size = displaySize();
    QString line(size, QLatin1Char(' '));
    const QString name = translate(sale.name);
    line.replace(0, qMin(name.size(), size), name.left(size));
    if (name.size() > size)
        line = name;
    // The leading space keeps the price apart from a name that reaches into its columns. On 40
    // columns, 1.20 takes the last five, so a name of 38 characters keeps its first 35.
    const QString price = QLatin1Char(' ') + QString::number(sale.price, 'f', 2);
    if (price.size() <= line.size())
        line.replace(line.size() - price.size(), price.size(), price);
    displayText(line);
}

void EpsonTMT81F::clearDisplay()
{
    displayText(QString(displaySize(), QLatin1Char(' ')));
}

// Pads or cuts the text to exactly displaySize() characters, so a shorter text also overwrites
// what the line showed before.
void EpsonTMT81F::displayText(QString text)
{
    const QString line = text.leftJustified(displaySize(), QLatin1Char(' '), true);
    queueCommand(0x29, line.toUtf8(), tr("Displej"), 2000, 0);
}

// Journal commands are plain text lines that bypass the queue: they go out at once, even with a
// command in flight, and have no deadline or retry.
void EpsonTMT81F::writeKlenCommand(QString command)
{
    const QByteArray bytes = "\r\n" + command.toUtf8() + "\r\n";
    qDebug().noquote() << objectName() << " -> " << bytes;
    write(bytes);
}

void EpsonTMT81F::printKlen(QDateTime from, QDateTime to)
{
    // The first format ends in a space, which separates the two times. readKlen() builds its line
    // in the same way.
    const QByteArray bytes = "\r\nKLEN " + from.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss ")).toLatin1()
                             + to.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\r\n";
    qDebug().noquote() << objectName() << " -> " << bytes;
    write(bytes);
}

void EpsonTMT81F::readKlen(QDateTime from, QDateTime to)
{
    const QByteArray bytes = "\r\nSKLEN " + from.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss ")).toLatin1()
                             + to.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\r\n";
    qDebug().noquote() << objectName() << " -> " << bytes;
    write(bytes);
}

// ------------------------------------------------------------ items

void EpsonTMT81F::deleteAllItems()
{
    qWarning() << objectName() << "Pokrenuto brisanje artikala";
    // Done when the deletion is queued, not when it is confirmed; a refusal is only logged and
    // does not undo it.
    clearVerifiedItems();
    queueCommand(0x34, QByteArray::fromHex("00000002"), tr("Brisanje artikala"), 5000, 0);
}

void EpsonTMT81F::getItem(uint id)
{
    queueCommand(0x22, EpsonText::int32(id), tr("Citanje artikla %1").arg(id), 2000, 0);
}

void EpsonTMT81F::getItemGlobal(uint id)
{
    // The id here is a row key of the item model, while the device knows the item by its
    // fiscalId().
    Item *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(int(id)));
    if (!item) {
        qCritical() << objectName() << "Artikal nije pronadjen" << id;
        return;
    }
    qDebug() << objectName() << "Ucitavam artikal " << id;
    getItem(uint(item->fiscalId()));
}

// Urgent, so the item is programmed before sales already waiting in the queue. The id must stay in
// the first four bytes, where the reply handler looks for it. Tax groups are sent one higher:
// group 0 goes out as 1.
void EpsonTMT81F::setItem(FPItem item)
{
    const QByteArray data = EpsonText::int32(item.id) + EpsonText::amount4(item.price)
                            + QByteArray(1, char(item.taxGroup + 1)) + EpsonText::fitted(translate(item.name), 40)
                            + QByteArray::fromHex("000003E8");
    queueCommand(0x20, data, tr("Programiranje artikla %1").arg(item.id), 5000, 1, true);
}

// Applies the same translation and limit of 40 characters as setItem(), so the copy carries the
// name in the form used for the device.
FPItem EpsonTMT81F::fpItem(Item *item)
{
    FPItem fp = FiscalPrinter::fpItem(item);
    fp.name = translate(fp.name).left(40);
    return fp;
}

QString EpsonTMT81F::translate(QString data)
{
    const QString result = EpsonText::translate(data);
    qDebug().noquote() << objectName() << data << " -> " << result;
    return result;
}

// ------------------------------------------------------------ reports, cash and settings

void EpsonTMT81F::deposit(double amount)
{
    depositPayment(amount, 1);
}

// The kind goes into the leading byte, reduced to 0 to 7; deposit() uses 1.
void EpsonTMT81F::depositPayment(double amount, int kind)
{
    queueCommand(0x14, QByteArray(1, char(kind & 7)) + EpsonText::amount5(amount), tr("Uplata/Isplata"), 2000, 0);
}

void EpsonTMT81F::openDrawer()
{
    queueCommand(0x31, QByteArray(), tr("Otvori fioku"), 2000, 0);
}

// The state is read first because handleReport() records the closure with the turnover and number
// from that reply. If that reply is cut short, the queue is cancelled before the report is sent.
void EpsonTMT81F::zReport()
{
    xReportInfo();
    queueCommand(0x33, QByteArray::fromHex("FFFF"), tr("Z izvjestaj"), 10000, 0);
}

void EpsonTMT81F::xReport()
{
    xReportInfo();
    queueCommand(0x33, QByteArray(2, '\0'), tr("X izvjestaj"), 10000, 0);
}

void EpsonTMT81F::xReportInfo()
{
    queueCommand(0x23, QByteArray(), tr("Presjek stanja"), 2000, 0);
}

void EpsonTMT81F::lastReceiptCopy()
{
    queueCommand(0x51, QByteArray(), tr("Duplikat racuna"), 2000, 0);
}

void EpsonTMT81F::readLastReceipt()
{
    // The receipt status carries the number of the last receipt and
    // whether one is still open.
    getReceiptInfo();
}

void EpsonTMT81F::test()
{
    getStatus();
}

void EpsonTMT81F::getStatus()
{
    queueCommand(0x70, QByteArray(), tr("Status"), 2000, 1);
}

void EpsonTMT81F::sumReportByDate(QDateTime from, QDateTime to)
{
    // The two zeros are literal and fill the date up to eight digits: 5 March 2024 becomes
    // 05032400.
    const QString day = QStringLiteral("ddMMyy00");
    queueCommand(0x1F, EpsonText::bcd(from, day) + EpsonText::bcd(to, day), tr("Sumarni izvjestaj po datumu"), 10000, 0);
}

void EpsonTMT81F::detailReportByDate(QDateTime from, QDateTime to)
{
    const QString day = QStringLiteral("ddMMyy00");
    queueCommand(0x1E, EpsonText::bcd(from, day) + EpsonText::bcd(to, day), tr("Detaljni izvjestaj po datumu"), 10000, 0);
}

// The long wait of rollCall() applies only to 0x33. For this and the other reports by date or
// number, ten seconds of silence with no retries end in cancelAll().
void EpsonTMT81F::sumReportByNumber(uint from, uint to)
{
    queueCommand(0x1D, EpsonText::int32(from) + EpsonText::int32(to), tr("Sumarni izvjestaj po broju"), 10000, 0);
}

void EpsonTMT81F::detailReportByNumber(uint from, uint to)
{
    queueCommand(0x1C, EpsonText::int32(from) + EpsonText::int32(to), tr("Detaljni izvjestaj po broju"), 10000, 0);
}

void EpsonTMT81F::getTaxRates()
{
    queueCommand(0x19, QByteArray(), tr("Poreske stope"), 2000, 0);
}

// Needs the taxpayer number, which is sent along with the rates. If it has not been read yet, this
// only asks for it and returns, so the caller has to call again after the reply.
void EpsonTMT81F::setTaxRates()
{
    if (taxpayerNumber.isEmpty()) {
        qCritical() << objectName() << "pib nije bio ucitan, pokusajte opet";
        getPIB();
        return;
    }
    const QMap<int, double> rates = TaxModel::instance()->fiscalMap;
    // The rates follow as hundredths of a percent, so 21 goes out as 2100.
    QByteArray data = QByteArray::fromHex("FFFF");
    // Every group keeps its place; one without a rate is sent as 0.
    for (int group = 0; group <= 5; ++group)
        data += EpsonText::int16(qRound(rates.value(group, 0.0) * 100));
    data += QByteArray(6, char(0xFF));
    data += taxpayerNumber.rightJustified(13, QLatin1Char(' ')).toUtf8();
    queueCommand(0x36, data, tr("Programiranje poreskih stopa"), 30000, 0);
    // Queued behind the programming, so the tax model is filled with what the device then reports,
    // even if it refused the new rates.
    getTaxRates();
}

// The minutes go before the hours: 14:05 is sent as 0514. The time is taken when the command is
// queued, so whatever waits ahead of it makes the clock that much late.
void EpsonTMT81F::setDateTime()
{
    const QDateTime now = TimeSource::now();
    const QByteArray data = EpsonText::bcd(now, QStringLiteral("ddMMyy")) + QByteArray(1, char(EpsonText::weekDay(now.date())))
                            + EpsonText::bcd(now, QStringLiteral("mmHH"));
    queueCommand(0x3D, data, tr("Postavi datum i vrijeme"), 2000, 0);
}

// Two FF bytes choose summer time, two zero bytes winter time. Once it is accepted, dispatch()
// asks for the date.
void EpsonTMT81F::setDST(bool summer)
{
    queueCommand(0x39, QByteArray(2, summer ? char(0xFF) : char(0x00)), tr("Ljetnje/Zimsko vrijeme"), 2000, 0, true);
}

void EpsonTMT81F::getDatum()
{
    queueCommand(0x3E, QByteArray(), tr("Datum i vrijeme"), 2000, 0, true);
}

void EpsonTMT81F::getId()
{
    queueCommand(0x10, QByteArray(), tr("Identifikacija"), 2000, 0);
}

void EpsonTMT81F::getPIB()
{
    queueCommand(0x15, QByteArray(), tr("PIB"), 2000, 0);
}

void EpsonTMT81F::getPrinterModel()
{
    queueCommand(0x3C, QByteArray(), tr("Model stampaca"), 2000, 0);
}

// 0x13 has no case in dispatch() and is not among the codes that name their command, so a general
// reply such as 0x70 settles it.
void EpsonTMT81F::printLogo()
{
    queueCommand(0x13, QByteArray(), tr("Logo"), 2000, 0);
}
