/*
 * Drives a fiscal printer through files exchanged with the FLink program in a shared folder. The
 * operations only queue commands; rollCall, called again and again, moves the work on with one
 * request outstanding at a time. sendHead writes the first queued command as an .inp file, and
 * readAnswer takes the .in$ file of the same name, decodes its lines and then drops the command.
 * pendingName is the state that separates sending from waiting. A request that vanishes without an
 * answer is abandoned after a timeout, and an answer that still turns up is only logged.
 */
#include "FLink.h"

#include "Document.h"
#include "FLinkFormat.h"
#include "FieldText.h"
#include "TimeSource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMap>

#include <limits>

namespace {

// An answer is a few lines; anything far larger is not one.
constexpr qint64 maxAnswerSize = 1 << 20;

// The program's payment kinds.
int paymentKind(int type)
{
    // The result is the first field of a payment command. Any type not listed goes out as 0, so a
    // new payment type needs its own case here.
    switch (type) {
    case 3: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 0;
    }
}

QByteArray reportDates(const QDateTime &from, const QDateTime &to)
{
    return from.toString(QStringLiteral("ddMMyy")).toLatin1() + ',' + to.toString(QStringLiteral("ddMMyy")).toLatin1();
}

QByteArray field(const QString &text)
{
    return FieldText::safe(text).toUtf8();
}

} // namespace

FLink::FLink(QObject *parent)
    : FiscalPrinter(parent)
{
    // displayFPSale lays out both display lines to this width.
    setDisplaySize(20);
    setVersion(QStringLiteral("9.5.28.204"));
    setVerifyItems(false);
    setReceiptTimeout(120000);
}

QString FLink::filePath(const QString &name) const
{
    return m_exchangeDir + QLatin1Char('/') + name;
}

void FLink::queue(const QString &name, char code, const QByteArray &data)
{
    // composedCommand is a template reused for each command, so the response of an earlier use has
    // to be cleared. The queue gets a copy, and nothing is written to the folder until rollCall
    // reaches it.
    composedCommand.name = name;
    composedCommand.code = code;
    composedCommand.data = data;
    composedCommand.response.clear();
    commandQueue.append(composedCommand);
}

// ------------------------------------------------------------ exchange

void FLink::rollCall()
{
    // Done before anything else, so a late answer is picked up even while the queue is empty or
    // another command is waiting.
    collectLateAnswer();
    if (pendingName.isEmpty()) {
        if (!commandQueue.isEmpty())
            sendHead();
        return;
    }
    const QString answerPath = filePath(pendingName + QStringLiteral(".in$"));
    // The answer is looked for before the request file, so an answer that is there is read
    // whatever became of the request.
    if (QFile::exists(answerPath)) {
        readAnswer(answerPath);
        return;
    }
    if (QFile::exists(filePath(pendingName + QStringLiteral(".inp")))) {
        // Not taken yet: the program may be busy with another till.
        missingSince = QDateTime();
        return;
    }
    const QDateTime now = TimeSource::now();
    // Neither file is there. The first poll to notice this only starts the clock, so the timeout
    // runs from the disappearance of the request, not from its sending. With a timeout of 5000, a
    // request found missing at 12:00:00 is given up by the first poll from 12:00:05 on.
    if (!missingSince.isValid()) {
        missingSince = now;
        return;
    }
    if (missingSince.msecsTo(now) < m_answerTimeout)
        return;
    abandon(QStringLiteral("Komanda ") + pendingName + QStringLiteral(" uklonjena, provjerite status FLink drajvera"));
}

bool FLink::sendHead()
{
    // A reference into the queue, where the command stays until its answer is decoded. Its fields
    // must be read before cancelAll, which may change the queue.
    const FiscalPrinterCommand &head = commandQueue.first();
    if (m_exchangeDir.isEmpty()) {
        setLastError(QString());
        setLastError(tr("Folder za razmjenu sa FLink drajverom nije podesen"));
        cancelAll();
        return false;
    }
    const char code = char(head.code);
    const QByteArray line = FLinkFormat::commandLine(code, m_fpid, head.data);
    // The counter steps on every attempt, so commands sent within the same moment still pass
    // different numbers, and a failed write does not reuse its own.
    const QString name = FLinkFormat::baseName(TimeSource::now(), code, ++fileCounter);
    // Written under another name first: the program never sees half a line.
    const QString partial = filePath(name + QStringLiteral(".tmp"));
    const QString request = filePath(name + QStringLiteral(".inp"));
    QFile file(partial);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(line) == line.size();
    // Taken before close, which resets the error text of the file.
    const QString fileError = file.errorString();
    file.close();
    // QFile::rename does not overwrite: a request file already there under this name makes the
    // sending fail.
    written = written && QFile::rename(partial, request);
    if (!written) {
        QFile::remove(partial);
        setLastError(QString());
        setLastError(tr("Komanda %1 nije upisana u %2: %3").arg(head.name, request, fileError));
        cancelAll();
        return false;
    }
    // Set only once the request is in place, because a name here makes rollCall wait for an answer
    // instead of sending.
    pendingName = name;
    missingSince = QDateTime();
    setWaitingResponse(true);
    qDebug() << objectName() << "Cekam odgovor za " << pendingName << head;
    return true;
}

