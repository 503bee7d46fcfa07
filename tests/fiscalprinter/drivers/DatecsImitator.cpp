/*
 * Bytes from the host are gathered into frames, checked, recorded and answered from the event
 * loop. For each sound request the device takes the next scripted action of that command code, or
 * carries the command out on its public state, where amounts are whole hundredths. The last reply
 * is kept, so a request repeated under the same number and code gets the same frame again and
 * changes nothing, unless its scripted action is a NAK or silence. Sales, payments and closing
 * build on each other: a receipt must be open first, and its total joins the day's total only when
 * it is closed.
 */
#include "DatecsImitator.h"

#include "DatecsFrame.h"
#include "DatecsStatus.h"

#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace {

qint64 toHundredths(const QByteArray &text)
{
    // Rounding matters: 0.29 * 100 is slightly below 29 as a double and would be cut to 28. Text
    // that is no number gives 0.
    return qRound64(text.trimmed().toDouble() * 100.0);
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// The Cyrillic model's tax letters in Windows-1251: A Г Д Ђ E Ж И J K.
const QByteArray cyrillicLetters = QByteArray::fromHex("41c3c48045c6c84a4b");

} // namespace

DatecsImitator::DatecsImitator(Model model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
}

void DatecsImitator::script(char code, const Action &action)
{
    m_script[code].enqueue(action);
}

void DatecsImitator::script(char code, ActionKind kind, const QByteArray &data)
{
    Action action;
    action.kind = kind;
    action.data = data;
    script(code, action);
}

void DatecsImitator::setStatusBit(int key, bool on)
{
    // Removing the key first keeps it in the list at most once, however often it is set.
    m_statusBits.removeAll(key);
    if (on)
        m_statusBits.append(key);
}

QString DatecsImitator::codes() const
{
    QString all;
    for (const Request &r : requests)
        all += QChar::fromLatin1(r.code);
    return all;
}

QList<DatecsImitator::Request> DatecsImitator::requestsOf(char code) const
{
    QList<Request> found;
    for (const Request &r : requests) {
        if (r.code == code)
            found.append(r);
    }
    return found;
}

void DatecsImitator::newLink()
{
    m_buffer.clear();
    m_inFrame = false;
    // takeFrame() repeats a reply only when one is stored, so with this cleared even a request
    // under the old number is carried out as new.
    m_lastReply.clear();
}

void DatecsImitator::write(const QByteArray &data)
{
    for (const char byte : data) {
        if (!m_inFrame) {
            if (byte == DatecsFrame::start) {
                m_buffer = QByteArray(1, byte);
                m_inFrame = true;
            }
            // Outside a frame everything but a start byte is dropped without an answer.
            continue;
        }
        m_buffer.append(byte);
        if (byte == DatecsFrame::end) {
            m_inFrame = false;
            takeFrame(m_buffer);
        } else if (m_buffer.size() > 300) {
            // A frame whose end byte never comes would otherwise swallow all later requests. Past
            // 300 bytes it is given up and the next start byte begins afresh.
            m_inFrame = false;
            ++badFrames;
            send(QByteArray(1, DatecsFrame::nak));
        }
    }
}

