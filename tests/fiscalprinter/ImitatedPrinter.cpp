/*
 * Imitates a fiscal device behind the printer driver interface. The driver calls only append
 * commands to commandQueue through compose(); rollCall() sends the head and posts answer(), which
 * removes that command and applies its effect to the imitated item table, receipt total and day
 * total. Device state therefore mostly changes when a command is answered, not when it is queued.
 * The waiting flag ties the two halves together: rollCall() raises it, and answer() does nothing
 * without it.
 */
#include "ImitatedPrinter.h"

#include "Command.h"
#include "TimeSource.h"

#include <QCoreApplication>

ImitatedPrinter::ImitatedPrinter(QObject *parent)
    : FiscalPrinter(parent)
{
    setObjectName(QStringLiteral("imitatedFP"));
    setStatusValue(0, QStringLiteral("Papir"), true);
    setStatusValue(1, QStringLiteral("Fiskalni modul"), QStringLiteral("ok"));
}

// Starts from a fresh command, so that timeout, retries and the other fields do not carry over
// from the one composed before.
void ImitatedPrinter::compose(const QString &name, int code, const QByteArray &data)
{
    composedCommand = FiscalPrinterCommand();
    composedCommand.name = name;
    composedCommand.code = code;
    composedCommand.data = data;
    commandQueue.append(composedCommand);
}

void ImitatedPrinter::queueCommand(const QString &name, int code)
{
    compose(name, code);
}

void ImitatedPrinter::appendCommandProcessorBuffer(int count)
{
    for (int i = 0; i < count; ++i)
        addCommand(new Command(QByteArray("x")));
}

// Takes the place of rollCall(): the waiting flag has to be raised for each command, because
// answer() would otherwise return without removing it and the loop would not end. A failing
// command counts too, but the rest are dropped: with three queued and the second failing, the
// result is 2.
int ImitatedPrinter::answerDirectly()
{
    int answered = 0;
    while (!commandQueue.isEmpty()) {
        lastCommand = commandQueue.first();
        sent << lastCommand.name;
        setWaitingResponse(true);
        answer();
        ++answered;
    }
    return answered;
}

void ImitatedPrinter::cycle()
{
    onTimer();
    // Delivers the answer that rollCall() posted to this object; Qt allows this only from the
    // thread the object lives in.
    QCoreApplication::sendPostedEvents(this);
}

// Checks for idleness after a cycle, so an idle printer still gets one cycle when limit is
// positive. A result equal to limit does not tell whether the work was finished.
int ImitatedPrinter::runUntilIdle(int limit)
{
    int cycles = 0;
    while (cycles < limit) {
        cycle();
        ++cycles;
        if (commandQueue.isEmpty() && !currentReceipt() && receiptQueueSize() == 0 && itemsToVerify().isEmpty()
            && itemsToProgram().isEmpty())
            break;
    }
    return cycles;
}

void ImitatedPrinter::rollCall()
{
    if (commandQueue.isEmpty())
        return;
    const FiscalPrinterCommand &head = commandQueue.first();
    if (waitingResponse()) {
        // A reply is overdue only once more than the timeout has passed; until then the head stays
        // in flight and nothing else is sent.
        if (lastSentAt.msecsTo(TimeSource::now()) <= head.timeout)
            return;
        // Retries counts all sendings, the first included: with retries at 3 the command goes out
        // once, is resent twice, and the third overdue reply cancels everything.
        if (resent + 1 >= head.retries) {
            resent = 0;
            setLastError(QStringLiteral("Fiskalni stampac ne odgovara na komandu"));
            cancelAll();
            return;
        }
        ++resent;
    }
    lastCommand = head;
    lastSentAt = TimeSource::now();
    sent << head.name;
    setWaitingResponse(true);
    // Queued, so the answer runs after rollCall() has returned, not inside it. When silent, the
    // flag stays raised and later calls run into the timeout above.
    if (!silent)
        QMetaObject::invokeMethod(this, &ImitatedPrinter::answer, Qt::QueuedConnection);
}