void FLink::readAnswer(const QString &answerPath)
{
    QFile file(answerPath);
    // When the file cannot be opened, pendingName stays set and the next roll call tries again.
    if (!file.open(QIODevice::ReadWrite)) {
        qWarning() << filePath(pendingName) << "zauzet";
        return;
    }
    qDebug() << objectName() << "stigao odgovor na komandu " << pendingName;
    // One byte more than the limit is asked for, so that an answer of exactly 1048576 bytes is
    // accepted and a longer one is recognised without reading it whole.
    const QByteArray content = file.read(maxAnswerSize + 1);
    file.close();
    const QString name = pendingName;
    // Needs the Printed subfolder to exist. A failed move is only logged, and the answer is
    // decoded all the same.
    if (!QFile::rename(answerPath, filePath(QStringLiteral("Printed/") + name + QStringLiteral(".in$"))))
        qWarning() << objectName() << "Odgovor nije premjesten u Printed" << answerPath;
    // The exchange is over before the lines are decoded, so handlers called from decodeLine find
    // no request pending. The name was copied above for the messages that follow.
    pendingName.clear();
    missingSince = QDateTime();
    setWaitingResponse(false);
    if (content.size() > maxAnswerSize) {
        setLastError(QString());
        setLastError(tr("Odgovor na komandu %1 je prevelik, odbacen").arg(name));
        cancelAll();
        return;
    }
    // The head stays in the queue while its lines are decoded: report
    // answers read its data.
    for (const QByteArray &raw : content.split('\n')) {
        // Trimming also removes the carriage return of a Windows line end. The first blank line
        // ends the answer, and whatever follows it is ignored.
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            break;
        qDebug() << objectName() << "Obrada linije odgovora " << line;
        decodeLine(line);
    }
    // decodeLine may have called cancelAll, so the queue can be empty here, and removeFirst must
    // not run on an empty list.
    if (!commandQueue.isEmpty())
        commandQueue.removeFirst();
}

void FLink::abandon(const QString &error)
{
    // Kept so that collectLateAnswer can recognise the answer. There is room for one name:
    // abandoning another command replaces it.
    lateName = pendingName;
    pendingName.clear();
    missingSince = QDateTime();
    setLastError(QString());
    setLastError(error);
    // The program took the request and never answered: the printer may
    // have done it all the same.
    noteDeviceSilent();
    cancelAll();
}

void FLink::collectLateAnswer()
{
    if (lateName.isEmpty())
        return;
    const QString answerPath = filePath(lateName + QStringLiteral(".in$"));
    QFile file(answerPath);
    // The existence check has to come first, since opening with ReadWrite would create a missing
    // file, which would then pass for an empty answer.
    if (!file.exists() || !file.open(QIODevice::ReadWrite))
        return;
    const QByteArray content = file.read(maxAnswerSize);
    file.close();
    for (const QByteArray &raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            break;
        // The lines are logged and not decoded, as their command has already been given up. One
        // with a receipt number means that paper was printed for a receipt reported as failed,
        // hence the higher log level.
        if (line.contains("LastReceiptNumber;"))
            qCritical() << objectName() << "Racun odstampan nakon odustajanja, provjerite fiskalni stampac:" << lateName
                        << line;
        else
            qWarning() << objectName() << "Zakasnio odgovor na uklonjenu komandu" << lateName << line;
    }
    if (!QFile::rename(answerPath, filePath(QStringLiteral("Printed/") + lateName + QStringLiteral(".in$"))))
        qWarning() << objectName() << "Odgovor nije premjesten u Printed" << answerPath;
    // Cleared even when the move failed, so the same answer is not reported at every roll call.
    lateName.clear();
}

// ------------------------------------------------------------ answers