void DatecsImitator::takeFrame(const QByteArray &f)
{
    const int n = f.size();
    // Ten bytes surround the data: start, length, sequence, code, end of data, four check
    // characters and end. In a 12-byte frame the data is at 4 and 5, the end of data at 6 and the
    // check at 7 to 10. The size is tested before the rest, so the fixed positions exist when they
    // are read.
    const int dataSize = n - 10;
    if (n < 10 || uchar(f.at(1)) != dataSize + DatecsFrame::requestLengthOffset
        || f.at(4 + dataSize) != DatecsFrame::endOfData
        || DatecsFrame::sum(f, 1, n - 6) != DatecsFrame::checkValue(f, n - 5)) {
        ++badFrames;
        send(QByteArray(1, DatecsFrame::nak));
        return;
    }
    Request request;
    request.sequence = quint8(f.at(2));
    request.code = f.at(3);
    request.data = f.mid(4, dataSize);
    requests.append(request);
    // Runs before the script is looked up, so the callback can still script the answer to this
    // very request or change the device's state.
    if (meanwhile)
        meanwhile(request);

    Action action;
    // A repeated request uses up a scripted action too, since this comes before the check for
    // repeats.
    if (!m_script.value(request.code).isEmpty())
        action = m_script[request.code].dequeue();
    else
        action.kind = CarryOut;

    // NAK and silence return before the request is remembered, so when the host writes it again it
    // is carried out for the first time.
    if (action.kind == Nak) {
        send(QByteArray(1, DatecsFrame::nak));
        return;
    }
    if (action.kind == Silence)
        return;

    // A request written again under the same number was carried out
    // already: only its reply is repeated.
    if (request.sequence == m_lastSequence && request.code == m_lastCode && !m_lastReply.isEmpty()) {
        send(m_lastReply);
        return;
    }

    // These bits go into this reply only; those from setStatusBit() are added to each reply by
    // status().
    QList<int> bits = action.statusBits;
    QByteArray replyData;
    if (action.kind == Reply) {
        replyData = action.data;
    } else if (action.kind == Refuse) {
        bits.append(DatecsStatus::CommandNotAllowed);
    } else {
        // Lost, delayed, damaged and misnumbered replies come here too: the device does the work,
        // and only the way the answer travels differs.
        bool refused = false;
        replyData = carryOut(request.code, request.data, &refused, &bits);
        if (refused)
            bits.append(DatecsStatus::CommandNotAllowed);
    }
    // Built after the command was carried out, so the status bytes show the new state: the reply
    // to an opened receipt already reports it open.
    const QByteArray frame = replyFrame(request.sequence, request.code, replyData, bits);
    // Remembered before the switch, and always as the sound frame. After a lost or damaged reply
    // the host's repeat gets this frame, and a sale is not counted twice.
    m_lastSequence = request.sequence;
    m_lastCode = request.code;
    m_lastReply = frame;

    switch (action.kind) {
    case LostReply:
        return;
    case Syn:
        send(QByteArray(1, DatecsFrame::syn));
        send(frame);
        return;
    case BadChecksum: {
        QByteArray damaged = frame;
        // The byte before the end mark is the last check character. Flipping its lowest bit spoils
        // the check but leaves the frame's shape whole.
        damaged[damaged.size() - 2] = char(damaged.at(damaged.size() - 2) ^ 0x01);
        send(damaged);
        return;
    }
    case WrongSequence:
        // The cast wraps around, so sequence 0 is answered as 255.
        send(replyFrame(quint8(request.sequence - 1), request.code, replyData, bits));
        return;
    default:
        send(frame);
    }
}

// The bytes are captured by value because callers pass temporaries, and `this` as context drops a
// waiting answer when the imitator is destroyed.
void DatecsImitator::send(const QByteArray &bytes)
{
    // Like a real line, the answer comes after the write has returned.
    QTimer::singleShot(0, this, [this, bytes]() { emit received(bytes); });
}

QByteArray DatecsImitator::status(const QList<int> &extraBits) const
{
    QByteArray s(6, char(0x80));
    s[5] = char(0x80 | 0x08 | 0x10); // fiscal mode, tax rates set
    QList<int> bits = m_statusBits + extraBits;
    if (!clockSet)
        bits.append(DatecsStatus::ClockNotSet);
    if (fiscalOpen)
        bits.append(DatecsStatus::FiscalReceiptOpen);
    if (nonFiscalOpen)
        bits.append(DatecsStatus::NonFiscalReceiptOpen);
    // A key is byte * 8 + bit: key 13 sets bit 5 (0x20) of byte 1. Six bytes allow keys 0 to 47,
    // and a key listed twice does no harm.
    for (int key : bits)
        s[key / 8] = char(uchar(s.at(key / 8)) | (1 << (key % 8)));
    return s;
}

QByteArray DatecsImitator::replyFrame(quint8 sequence, char code, const QByteArray &data, const QList<int> &extraBits) const
{
    // The body begins at the length byte because the check covers everything from there through
    // the end of data, but not the start byte.
    QByteArray body;
    body.append(char(data.size() + DatecsFrame::replyLengthOffset));
    body.append(char(sequence));
    body.append(code);
    body.append(data);
    body.append(DatecsFrame::separator);
    body.append(status(extraBits));
    body.append(DatecsFrame::endOfData);
    return DatecsFrame::start + body + DatecsFrame::checkText(DatecsFrame::sum(body, 0, body.size() - 1)) + DatecsFrame::end;
}

