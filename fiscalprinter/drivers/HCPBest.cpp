/*
 * Talks to the printer one command at a time. Queued commands wait until rollCall takes the next
 * one and writeCommand frames and emits it. Incoming bytes go through read and readChar, which
 * expect an ACK and then a whole frame; rollCall hands the finished answer to processResponse and
 * sends the next command. loadReceipt queues a receipt's sales and payments and marks the last
 * payment, whose confirmation completes the receipt. An error status, or silence after the last
 * retry, cancels everything.
 */
#include "HCPBest.h"

#include "Command.h"
#include "TimeSource.h"

#include <QDebug>
#include <QMap>
#include <QVariant>

#include <limits>

namespace {

// Marks the last command of a receipt: its confirmation completes it. The
// value is the number reserved for the receipt.
const char *const endsReceipt = "endsReceipt";

// Going through uchar keeps codes above 0x7F positive where char is signed. An empty array reads
// as 0.
uchar firstByte(const QByteArray &bytes)
{
    return bytes.isEmpty() ? 0 : uchar(bytes.at(0));
}

bool fits32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

HCPBest::HCPBest(QObject *parent)
    : FiscalPrinter(parent)
{
    setItemSize(30);
    setDisplaySize(16);
    const char *const entries[] = {"Poslednja greska", "Baud Rate",  "Intenzitet stampe", "Brzina stampe",
                                   "Duzina futera",    "Zvucni signal", "Kasiri",          "Reklamna poruka"};
    // The key is the position in the list, so an entry put in the middle moves the keys after it.
    // The loop bound has to follow the number of entries.
    for (int key = 0; key < 8; ++key)
        setStatusValue(key, QString::fromLatin1(entries[key]), QVariant());
    const struct {
        int code;
        const char *text;
    } errors[] = {
        {10, "Artikal sa zadatim kodom i barkodom već postoji."},
        {11, "Zadati kod artikla nije validan."},
        {12, "Zadata cena artikla nije validna."},
        {13, "Zadato odeljenje nije validno."},
        {14, "Zadata poreska stopa nije validna."},
        {15, "Zadata jedinica mere nije validna."},
        {16, "Kod ili barkod artikla nije validan."},
        {17, "Barkod artikla nije validan."},
        {18, "Nepostojeći artikal."},
        {19, "Baza artikala je puna."},
        {21, "Neadekvatna vrednost."},
        {22, "Nedefinisana vrednost."},
        {23, "Vrednost je ista."},
        {24, "Vrednost je obrisana."},
        {25, "Test je uspešan."},
        {26, "Vrednost je predhodno već definisana."},
        {27, "Šifra postoji."},
        {28, "Vrednost se ne može promeniti."},
        {31, "Započet fiskalni račun."},
        {32, "Započet fiskalni dan."},
        {33, "Neadekvatna količina."},
        {34, "Mora se zatvoriti fiskalni račun."},
        {35, "Poreska stopa nije definisana."},
        {36, "Cena je premala."},
        {37, "Cena je prevelika."},
        {38, "Nije započet račun."},
        {39, "Mora se uraditi dnevni izveštaj."},
        {42, "Slika je već definisana."},
        {43, "Baza je prazna."},
        {66, "Mali broj preostalih reseta."},
        {67, "Mali broj preostalih promena poreskih stopa."},
        {68, "Mali broj preostalih dnevnih izvestaja."},
        {75, "Jumper nije prisutan."},
        {76, "Vreme se ne može podesiti."},
        {77, "Pogrešno vreme."},
        {78, "Jumper je prisutan."},
        {79, "Šifra već postoji."},
        {80, "Morate se ulogovati."},
        {81, "Nemate obobrenje."},
        {82, "Ne postoji podkomanda."},
        {99, "Storniranje nije završeno."},
        {100, "Kasa je zauzeta."},
        {101, "Dužina komande nije adekvatna."},
        {102, "Nepostojeća komanda."},
        {103, "Komanda se ne može izvršiti."},
        {104, "Poslednji artikal u bazi."},
        {217, "Glava štampača je pregrejana."},
        {218, "Štampač nema više papira."},
        {219, "Podignuta glava štampača."},
        {220, "Greška u memoriji."},
        {221, "Fiskalna memorija je puna."},
        {222, "Greška u fiskalnoj memoriji."},
        {223, "Fiskalna memorija je fiskalizovana."},
        {224, "PIB fiskalne memorije nije validan."},
        {225, "Greška u displeju."},
        {226, "Greška u displeju."},
        {227, "Greška u tastaturi."},
        {228, "Modem nije prisutan."},
        {229, "Mora se izvršiti reset."},
        {60, "Refundirani račun"},
        {61, "Nema dovoljno novca u kasi"},
        {69, "Potrebno je uraditi tehnički pregled"},
        {83, "Opcija nije podržana"},
        {84, "Žurnal je pun "},
        {85, "Žurnal je skoro pun "},
    };
    // A code that is not in the table gives processStatus an empty text; the message then still
    // shows the number.
    for (const auto &e : errors)
        errorTexts.insert(e.code, QString::fromUtf8(e.text));
}

// The timeout is in milliseconds and counts from sending. retry counts the resends after the first
// attempt, so 5 allows six transmissions. rollCall deletes a finished command, so the returned
// pointer must not be kept.
Command *HCPBest::queue(uchar code, const QByteArray &data, int timeout, int retry, const QString &name)
{
    auto *cmd = new Command;
    cmd->command = QByteArray(1, char(code));
    cmd->data = data;
    cmd->timeout = timeout;
    cmd->retries = retry;
    cmd->setName(name);
    addCommand(cmd);
    return cmd;
}

void HCPBest::unavailable()
{
    setLastError(QString());
    notImplemented();
}

// ------------------------------------------------------------ transport

qint64 HCPBest::write(const QByteArray &data)
{
    // The signal is the only way out for the bytes. The returned size is just the length of the
    // data and does not tell that anything was delivered.
    emit sent(data);
    return data.size();
}

void HCPBest::read(const QByteArray &data)
{
    emit received(data);
    // One byte at a time, with the progress kept in the command's state and the reader, so an
    // answer may arrive split over several reads.
    for (const char c : data)
        readChar(uchar(c));
}

void HCPBest::writeCommand(Command *cmd)
{
    if (!cmd)
        return;
    const uchar code = firstByte(cmd->command);
    qDebug() << objectName() << "Slanje komande " << code << cmd->name() << hex(cmd->request());
    outFrame = HcpFrame::request(code, cmd->data);
    // This runs for resends too: half a frame left from the previous attempt must not be joined to
    // the new answer.
    reader.reset();
    strayBytes.clear();
    // State and sending time are set before write, because a directly connected receiver of sent
    // could bring the answer back before write returns.
    cmd->setState(Command::WaitAck);
    cmd->sentTime = TimeSource::now();
    setWaitingResponse(true);
    write(outFrame);
}

void HCPBest::readChar(uchar ch)
{
    // Looked up again for each byte: a frame completed by the previous byte may already have led
    // to the command being removed.
    Command *cmd = currentCommand();
    if (!cmd) {
        qCritical() << "Stigao znak bez poslate komande" << ch;
        return;
    }
    switch (cmd->state()) {
    case Command::WaitAck:
        if (ch == HcpFrame::ACK) {
            cmd->setState(Command::WaitResponse);
            return;
        }
        qWarning().noquote() << objectName() << "Stigao znak "
                             << (ch == HcpFrame::NAK ? QStringLiteral("NAK") : QString::number(ch))
                             << ", ocekuje se ack";
        // Nothing is resent at once. Further bytes are ignored in this state until the timeout
        // lets rollCall repeat the command or give up.
        cmd->setState(Command::Error);
        return;
    case Command::WaitResponse:
        break;
    default:
        return;
    }
    if (!reader.inFrame()) {
        if (ch == HcpFrame::WAIT) {
            qDebug() << objectName() << "Stampac poslao 'CEKAJ'";
            // sentTime stays as it is, so the timeout goes on counting from the sending.
            return;
        }
        if (ch == 0x01 || ch == 0x02) {
            if (!strayBytes.isEmpty()) {
                qCritical() << objectName() << "Odbaceni znakovi " << hex(strayBytes);
                strayBytes.clear();
            }
            reader.start(ch);
            return;
        }
        // Kept only to be shown when dropped; a line full of noise must
        // not grow it without end.
        if (strayBytes.size() < 256)
            strayBytes.append(char(ch));
        return;
    }
    switch (reader.take(ch)) {
    case HcpFrame::Reader::Pending:
        return;
    case HcpFrame::Reader::Complete:
        cmd->responseHead = QByteArray(1, char(reader.code()));
        cmd->responseData = reader.data();
        write(QByteArray(1, char(HcpFrame::ACK)));
        // Has to come before fastRollCall: a rollCall run from that signal would otherwise find
        // the command still waiting. The command may be deleted during the signal, so it is not
        // touched afterwards.
        cmd->setState(Command::Finished);
        emit fastRollCall();
        return;
    case HcpFrame::Reader::BadSum:
        qCritical() << objectName() << "Stigao paket sa neispravnom sumom, saljem NAK, fiskalni moze da pokusa opet";
        write(QByteArray(1, char(HcpFrame::NAK)));
        // The command stays in WaitResponse and its timeout keeps running, so without a good frame
        // rollCall ends the wait.
        return;
    case HcpFrame::Reader::Oversized:
        qCritical() << objectName() << "Stigao paket preko dozvoljene duzine, odbacen";
        write(QByteArray(1, char(HcpFrame::NAK)));
        return;
    }
}

void HCPBest::rollCall()
{
    Command *cmd = currentCommand();
    if (cmd) {
        if (cmd->state() == Command::Finished) {
            processResponse();
            // Processing may have cancelled everything (and deleted it).
            if (currentCommand() == cmd) {
                delete cmd;
                m_current = nullptr;
            }
            setWaitingResponse(false);
        } else {
            // Covers each unfinished state, whether the ACK, the frame or a correct first byte is
            // missing. An answer exactly at the limit is still waited for.
            if (cmd->sentTime.msecsTo(TimeSource::now()) <= cmd->timeout)
                return;
            qWarning() << objectName() << "Isteklo vrijeme cekanja komande " << cmd->timeout << " max retry = "
                       << cmd->retries;
            // With 5 retries this branch runs five times; the sixth timeout gives up. With 0 the
            // first timeout already does.
            if (repeatCount < cmd->retries) {
                ++repeatCount;
                qDebug() << objectName() << "Ponavljam komandu, preostalo pokusaja " << cmd->retries - repeatCount;
                writeCommand(cmd);
                return;
            }
            ++repeatCount;
            qCritical() << objectName() << "Prekidam stampu jer nema odgovora na komandu " << cmd->name() << " iz "
                        << repeatCount << "pokusaja";
            setLastError(QString());
            setLastError(tr("Fiskalni stampac ne odgovara na komandu %1").arg(cmd->name()));
            // No reply came (a frame it did not take is none either): the
            // device may have carried the command out all the same.
            noteDeviceSilent();
            cancelAll();
            return;
        }
    }
    // Reached when nothing is in flight or a command was just finished, so the next one goes out
    // in the same call.
    if (bufferSize() == 0)
        return;
    takeNextCommand();
    if (!currentCommand()) {
        qCritical() << objectName() << "Greska ucitavanja komande";
        return;
    }
    // Reset only for a newly taken command. Doing it in writeCommand, which also resends, would
    // make the retries endless.
    repeatCount = 0;
    writeCommand(currentCommand());
}

void HCPBest::processResponse()
{
    Command *cmd = currentCommand();
    if (!cmd)
        return;
    qDebug() << objectName() << "Obrada odgovora " << hex(cmd->response());
    // Status comes before the command's own answer format, since a refused tax rate reading can be
    // answered with a status as well.
    if (firstByte(cmd->responseHead) == HcpFrame::STATUS) {
        if (cmd->responseData.isEmpty()) {
            setLastError(QString());
            setLastError(tr("Odgovor stanja bez koda greske na komandu %1").arg(cmd->name()));
            cancelAll();
            return;
        }
        processStatus(cmd, uchar(cmd->responseData.at(0)));
        return;
    }
    if (firstByte(cmd->command) == 0x20) {
        decodeTaxRates(cmd->responseData);
        return;
    }
    // The answer is only logged. rollCall still removes the command and goes on with the queue.
    qCritical() << objectName() << "Komanda nema obradjen odgovor" << cmd->name() << hex(cmd->request());
}

void HCPBest::processStatus(Command *cmd, uchar error)
{
    const uchar code = firstByte(cmd->command);
    if (error != 0) {
        // The receipt fails with the device's own words.
        const QString text = errorTexts.value(error);
        setLastError(QString());
        // The last two texts are filled in by one arg call, so a percent sign with a digit inside
        // the first is not taken for a placeholder.
        setLastError(tr("Greska fiskalnog stampaca %1: %2 (%3)").arg(error).arg(text, cmd->name()));
        if (code == 0x0C) {
            // The item id is taken from the start of the command's own data, not from the answer.
            // It has to be read before cancelAll, which may delete the command.
            quint32 id = 0;
            if (HcpFrame::readLe32(cmd->data, 0, &id))
                itemProgrammed(int(id), false);
        }
        cancelAll();
        return;
    }
    qInfo() << objectName() << cmd->name() << " Uspjesno";
    switch (code) {
    case 0x0C: {
        quint32 id = 0;
        if (HcpFrame::readLe32(cmd->data, 0, &id))
            itemProgrammed(int(id), true);
        break;
    }
    case 0x58: {
        // A device that tells the report's number and total (after the
        // error code: number, then total in hundredths, four bytes each)
        // is believed; otherwise the day stands in for the number.
        quint32 number = 0;
        quint32 total = 0;
        if (HcpFrame::readLe32(cmd->responseData, 1, &number) && HcpFrame::readLe32(cmd->responseData, 5, &total)
            && number <= quint32(std::numeric_limits<int>::max())) {
            // Number 57 and total 123450 report closure 57 with 1234.50. The cast reads the total
            // as signed, so 0xFFFFFF9C is -1.00 and not a huge amount.
            fiscalClosure(qint32(total) / 100.0, int(number));
        } else {
            // The date becomes an eight-digit number, which fits an int. The total is unknown here
            // and goes on as 0.
            fiscalClosure(0.0, TimeSource::now().date().toString(QStringLiteral("yyyyMMdd")).toInt());
        }
        break;
    }
    default:
        break;
    }
    // A command without the mark gives 0 here, so confirmations of sales and earlier payments do
    // not complete the receipt.
    const int reserved = cmd->property(endsReceipt).toInt();
    if (reserved > 0 && currentReceipt()) {
        // A device that tells the receipt's number (after the error code,
        // four bytes) is believed; otherwise the number reserved for it.
        quint32 number = 0;
        if (HcpFrame::readLe32(cmd->responseData, 1, &number) && number > 0
            && number <= quint32(std::numeric_limits<int>::max())) {
            // A number that cannot be stored is only logged: the device has confirmed the receipt
            // by now, so it still completes.
            if (!receiptCounter.remember(id(), int(number)))
                qCritical() << objectName() << receiptCounter.lastError();
            setLastReceiptId(int(number));
        } else {
            setLastReceiptId(reserved);
        }
        // Comes after setLastReceiptId, so whoever reacts to the completion finds the new number.
        completeReceipt(true);
    }
}

void HCPBest::decodeTaxRates(QByteArray data)
{
    QList<double> rates;
    // A malformed answer leaves the tax model and the pending read as they were. It does not
    // cancel the queue.
    if (!HcpFrame::taxRates(data, &rates)) {
        setLastError(QString());
        setLastError(tr("Neispravan odgovor poreskih stopa: %1").arg(hex(data)));
        return;
    }
    for (int i = 0; i < rates.size(); ++i)
        qDebug() << objectName() << "Tax id" << i << rates.at(i);
    taxModel()->setTaxList(rates);
    clearPendingReads(ReadTaxRates);
    if (currentCommand())
        qInfo() << currentCommand()->name() << " Uspjesno";
}

void HCPBest::decodeReceiptStatus(QByteArray data)
{
    qDebug() << objectName() << "Stanje racuna jos nije analizirano" << hex(data);
}

QByteArray HCPBest::translateToPrinter(QString string)
{
    return string.toUtf8();
}

void HCPBest::writeManualCommand(char waitAck, QByteArray data, int timeout, int retry)
{
    // The first argument is sent as the command code. Answers are handled by that code, so a
    // manual 0x58 reports a fiscal closure like zReport does.
    queue(uchar(waitAck), data, timeout, retry, QStringLiteral("Rucna komanda ") + QString::number(uchar(waitAck)));
}

// ------------------------------------------------------------ reports, cash and clock

void HCPBest::zReport()
{
    // No resend here: after a lost confirmation the report may already have been made, and a
    // second command could ask for another.
    queue(0x58, QByteArray(), 10000, 0, QStringLiteral("Dnevni izvjestaj"));
}

void HCPBest::xReportInfo()
{
    xReport();
}

void HCPBest::xReport()
{
    queue(0x59, QByteArray(), 10000, 0, QStringLiteral("Presjek stanja"));
}

void HCPBest::lastReceiptCopy()
{
    unavailable();
}

void HCPBest::deposit(double amount)
{
    Q_UNUSED(amount)
    unavailable();
}

void HCPBest::openDrawer()
{
    unavailable();
}

void HCPBest::test()
{
    queue(0x38, QByteArray(), 1000, 5, QStringLiteral("Test (uzmi stanje racuna)"));
}

void HCPBest::setDateTime()
{
    // The time is fixed when the command is queued, not when it is sent, so commands ahead of it
    // make the clock late by their duration.
    queue(0x01, HcpFrame::pointInTime(TimeSource::now()), 1000, 0, QStringLiteral("Postavljanje datuma i vremena"));
}

void HCPBest::sumReportByDate(QDateTime from, QDateTime to)
{
    queue(0x5A, HcpFrame::pointInTime(from) + HcpFrame::pointInTime(to), 10000, 0,
          QStringLiteral("Periodicni izvjestaj po datumu"));
}

void HCPBest::detailReportByDate(QDateTime from, QDateTime to)
{
    // Gives the same summary report; no separate detailed command is sent.
    sumReportByDate(from, to);
}

void HCPBest::sumReportByNumber(uint from, uint to)
{
    Q_UNUSED(from)
    Q_UNUSED(to)
    unavailable();
}

void HCPBest::detailReportByNumber(uint from, uint to)
{
    Q_UNUSED(from)
    Q_UNUSED(to)
    unavailable();
}

void HCPBest::getTaxRates()
{
    queue(0x20, QByteArray(), 1000, 5, QStringLiteral("Citanje poreskih stopa"));
}

void HCPBest::setTaxRates()
{
}

void HCPBest::getUser(int number)
{
    queue(0x24, QByteArray(), 1000, 0, QStringLiteral("Citanje kasira ") + QString::number(number));
}

void HCPBest::printConfig()
{
    queue(0x70, QByteArray(1, '\0'), 1000, 5, QStringLiteral("Test veze"));
}

void HCPBest::printText(QString text)
{
    QByteArray data;
    // Appended as single characters, because a zero byte inside a C string would end it and be
    // lost.
    data.append('\0').append(char(0xFF)).append(translateToPrinter(text));
    queue(0x1A, data, 10000, 0, QStringLiteral("Stampaj tekst"));
}

// ------------------------------------------------------------ display

void HCPBest::displayFPSale(FPSale sale, double total)
{
    Q_UNUSED(sale)
    Q_UNUSED(total)
}

void HCPBest::clearDisplay()
{
}

// ------------------------------------------------------------ receipts and items

void HCPBest::loadReceipt(FPReceipt *receipt)
{
    if (!receipt)
        return;
    // The device takes amounts and quantities as 32-bit numbers: a figure
    // beyond them would arrive as another figure.
    QString tooLarge;
    // All figures are checked before anything is queued, so a refused receipt leaves no part of
    // itself behind. The first figure found too large supplies the message.
    for (const FPSale &sale : qAsConst(receipt->sales)) {
        // Counted in thousandths, a quantity may reach 2147483.647; prices and payments in
        // hundredths may reach 21474836.47.
        if (tooLarge.isEmpty() && !fits32(HcpFrame::scaled(sale.quantity, 1000)))
            tooLarge = tr("Kolicina %1 prevelika za fiskalni stampac").arg(sale.quantity, 0, 'f', 3);
        // The price goes to the device with the item's programming.
        if (tooLarge.isEmpty() && !fits32(HcpFrame::scaled(sale.price, 100)))
            tooLarge = tr("Cijena %1 prevelika za fiskalni stampac").arg(sale.price, 0, 'f', 2);
    }
    for (const FPPayment &payment : qAsConst(receipt->payments)) {
        if (tooLarge.isEmpty() && !fits32(HcpFrame::scaled(payment.received, 100)))
            tooLarge = tr("Iznos %1 prevelik za fiskalni stampac").arg(payment.received, 0, 'f', 2);
    }
    if (!tooLarge.isEmpty()) {
        setLastError(QString());
        setLastError(tooLarge);
        cancelAll();
        return;
    }
    // The number is kept before anything is printed: a receipt that fails
    // leaves a gap, never a number given twice.
    const int number = receiptCounter.reserve(id(), lastReceiptId());
    if (number == 0) {
        setLastError(QString());
        setLastError(receiptCounter.lastError());
        cancelAll();
        return;
    }
    // Sales go first, because the last queued command has to be a payment for the check below.
    for (const FPSale &sale : qAsConst(receipt->sales))
        registerFPSale(sale);
    for (const FPPayment &payment : qAsConst(receipt->payments))
        registerFPPayment(payment);
    // The device closes the receipt once its payments cover it: the
    // confirmation of the last payment is the receipt's end.
    const QList<Command *> &queued = buffer();
    // Looks at the queue and not at the receipt's payments, since the mark has to sit on a command
    // that will really be sent and confirmed.
    if (queued.isEmpty() || firstByte(queued.last()->command) != 0x33) {
        setLastError(QString());
        setLastError(tr("Racun %1 nema placanja").arg(receipt->id));
        // Drops the sales queued above. The reserved number stays used.
        cancelAll();
        return;
    }
    // processStatus reads the number back from this property when the command is confirmed.
    queued.last()->setProperty(endsReceipt, number);
}

void HCPBest::deleteAllItems()
{
    // Forgotten already at queueing, before the device has confirmed the deletion.
    clearVerifiedItems();
    queue(0x0E, QByteArray(), 10000, 0, QStringLiteral("Brisanje svih artikala"));
}

void HCPBest::getItem(uint id)
{
    // The device's items cannot be read back: every item is programmed.
    FPItem item;
    item.id = int(id);
    // The result is delivered during this call and nothing is queued, so a caller must be ready
    // for it before getItem returns.
    itemReceived(item);
}

void HCPBest::setItem(FPItem fpitem)
{
    // The record has to begin with the id in four bytes, low byte first: processStatus reads it
    // from there to report the item as programmed or failed.
    queue(0x0C, HcpFrame::itemRecord(fpitem.id, fpitem.name, fpitem.taxGroup, fpitem.price), 1000, 0,
          QStringLiteral("Programiranje artikla ") + QString::number(fpitem.id) + QLatin1Char(' ') + fpitem.name);
}

void HCPBest::openReceipt(int rid)
{
    // Nothing is sent for opening; a receipt's first queued command is its first sale.
    Q_UNUSED(rid)
}

void HCPBest::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    // Only id and quantity travel with a sale. The price is the one given by setItem, so the item
    // has to be programmed before it is sold.
    Q_UNUSED(price)
    Q_UNUSED(discountPrice)
    Q_UNUSED(discountPercent)
    queue(0x30, HcpFrame::le32(quint32(item)) + HcpFrame::quantity(quantity), 10000, 0,
          QStringLiteral("Prodaja artikla"));
}

void HCPBest::registerPayment(double received, int type)
{
    // loadReceipt recognises a payment by this code, so a change here has to be made there too.
    queue(0x33, HcpFrame::amount(received) + QByteArray(1, HcpFrame::paymentKind(type)), 10000, 0,
          QStringLiteral("Placanje"));
}

void HCPBest::cancelReceipt()
{
    // Sent under the sale's code, with 255 in place of the item and quantity 1. It carries no
    // endsReceipt mark, so its confirmation does not complete a receipt.
    queue(0x30, HcpFrame::le32(255) + HcpFrame::quantity(1.0), 10000, 0, QStringLiteral("Otkazi racun"));
}

void HCPBest::closeReceipt()
{
}