void FLink::decodeLine(QByteArray line)
{
    const FLinkFormat::Answer answer = FLinkFormat::parse(line);
    if (!answer.ok) {
        setLastError(QString());
        setLastError(QStringLiteral("Greska komande ") + QString::fromUtf8(line));
        // These are the letters of the commands that make up a receipt: payment or closing, sale,
        // and opening. One failure among them fails the whole receipt and cancels what is still
        // queued.
        if (answer.letter == 'T' || answer.letter == 'S' || answer.letter == 'K') {
            completeReceipt(false);
            cancelAll();
        }
    }
    // Lines that report an error come through here too; case U needs this to pass the failure on
    // to itemProgrammed.
    switch (answer.letter) {
    case 'W':
        decodeReport(answer.rest);
        break;
    case 'X':
        qWarning() << objectName() << "X izvjestaj zavrsen (nema povratne informacije o iznosu)";
        break;
    case 'Z': {
        qWarning() << objectName() << "Z izvjestaj zavrsen (nema povratne informacije o iznosu)";
        // No number from the program: the moment of the report stands in,
        // read whole as a 64-bit value; the day part is the closure number.
        const qint64 stamp = TimeSource::now().toString(QStringLiteral("yyyyMMddHHmmss")).toLongLong();
        qInfo() << objectName() << "Z izvjestaj oznacen vremenom" << stamp;
        // Example: 5 March 2024, 14:30:00 gives 20240305143000, and dividing by 1000000 leaves
        // 20240305, which fits an int. The total is 0 because the answer carries no amount.
        fiscalClosure(0, int(stamp / 1000000));
        break;
    }
    case 'J': {
        FLinkFormat::Article item;
        int number = 0;
        if (answer.rest.startsWith("ReadArticle;")) {
            if (!FLinkFormat::article(answer.rest, &item)) {
                setLastError(QString());
                setLastError(QStringLiteral("Neispravan odgovor citanja artikla: ") + QString::fromUtf8(line));
                break;
            }
            FPItem fp;
            fp.id = item.id;
            fp.name = item.name;
            fp.price = item.price;
            fp.taxGroup = item.group;
            itemReceived(fp);
        } else if (answer.rest.startsWith("LastReceiptNumber;")) {
            // A receipt whose number cannot be read counts as failed, since it could not be tied
            // to its fiscal number.
            if (!FLinkFormat::receiptNumber(answer.rest, &number)) {
                setLastError(QString());
                setLastError(QStringLiteral("Neispravan broj racuna u odgovoru: ") + QString::fromUtf8(line));
                completeReceipt(false);
                cancelAll();
                break;
            }
            // The number is set before the receipt is completed, so that it is in place for
            // whatever reacts to the completion.
            setLastReceiptId(number);
            completeReceipt(true);
        }
        break;
    }
    case 'E':
        qDebug() << objectName() << "Displej " << answer.rest;
        break;
    case 'U': {
        int id = 0;
        // An answer that does not repeat the data: the command answered
        // names the item.
        if (!FLinkFormat::programmedId(answer.rest, &id)) {
            // The command answered is still at the head, because readAnswer removes it only after
            // decoding. Its letter is checked so that no id is read out of another kind of
            // command.
            if (commandQueue.isEmpty() || commandQueue.first().code != 'U'
                || !FLinkFormat::programmedId(commandQueue.first().data, &id)) {
                qCritical() << objectName() << "Odgovor programiranja bez broja artikla" << line;
                break;
            }
        }
        itemProgrammed(id, answer.ok);
        break;
    }
    default:
        break;
    }
}

void FLink::decodeReport(const QByteArray &rest)
{
    if (commandQueue.isEmpty()) {
        qWarning() << objectName() << "Odgovor izvjestaja bez komande" << rest;
        return;
    }
    // The answer does not say which report it belongs to, so the data of the queued command
    // decides: E0 from zReport, A from xReportInfo, E2 from xReport. Deposits and period reports
    // also use the letter V, but end here without figures.
    const QByteArray data = commandQueue.first().data;
    const bool zReport = data.startsWith("E0");
    if (!zReport && !data.startsWith("A") && !data.startsWith("E2"))
        return;
    FLinkFormat::ReportFigures figures;
    if (!FLinkFormat::reportFigures(rest, &figures)) {
        setLastError(QString());
        setLastError(QStringLiteral("Neispravan odgovor izvjestaja: ") + QString::fromUtf8(rest));
        return;
    }
    // Emitted for the Z report as well, ahead of its closure.
    emit xReportCompleted(figures.total);
    if (!zReport)
        return;
    int number = 0;
    // A number that does not fit an int, such as 3000000000, is logged and replaced by 0; the
    // closure is still announced with its total.
    if (figures.number >= 0 && figures.number <= std::numeric_limits<int>::max())
        number = int(figures.number);
    else
        qCritical() << objectName() << "Broj Z izvjestaja van opsega" << figures.number;
    fiscalClosure(figures.total, number);
}