// A command can fail in two ways: through `refused`, which takeFrame() turns into the "command not
// allowed" status bit, or with an "F" in the reply data and no such bit.
QByteArray DatecsImitator::carryOut(char code, const QByteArray &data, bool *refused, QList<int> *extraBits)
{
    switch (code) {
    case 'P':
        return QByteArray();
    case '=':
        clockSet = true;
        return QByteArray();
    case '0':
        return openReceipt(data, refused);
    case '4':
        return sale(data, refused);
    case '6':
    case '*':
        receiptLines += data + '\n';
        return "P";
    case '5':
        return payment(data, refused);
    case '8':
        return closeReceipt(refused);
    case '9':
        // Once a payment is registered the receipt can only be closed.
        if (fiscalOpen && receiptPaid > 0) {
            *refused = true;
            return QByteArray();
        }
        fiscalOpen = false;
        receiptTotal = receiptPaid = 0;
        receiptLines.clear();
        return "P";
    case '&':
        nonFiscalOpen = true;
        return "P";
    case '\'':
        nonFiscalOpen = false;
        return "P";
    case 'g':
        // The first field tells whether the open receipt can still be
        // cancelled: not after a payment.
        if (!fiscalOpen)
            return QByteArray("0");
        // An open receipt of 15.00 gives "1,1500" before any payment and "0,1500" after one.
        return (receiptPaid > 0 ? "0," : "1,") + number(receiptTotal);
    case 'E':
        return report(data, refused);
    case 'A': {
        QList<QByteArray> fields{"P"};
        for (qint64 t : groupTotals)
            fields << number(t);
        return fields.join(',');
    }
    case 'F': {
        const qint64 amount = toHundredths(data);
        // Checked before anything changes: with 300 in cash, "-5.00" answers "F" and leaves all
        // three sums alone. With 1000 it leaves 500 and adds 500 to cashOut, which counts upwards.
        if (cash + amount < 0)
            return "F";
        cash += amount;
        (amount < 0 ? cashOut : cashIn) += std::llabs(amount);
        return "P," + number(cash) + "," + number(cashIn) + "," + number(cashOut);
    }
    case 'a':
        return taxRates.join(',');
    case 0x60:
        // Tax rates can change only while the day's total is zero, as after a Z report.
        if (dayTotal != 0)
            return "F";
        taxRates = data.split(',');
        return "P";
    case 'k':
        return items_(data, refused);
    case 'p': {
        const int op = data.toInt();
        return "P," + number(op) + ";" + operators.value(op);
    }
    case 'f': {
        const QList<QByteArray> f = data.split(',');
        if (f.size() < 3 || (!password.isEmpty() && f.at(1) != password.toLatin1())) {
            *refused = true;
            return QByteArray();
        }
        // Everything from the third field on is joined again, so commas inside it survive.
        operators[f.at(0).toInt()] = f.mid(2).join(',');
        return "P";
    }
    case 'w':
        return journal_(data);
    case 'c':
        return "P,02123456";
    case 'L':
        // Open, items, amount, paid and the last fiscal receipt's number.
        return QByteArray(fiscalOpen ? "1" : "0") + "," + number(m_salesCount) + "," + number(receiptTotal) + ","
               + number(receiptPaid) + "," + number(receiptNumber);
    case 'j': case 'm': case 'O': case '^': case '_': case 'I': case 'Q': case 'T':
    case '+': case ',': case '-': case 's': case '7': case '#': case '/':
        return "P";
    default:
        extraBits->append(DatecsStatus::InvalidCommand);
        extraBits->append(DatecsStatus::GeneralError);
        return QByteArray();
    }
}