void ImitatedPrinter::answer()
{
    // A posted answer may arrive after the queue was emptied or the wait ended; it is then
    // ignored.
    if (commandQueue.isEmpty() || !waitingResponse())
        return;
    // A copy, since the command leaves the queue here but is still needed below.
    const FiscalPrinterCommand command = commandQueue.takeFirst();
    resent = 0;
    setWaitingResponse(false);
    // An error returns before the switch, so a failed command leaves the device's totals and items
    // unchanged. The receipt in progress ends as failed, and all commands still queued are
    // dropped.
    if (command.code == failCode) {
        setLastError(QStringLiteral("Greska uredjaja: ") + command.name);
        if (currentReceipt())
            completeReceipt(false);
        commandQueue.clear();
        return;
    }
    switch (command.code) {
    case OpenReceipt:
        m_receiptTotal = 0.0;
        break;
    case Sale:
        m_receiptTotal += command.data.toDouble();
        break;
    // Only closing moves the receipt into the day: sales of 2.50 and 1.25 add 3.75 to dayTotal
    // here. The number is set before completeReceipt(), so that it is already in place when the
    // receipt completes.
    case CloseReceipt:
        dayTotal += m_receiptTotal;
        ++deviceReceiptNumber;
        if (reportsReceiptNumber)
            setLastReceiptId(deviceReceiptNumber);
        completeReceipt(true);
        break;
    case Deposit:
        break;
    case ReadItem: {
        const int id = command.data.toInt();
        // An unknown id yields a default item; setting the id keeps the reply tied to the item
        // that was asked for.
        FPItem item = deviceItems.value(id);
        item.id = id;
        itemReceived(item);
        break;
    }
    case ProgramItem: {
        const int id = command.data.toInt();
        const bool accepted = !refusedItems.contains(id);
        // A refused item leaves whatever the device held under that id.
        if (accepted)
            deviceItems.insert(id, m_programming.value(id));
        itemProgrammed(id, accepted);
        break;
    }
    case DailyReport:
        // The total is passed on before it is zeroed, and the number is raised first, so the first
        // closure from 0 is number 1.
        fiscalClosure(dayTotal, ++closureNumber);
        dayTotal = 0.0;
        break;
    case ReportInfo:
        emit xReportCompleted(dayTotal);
        break;
    case LastReceipt:
        if (reportsReceiptNumber)
            setLastReceiptId(deviceReceiptNumber);
        if (tellsOpenReceipt >= 0)
            setDeviceReceiptOpen(tellsOpenReceipt == 1);
        break;
    default:
        break;
    }
    // Emitted last, with the waiting flag already down, so that a roll call can send the next
    // command.
    if (fast)
        emit fastRollCall();
}

void ImitatedPrinter::deposit(double amount)
{
    compose(QStringLiteral("Depozit"), Deposit, QByteArray::number(amount));
}

void ImitatedPrinter::readLastReceipt()
{
    compose(QStringLiteral("Posljednji racun"), LastReceipt);
}

void ImitatedPrinter::openDrawer()
{
    compose(QStringLiteral("Fioka"), Drawer);
}

void ImitatedPrinter::zReport()
{
    compose(QStringLiteral("Z izvjestaj"), DailyReport);
}

void ImitatedPrinter::xReportInfo()
{
    compose(QStringLiteral("X info"), ReportInfo);
}

// Shares its code with xReportInfo(), so both end in xReportCompleted() and neither resets the day
// total.
void ImitatedPrinter::xReport()
{
    compose(QStringLiteral("X izvjestaj"), ReportInfo);
}

void ImitatedPrinter::lastReceiptCopy()
{
    compose(QStringLiteral("Duplikat"), 0x6D);
}

void ImitatedPrinter::test()
{
    compose(QStringLiteral("Test"), DeviceTest);
}