QByteArray FLink::translateToPrinter(QByteArray data)
{
    return FLinkFormat::toPrinter(data);
}

QByteArray FLink::translateFromPrinter(QByteArray data)
{
    return FLinkFormat::fromPrinter(data);
}

// ------------------------------------------------------------ operations

void FLink::zReport()
{
    // decodeReport recognises the report by this data, so the two must be changed together. The
    // same holds for the two X reports below.
    queue(QStringLiteral("Kraj dana"), 'V', "E0");
}

void FLink::xReportInfo()
{
    queue(QStringLiteral("Presjek dana"), 'V', "A");
}

void FLink::xReport()
{
    queue(QStringLiteral("Presjek dana"), 'V', "E2");
}

void FLink::lastReceiptCopy()
{
    queue(QStringLiteral("Duplikat poslednjeg računa"), 'D', QByteArray());
}

void FLink::deposit(double amount)
{
    queue(QStringLiteral("Depozit"), 'V', "F" + FLinkFormat::number(amount, 2));
}

void FLink::openDrawer()
{
    queue(QStringLiteral("Otvori Fioku"), 'L', "OpenDrawer");
}

void FLink::test()
{
    queue(QStringLiteral("Test zvuk"), 'B', QByteArray());
}

void FLink::setDateTime()
{
    queue(QStringLiteral("Podesi sat"), 'L', "SynchronizeTime");
}

void FLink::sumReportByDate(QDateTime from, QDateTime to)
{
    // The first character selects the report and the dates follow without the time of day: March
    // 2024 gives O010324,310324.
    queue(QStringLiteral("Sumarni izvjestaj za period"), 'V', "O" + reportDates(from, to));
}

void FLink::detailReportByDate(QDateTime from, QDateTime to)
{
    queue(QStringLiteral("Detaljni izvjestaj za period"), 'V', "^" + reportDates(from, to));
}

void FLink::sumReportByNumber(uint from, uint to)
{
    queue(QStringLiteral("Sumarni izvjestaj po zaključenjima"), 'V',
          "_" + QByteArray::number(from) + ',' + QByteArray::number(to));
}

void FLink::detailReportByNumber(uint from, uint to)
{
    queue(QStringLiteral("Detaljni izvjestaj po zaključenjima"), 'V',
          "I" + QByteArray::number(from) + ',' + QByteArray::number(to));
}

void FLink::displayFPSale(FPSale sale, double total)
{
    const int width = displaySize();
    const QString first = FieldText::safe(sale.name).left(width);
    QString second = QString::number(sale.amount(), 'f', 2) + QLatin1Char(' ');
    // The total fills what the amount leaves free, flush right. At width 20, "3.50 " takes 5
    // characters, so 12.00 is padded to 15. A total too long for the room is cut at its end to
    // keep the line within the width.
    const int room = qMax(0, width - second.size());
    second += QString::number(total, 'f', 2).rightJustified(room, QLatin1Char(' '), true);
    queue(QStringLiteral("Prikazi prodaju na displeju"), 'E', first.toUtf8() + ';' + second.toUtf8() + ';');
}

void FLink::clearDisplay()
{
    queue(QStringLiteral("Obriši displej"), 'E', ";;");
}

void FLink::loadReceipt(FPReceipt *receipt)
{
    if (!receipt)
        return;
    const double total = receipt->total();
    // A receipt with nothing to pay is skipped before any command is queued, unless empty receipts
    // are to be printed.
    if (total <= 0 && !printEmpty()) {
        qWarning() << objectName() << "Iznos na racunu " << total << ", stampa preskocena";
        skipReceipt();
        return;
    }
    const bool refund = receipt->returnId != 0;
    if (refund) {
        Document refunded;
        refunded.dbLoad(receipt->returnId);
        if (refunded.fiscalId() == 0)
            qWarning() << objectName() << "Povrat bez fiskalnog broja dokumenta" << receipt->returnId;
        // A refund opens with the fiscal number of the document it returns. If that is 0,
        // openReceipt queues nothing and the sales follow without an opening command.
        openReceipt(refunded.fiscalId());
    }
    for (const FPSale &sale : qAsConst(receipt->sales)) {
        if (sale.item != 0)
            registerFPSale(sale);
    }
    QMap<int, double> byType;
    // Payments of one type are added up, so each type is sent as a single command.
    for (const FPPayment &payment : qAsConst(receipt->payments))
        byType[payment.type] += payment.received;
    // Walks from the highest type down to the lowest; the step back comes first because the end
    // iterator points at no entry. Payments of 5 and 3 in type 1 and 10 in type 3 go out as 10
    // under kind 1, then 8 under kind 0. A refund passes 0, which leaves the amount out.
    for (auto it = byType.constEnd(); it != byType.constBegin();) {
        --it;
        registerPayment(refund ? 0.0 : it.value(), it.key());
    }
}