QByteArray DatecsImitator::openReceipt(const QByteArray &data, bool *refused)
{
    // Commas and semicolons both separate fields here. For the Bosnian model "N;1;7542;1" has "1"
    // as its fourth field, so the operator is read from the second field and the password from the
    // third.
    const QList<QByteArray> f = data.split(',').join(';').split(';');
    int at = 0;
    if (m_model == Bosnian && f.size() >= 4 && f.at(3) == "1")
        at = 1; // the IOSA number comes first
    const QByteArray op = f.value(at);
    const QByteArray pwd = f.value(at + 1);
    if (fiscalOpen || nonFiscalOpen || (!password.isEmpty() && pwd != password.toLatin1())) {
        *refused = true;
        return QByteArray();
    }
    fiscalOpen = true;
    receiptTotal = receiptPaid = 0;
    m_salesCount = 0;
    receiptLines.clear();
    // Only announces the next number. closeReceipt() advances the counter, so a cancelled receipt
    // uses none up.
    return op + "," + number(receiptNumber + 1);
}

QByteArray DatecsImitator::sale(const QByteArray &data, bool *refused)
{
    if (!fiscalOpen) {
        *refused = true;
        return QByteArray();
    }
    int item = 0;
    double quantity = 0;
    qint64 price = 0;
    qint64 amount = 0;
    QRegularExpressionMatch m;
    if (m_model == Latin) {
        // [-]item#price*quantity[,-percent|;-amount]
        m = QRegularExpression(R"(^-?(\d+)#(-?[\d.]+)\*(-?[\d.]+)(?:([,;])(-?[\d.]+))?$)").match(QString::fromLatin1(data));
        if (!m.hasMatch()) {
            *refused = true;
            return QByteArray();
        }
        item = m.captured(1).toInt();
        price = toHundredths(m.captured(2).toLatin1());
        quantity = m.captured(3).toDouble();
        // "12#10.00*2,-10" gives 2000 and then 1800; with ";-1.50" at the end it gives 1850. The
        // minus before the item is accepted but has no effect on the amount.
        amount = qRound64(quantity * price);
        if (m.captured(4) == ",")
            amount += qRound64(amount * m.captured(5).toDouble() / 100.0);
        else if (m.captured(4) == ";")
            amount += toHundredths(m.captured(5).toLatin1());
    } else if (m_model == Cyrillic) {
        // S+item*quantity#price, the discount already in the price
        m = QRegularExpression(R"(^S([+-])(\d+)\*([\d.]+)#([\d.]+)$)").match(QString::fromLatin1(data));
        if (!m.hasMatch()) {
            *refused = true;
            return QByteArray();
        }
        item = m.captured(2).toInt();
        // The sign after S decides the direction: "S-5*2#1.50" is quantity -2 at 150, so -300.
        quantity = m.captured(3).toDouble() * (m.captured(1) == "-" ? -1 : 1);
        price = toHundredths(m.captured(4).toLatin1());
        amount = qRound64(quantity * price);
    } else {
        // S[-]item*quantity[,-percent]; the price came with 'k' C
        m = QRegularExpression(R"(^S-?(\d+)\*(-?[\d.]+)(?:,(-?[\d.]+))?$)").match(QString::fromLatin1(data));
        if (!m.hasMatch()) {
            *refused = true;
            return QByteArray();
        }
        item = m.captured(1).toInt();
        quantity = m.captured(2).toDouble();
        // The price stays from the last 'k' C command, so it also serves later sales until another
        // one replaces it.
        price = m_bihPrice;
        amount = qRound64(quantity * price);
        if (!m.captured(3).isEmpty())
            amount += qRound64(amount * m.captured(3).toDouble() / 100.0);
    }
    receiptTotal += amount;
    // An unknown item has an empty letter and counts in group 0. The bounds keep an odd letter
    // from indexing outside the eight totals.
    groupTotals[qBound(0, groupOf(items.value(item).group), 7)] += amount;
    ++m_salesCount;
    receiptLines += items.value(item).name + ' ' + number(amount) + '\n';
    return "P";
}