void ImitatedPrinter::setDateTime()
{
    compose(QStringLiteral("Sat"), 0x3D);
}

void ImitatedPrinter::sumReportByDate(QDateTime from, QDateTime to)
{
    compose(QStringLiteral("Sumarni po datumu"), 0x4F,
            (from.toString(Qt::ISODate) + QLatin1Char(';') + to.toString(Qt::ISODate)).toLatin1());
}

void ImitatedPrinter::detailReportByDate(QDateTime from, QDateTime to)
{
    compose(QStringLiteral("Detaljni po datumu"), 0x5E,
            (from.toString(Qt::ISODate) + QLatin1Char(';') + to.toString(Qt::ISODate)).toLatin1());
}

void ImitatedPrinter::sumReportByNumber(uint from, uint to)
{
    compose(QStringLiteral("Sumarni po broju"), 0x5F, QByteArray::number(from) + ';' + QByteArray::number(to));
}

void ImitatedPrinter::detailReportByNumber(uint from, uint to)
{
    compose(QStringLiteral("Detaljni po broju"), 0x49, QByteArray::number(from) + ';' + QByteArray::number(to));
}

void ImitatedPrinter::displayFPSale(FPSale sale, double total)
{
    Q_UNUSED(total)
    compose(QStringLiteral("Displej"), 0x64, sale.name.toUtf8());
}

void ImitatedPrinter::clearDisplay()
{
    compose(QStringLiteral("Brisanje displeja"), 0x21);
}

// The order matters: the answer to opening zeroes the receipt total, sales add to it, and closing
// books it.
void ImitatedPrinter::loadReceipt(FPReceipt *receipt)
{
    openReceipt(receipt->id);
    for (const FPSale &sale : qAsConst(receipt->sales))
        registerFPSale(sale);
    for (const FPPayment &payment : qAsConst(receipt->payments))
        registerFPPayment(payment);
    closeReceipt();
}

void ImitatedPrinter::deleteAllItems()
{
    // The table is emptied at once, not on the answer, so a read still waiting in the queue
    // already finds no item.
    deviceItems.clear();
    clearVerifiedItems();
    compose(QStringLiteral("Brisanje artikala"), 0x6E);
}

void ImitatedPrinter::getItem(uint id)
{
    compose(QStringLiteral("Citanje artikla"), ReadItem, QByteArray::number(id));
}

void ImitatedPrinter::setItem(FPItem fpitem)
{
    // The command carries only the id, so the item itself waits here for the answer. A second call
    // for the same id before that replaces it, and both answers then store the later item.
    m_programming.insert(fpitem.id, fpitem);
    compose(QStringLiteral("Programiranje artikla"), ProgramItem, QByteArray::number(fpitem.id));
}

void ImitatedPrinter::openReceipt(int rid)
{
    compose(QStringLiteral("Otvaranje racuna"), OpenReceipt, QByteArray::number(rid));
}

void ImitatedPrinter::registerSale(int item, double quantity, double price, double discountPrice,
                                   double discountPercent)
{
    FPSale sale;
    sale.item = item;
    sale.quantity = quantity;
    sale.price = price;
    sale.discountPrice = discountPrice;
    sale.discountPercent = discountPercent;
    // The amount travels as text with two decimals, such as 7.50, which answer() parses and adds
    // to the receipt total.
    compose(QStringLiteral("Prodaja"), Sale, QByteArray::number(sale.amount(), 'f', 2));
}

void ImitatedPrinter::registerPayment(double received, int type)
{
    compose(QStringLiteral("Placanje"), Payment, QByteArray::number(type) + ';' + QByteArray::number(received));
}

void ImitatedPrinter::cancelReceipt()
{
    compose(QStringLiteral("Ponistavanje racuna"), 0x3C);
}

void ImitatedPrinter::closeReceipt()
{
    compose(QStringLiteral("Zatvaranje racuna"), CloseReceipt);
}