void FLink::deleteAllItems()
{
    // Forgotten as soon as the deletion is queued, without waiting for its answer.
    clearVerifiedItems();
    queue(QStringLiteral("Brisanje svih artikala"), 'O', "ALL");
}

void FLink::getItem(uint id)
{
    queue(QStringLiteral("Učitaj artikal"), 'L', "ReadArticle;" + QByteArray::number(id) + ';');
}

void FLink::setItem(FPItem fpitem)
{
    const QByteArray name = translateToPrinter(field(fpitem.name.left(32)));
    QByteArray data = name;
    // Tax groups count from 0 here and from 1 in the command. The bounds keep the field to one
    // digit: group 0 gives "1", and 8 or more gives "9".
    data += ';' + FLinkFormat::number(fpitem.price, 2) + ";0.000;1;1;" + char('1' + qBound(0, fpitem.taxGroup, 8))
            + ";0;" + QByteArray::number(fpitem.id);
    queue(QStringLiteral("Programiranje artikla ") + fpitem.name, 'U', data);
}

void FLink::openReceipt(int rid)
{
    // Ordinary receipts have no opening command; only a non-zero number queues one, padded to six
    // digits, so 123 becomes 000123.
    if (rid == 0)
        return;
    queue(QStringLiteral("Otvori račun"), 'K', QString::number(rid).rightJustified(6, QLatin1Char('0')).toLatin1());
}

void FLink::registerFPSale(FPSale fps)
{
    const double amount = fps.amount();
    // Compared with a tolerance because the amount is a computed double.
    if (qAbs(amount) <= 1e-12) {
        qWarning() << objectName() << "Iznos stavke 0, stavka se ne fiskalizuje " << fps.name;
        return;
    }
    // The unit price is worked back from the amount, so the line matches amount() and not the
    // listed price: 2 pieces for 9.00 go out at 4.50. With quantity 0 the amount itself is used,
    // which avoids a division by zero.
    const QByteArray data = field(fps.name) + ';' + FLinkFormat::number(fps.quantity != 0.0 ? amount / fps.quantity : amount, 2) + ';'
                            + FLinkFormat::number(fps.quantity, 3) + ";1;1;" + QByteArray::number(fps.taxGroup + 1)
                            + ";0;" + QByteArray::number(fps.item) + ";;;";
    queue(QStringLiteral("Prodaja artika ") + QString::number(fps.item), 'S', data);
}

void FLink::registerSale(int item, double quantity, double price, double discountPrice, double discountPercent)
{
    // Sales reach the queue only through registerFPSale; a call here logs an error and queues
    // nothing.
    Q_UNUSED(item)
    Q_UNUSED(quantity)
    Q_UNUSED(price)
    Q_UNUSED(discountPrice)
    Q_UNUSED(discountPercent)
    qCritical() << objectName() << "Nije implementirana rucna prodaja";
}

void FLink::registerPayment(double received, int type)
{
    QByteArray data = QByteArray::number(paymentKind(type)) + ';';
    // Without an amount the command carries the payment kind alone.
    if (received != 0.0)
        data += FLinkFormat::number(received, 2) + ';';
    queue(QStringLiteral("Plaćanje"), 'T', data);
}

void FLink::cancelReceipt()
{
    queue(QStringLiteral("Poništenje računa"), 'N', QByteArray());
}

void FLink::closeReceipt()
{
    // Shares the letter T with payments but has no data; a failed answer to either fails the
    // receipt.
    queue(QStringLiteral("Kraj računa"), 'T', QByteArray());
}

// ------------------------------------------------------------ settings

void FLink::setExchangeDir(QString exchangeDir)
{
    if (m_exchangeDir == exchangeDir)
        return;
    // Paths are built afresh at each use, so the new folder also applies to a request already
    // waiting.
    m_exchangeDir = exchangeDir;
    emit exchangeDirChanged(exchangeDir);
}

void FLink::setFpid(QString fpid)
{
    if (m_fpid == fpid)
        return;
    m_fpid = fpid;
    emit fpidChanged(fpid);
}

void FLink::setAnswerTimeout(int answerTimeout)
{
    if (m_answerTimeout == answerTimeout)
        return;
    // rollCall reads the value at each poll, so a change also affects a wait in progress.
    m_answerTimeout = answerTimeout;
    emit answerTimeoutChanged(answerTimeout);
}