QByteArray DatecsImitator::payment(const QByteArray &data, bool *refused)
{
    if (!fiscalOpen) {
        *refused = true;
        return QByteArray();
    }
    QByteArray rest = data;
    if (rest.startsWith('\t'))
        rest.remove(0, 1);
    if (!rest.isEmpty() && QByteArray("PNCDV").contains(rest.at(0)))
        rest.remove(0, 1);
    // No amount means the whole remainder. For a receipt of 1500, "P10.00" answers "D500" still
    // due, "P20.00" answers "R500" to return, and "P" alone answers "D0".
    receiptPaid += rest.isEmpty() ? receiptTotal - receiptPaid : toHundredths(rest);
    const qint64 due = receiptTotal - receiptPaid;
    return due >= 0 ? "D" + number(due) : "R" + number(-due);
}

QByteArray DatecsImitator::closeReceipt(bool *refused)
{
    if (!fiscalOpen) {
        *refused = true;
        return QByteArray();
    }
    fiscalOpen = false;
    ++receiptNumber;
    // Must come before the total is zeroed below. The sales count and the printed lines stay until
    // the next receipt is opened.
    dayTotal += receiptTotal;
    journal.append("RACUN " + number(receiptNumber) + " UKUPNO " + number(receiptTotal));
    receiptTotal = receiptPaid = 0;
    return number(m_salesCount) + "," + number(receiptNumber);
}

QByteArray DatecsImitator::report(const QByteArray &data, bool *refused)
{
    // Only a preview: with zNumber 10 and 1500 sold it answers "11,1500" and changes nothing. "0"
    // gives the same answer but closes the day.
    if (data == "2")
        return number(zNumber + 1) + "," + number(dayTotal);
    if (data != "0" || fiscalOpen) {
        *refused = true;
        return QByteArray();
    }
    ++zNumber;
    const QByteArray reply = number(zNumber) + "," + number(dayTotal);
    dayTotal = 0;
    for (qint64 &t : groupTotals)
        t = 0;
    return reply;
}

QByteArray DatecsImitator::groupLetter(int group) const
{
    if (m_model == Cyrillic)
        return cyrillicLetters.mid(group, 1);
    return QByteArray(1, char('A' + group));
}

int DatecsImitator::groupOf(const QByteArray &letter) const
{
    if (letter.isEmpty())
        return 0;
    // A letter not in the table gives -1, which is raised to group 0.
    if (m_model == Cyrillic)
        return qMax(0, int(cyrillicLetters.indexOf(letter.at(0))));
    return letter.at(0) - 'A';
}

QByteArray DatecsImitator::items_(const QByteArray &data, bool *refused)
{
    const char sub = data.isEmpty() ? 0 : data.at(0);
    if (sub == 'R') {
        const int id = data.mid(1).toInt();
        if (!items.contains(id))
            return "N";
        const Item &i = items[id];
        const QByteArray price = QByteArray::number(double(i.price) / 100.0, 'f', 2);
        if (m_model == Cyrillic)
            return "P," + number(id) + "," + i.group + "," + price + ",0,0," + i.name;
        return "P," + number(id) + "," + i.group + "," + price + ",0.000," + i.name;
    }
    if (sub == 'P' || sub == 'p') {
        // P<group><id>,<price>,1.000,<name> or p<group><id>,<price>,<name>
        const QList<QByteArray> f = data.mid(2).split(',');
        const int nameAt = sub == 'P' ? 3 : 2;
        if (data.size() < 3 || f.size() <= nameAt) {
            *refused = true;
            return "F";
        }
        Item i;
        i.group = data.mid(1, 1);
        i.price = toHundredths(f.at(1));
        i.name = f.mid(nameAt).join(',');
        items[f.at(0).toInt()] = i;
        return "P";
    }
    if (sub == 'D') {
        items.clear();
        return "P";
    }
    if (sub == 'C') {
        const QList<QByteArray> f = data.mid(1).split(',');
        m_bihPrice = toHundredths(f.value(1));
        return "P";
    }
    return "F";
}

QByteArray DatecsImitator::journal_(const QByteArray &data)
{
    const char sub = data.isEmpty() ? 0 : data.at(0);
    // Rewinding falls through to the read below, so 'R' already returns the first line and 'N' the
    // ones after it. Past the end, or with an empty journal, the answer is "F".
    if (sub == 'R')
        m_journalLine = 0;
    else if (sub == 'P')
        return "P";
    else if (sub != 'N')
        return "F";
    if (m_journalLine >= journal.size())
        return "F";
    return "P," + journal.at(m_journalLine++);
}
