/*
 * Cuts the incoming byte stream into binary frames and text lines, then answers each good frame
 * from a small in-memory printer. Control runs from `write` through `takeFrame`, which logs the
 * request and takes the next scripted action, to `carryOut` and `transaction`, which change the
 * public device fields, and ends in `send`. The last sequence byte and its answer are kept
 * together, since they decide whether a request is carried out or only answered again. Sales,
 * corrections and payments need a receipt opened by 0x2D first.
 */
#include "EpsonImitator.h"

#include "EpsonBytes.h"

#include "TimeSource.h"

#include <QTimer>

namespace {

// Both values serve in two directions: as acknowledgement or status flag in answers, and as the
// flag compared in the data of 0x33 and 0x36.
const QByteArray yes("\xFF\xFF", 2);
const QByteArray no(2, '\0');


// Reads big-endian without sign, so 00 00 00 96 gives 150. Reading stops where the bytes end: a
// short field yields the value of the bytes present instead of failing, and callers that need
// signs extend them themselves.
qint64 unbe(const QByteArray &bytes, int offset, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size && offset + i < bytes.size(); ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return qint64(value);
}

// The check byte makes everything from the sequence byte onward sum to 0 modulo 256: sequence
// 0x01, code 0x70 and no data sum to 0x71, so the check is 0x8F. The length is a single byte,
// which limits data to 255 bytes.
QByteArray frame(quint8 sequence, uchar code, const QByteArray &data)
{
    QByteArray f;
    f.append(char(0xAA));
    f.append(char(0x55));
    f.append(char(0x00));
    f.append(char(sequence));
    f.append(char(code));
    f.append(char(data.size()));
    f.append(data);
    quint8 sum = 0;
    for (int i = 3; i < f.size(); ++i)
        sum = quint8(sum + quint8(f.at(i)));
    f.append(char(quint8(-sum)));
    return f;
}

// Packs two decimal digits into a byte, "4512" becoming 0x45 0x12. An odd last digit is dropped,
// so callers pass an even count.
QByteArray bcdDigits(const QString &digits)
{
    QByteArray out;
    for (int i = 0; i + 1 < digits.size(); i += 2)
        out.append(char((digits.at(i).digitValue() << 4) | digits.at(i + 1).digitValue()));
    return out;
}

} // namespace

EpsonImitator::EpsonImitator(QObject *parent)
    : QObject(parent)
{
    items.insert(1, {QStringLiteral("Kafa"), 150, 1});
    items.insert(2, {QStringLiteral("Sok"), 200, 2});
    operatorRecord = bigEndian(3, 2) + QByteArray("Operator 1      ") + bigEndian(1, 2);
}

// Actions queue up per code and each matching request uses up one, in the order scripted. Once the
// queue is empty the device answers normally again.
void EpsonImitator::script(uchar code, const Action &action)
{
    m_script[code].enqueue(action);
}

void EpsonImitator::script(uchar code, ActionKind kind, const QByteArray &data, int error)
{
    Action action;
    action.kind = kind;
    action.data = data;
    action.error = error;
    script(code, action);
}

QList<EpsonImitator::Request> EpsonImitator::requestsOf(uchar code) const
{
    QList<Request> found;
    for (const Request &r : requests)
        if (r.code == code)
            found << r;
    return found;
}

QList<QByteArray> EpsonImitator::dataOf(uchar code) const
{
    QList<QByteArray> found;
    for (const Request &r : requestsOf(code))
        found << r.data;
    return found;
}

// Codes are lower case and not padded, so 0x0C would show as "c".
QString EpsonImitator::codes() const
{
    QStringList list;
    for (const Request &r : requests)
        list << QString::number(r.code, 16);
    return list.join(QLatin1Char(' '));
}

// Bytes may arrive in pieces or several messages at once, so the loop runs until what is left is
// incomplete, and that rest waits in `m_buffer` for the next call.
void EpsonImitator::write(const QByteArray &data)
{
    m_buffer.append(data);
    for (;;) {
        if (m_buffer.size() >= 2 && quint8(m_buffer.at(0)) == 0xAA && quint8(m_buffer.at(1)) == 0x55) {
            // The 7 bytes around the data are two header bytes, the zero byte, sequence, code,
            // length and check. The size test comes first because the length byte at index 5 may
            // not have arrived yet.
            if (m_buffer.size() < 7 || m_buffer.size() < quint8(m_buffer.at(5)) + 7)
                return;
            const int size = quint8(m_buffer.at(5)) + 7;
            const QByteArray f = m_buffer.left(size);
            m_buffer.remove(0, size);
            takeFrame(f);
            continue;
        }
        // Journal commands travel as text lines between frames.
        const int start = m_buffer.indexOf(QByteArray("\xAA\x55", 2));
        const int end = m_buffer.indexOf("\r\n");
        // A line end counts only when it lies before the next frame header, because frame data may
        // itself contain the bytes 0D 0A.
        if (end >= 0 && (start < 0 || end < start)) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (!line.isEmpty())
                takeLine(line);
            continue;
        }
        // Bytes ahead of a header that do not form a complete line are dropped, which brings the
        // header to the front for the next round.
        if (start > 0) {
            m_buffer.remove(0, start);
            continue;
        }
        return;
    }
}

void EpsonImitator::takeLine(const QByteArray &line)
{
    journalCommands << QString::fromUtf8(line);
    if (line.startsWith("KLEN "))
        printed << QStringLiteral("JOURNAL ") + QString::fromUtf8(line.mid(5));
    else if (line.startsWith("SKLEN "))
        send(journalAnswer);
}

void EpsonImitator::takeFrame(const QByteArray &f)
{
    // The check byte is included in this sum, so an intact frame gives 0. A damaged one is not
    // logged in `requests` and uses up no scripted action.
    quint8 sum = 0;
    for (int i = 3; i < f.size(); ++i)
        sum = quint8(sum + quint8(f.at(i)));
    if (f.at(2) != 0 || sum != 0)
        return; // a damaged request goes unanswered
    Request request;
    request.sequence = quint8(f.at(3));
    request.code = uchar(f.at(4));
    request.data = f.mid(6, quint8(f.at(5)));
    requests << request;

    // The action is taken before the repeat test below, so a repeated request also uses up the
    // next scripted action.
    Action action;
    if (m_script.contains(request.code) && !m_script[request.code].isEmpty())
        action = m_script[request.code].dequeue();
    // These three kinds return before the sequence byte is remembered. A retry under the same, new
    // sequence byte is therefore carried out as a first request.
    switch (action.kind) {
    case Silence:
        return;
    case Busy:
        send(frame(request.sequence, 0x71, QByteArray()));
        return;
    case Error:
        send(frame(request.sequence, 0x6F, QByteArray(1, char(action.error))));
        return;
    default:
        break;
    }
    QByteArray answer;
    // Only the sequence byte is compared, not the code. The test for an empty answer keeps a first
    // request with sequence 0 from passing as a repeat, as `m_lastSequence` starts at 0.
    if (request.sequence == m_lastSequence && !m_lastAnswer.isEmpty()) {
        answer = m_lastAnswer;
    } else {
        // The command takes effect even when scripted data replaces its reply.
        const QByteArray data = carryOut(request.code, request.data);
        const uchar code = request.code == 0x70 ? 0x70 : request.code;
        answer = frame(request.sequence, code, action.data.isEmpty() ? data : action.data);
        m_lastSequence = request.sequence;
        // Stored before any damage is done, so a retry after `BadChecksum` gets the intact answer.
        m_lastAnswer = answer;
    }
    if (action.kind == BadChecksum) {
        QByteArray damaged = answer;
        // Flipping the lowest bit puts the sum off by one, which is enough to fail the check.
        damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x01);
        send(damaged);
        return;
    }
    send(answer);
    if (action.kind == Twice)
        send(answer);
}

QByteArray EpsonImitator::carryOut(uchar code, const QByteArray &data)
{
    switch (code) {
    case 0x70:
        return QByteArray();
    case 0x10:
        return QByteArray("EP000123TMT81FSD");
    case 0x14: {
        // Shifting the sign bit of the five bytes up to bit 63 and back down copies it through the
        // upper bits: FF FF FF FF 9C becomes -100. With 50 in `cash` that withdrawal is refused,
        // because the cash may not go below zero.
        const qint64 amount = qint64(quint64(unbe(data, 1, 5)) << 24) >> 24; // 40-bit two's complement
        if (data.size() != 6 || cash + amount < 0)
            return no;
        cash += amount;
        printed << QStringLiteral("DEPOZIT %1 %2").arg(int(data.at(0))).arg(amount);
        return yes;
    }
    case 0x15:
        return pib.rightJustified(13, QLatin1Char(' ')).toUtf8();
    case 0x18:
        // A receipt and a ticket exclude each other; 0x2D makes the same test.
        if (receiptOpen || ticketOpen)
            return no;
        ticketOpen = true;
        return yes;
    case 0x19: {
        QByteArray out;
        for (int r : rates)
            out += bigEndian(r, 2);
        return out + QByteArray(6, char(0xFF));
    }
    case 0x1A:
        return operatorRecord;
    case 0x2A:
        if (data.size() != 20)
            return no;
        operatorRecord = data;
        return yes;
    case 0x20: {
        // The 53 bytes are a 4-byte id, a 4-byte price, one group byte, 40 name bytes and 4 more
        // that are not read. An id already in use is overwritten.
        if (receiptOpen || data.size() != 53)
            return no;
        Item item;
        item.price = unbe(data, 4, 4);
        item.group = quint8(data.at(8));
        item.name = QString::fromUtf8(data.mid(9, 40)).trimmed();
        items.insert(int(unbe(data, 0, 4)), item);
        return yes;
    }
    case 0x22: {
        const int id = int(unbe(data, 0, 4));
        if (!items.contains(id))
            return no;
        const Item item = items.value(id);
        // The name is padded after conversion to UTF-8, so the 40 counts bytes and not letters, as
        // in the 0x20 request.
        return bigEndian(id, 4) + bigEndian(id, 4) + bigEndian(0, 4) + bigEndian(item.price, 4) + QByteArray(1, char(item.group))
               + item.name.toUtf8().leftJustified(40, ' ') + bigEndian(5000, 4);
    }
    case 0x23:
        return xInfo();
    case 0x29:
        display = QString::fromUtf8(data);
        return yes;
    case 0x2C:
        return receiptStatus();
    case 0x2D:
        if (receiptOpen || ticketOpen)
            return no;
        receiptOpen = true;
        receiptClosed = false;
        receiptTotal = receiptPaid = 0;
        receiptError = 0;
        lastCommand = 0x2D;
        return yes;
    case 0x2E:
        // Set before the transaction is judged, so a refused one also shows as the last command in
        // the status.
        lastCommand = 0x2E;
        return transaction(data);
    case 0x2F:
        if (!ticketOpen)
            return no;
        ticketOpen = false;
        printed << QStringLiteral("KRAJ TIKETA");
        return yes;
    case 0x31:
        return yes;
    case 0x33:
        // Neither report runs during an open receipt, and this refusal is one zero byte where
        // other commands send two.
        if (receiptOpen)
            return QByteArray(1, '\0');
        // Only the `yes` flag closes the day, raising the Z number and clearing the turnover. Any
        // other data prints an X report and changes no figures.
        if (data == yes) {
            ++zNumber;
            for (qint64 &g : groupTurnover)
                g = 0;
            printed << QStringLiteral("Z %1").arg(zNumber);
        } else {
            printed << QStringLiteral("X");
        }
        return yes;
    case 0x34:
        items.clear();
        return yes;
    case 0x36:
        // At least 33 bytes are needed, though only the flag and the six 2-byte rates after it are
        // read: 08 34 at offset 2 makes the first rate 2100.
        if (data.size() < 2 + 12 + 6 + 13 || data.left(2) != yes)
            return no;
        rates.clear();
        for (int i = 0; i < 6; ++i)
            rates << int(unbe(data, 2 + 2 * i, 2));
        return yes;
    case 0x39:
        return yes;
    case 0x3C:
        return bigEndian(81, 2) + "TM-T81F";
    case 0x3D:
        clock = data;
        return yes;
    case 0x3E:
        // Minutes come ahead of hours, so 14:05 starts with 05 14. The time is taken from
        // `TimeSource`, so a clock set through 0x3D does not show here.
        return bcdDigits(TimeSource::now().toString(QStringLiteral("mmHHddMMyy"))) + QByteArray(1, '\0') + no;
    case 0x51:
        printed << QStringLiteral("DUPLIKAT");
        return yes;
    default:
        // The logo and the periodic reports.
        printed << QStringLiteral("KOMANDA %1 %2").arg(code, 0, 16).arg(QString::fromLatin1(data.toHex()));
        return yes;
    }
}

// Byte 0 selects the kind of transaction. Text is also taken on an open ticket, while everything
// after it needs an open receipt.
QByteArray EpsonImitator::transaction(const QByteArray &data)
{
    // The error goes into the answer and stays in `receiptError` for the status. A later success
    // does not clear it; opening the next receipt does.
    auto refuse = [this](int error) {
        receiptError = error;
        return no + bigEndian(error, 2);
    };
    if (data.isEmpty())
        return refuse(2);
    const int type = quint8(data.at(0));
    if (type == 0x01) {
        if (!receiptOpen && !ticketOpen)
            return refuse(1);
        printed << QString::fromUtf8(data.mid(1));
        return yes;
    }
    if (!receiptOpen)
        return refuse(1);
    if (type == 0x02) {
        const int id = int(unbe(data, 1, 4));
        if (!items.contains(id))
            return refuse(13);
        const qint64 quantity = unbe(data, 5, 4);
        // A price in the request wins over the programmed one, but only when all four of its
        // bytes, 11 to 14, are there.
        const qint64 price = data.size() >= 15 ? unbe(data, 11, 4) : items.value(id).price;
        // Quantity is in thousandths, and adding 500 rounds to the nearest hundredth: 333 x 150 is
        // 49950, which gives 50 and not 49.
        const qint64 amount = (quantity * price + 500) / 1000;
        receiptTotal += amount;
        lastSaleAmount = amount;
        // Clamping keeps the index within the six turnover entries whatever group was programmed:
        // group 0 counts as 1 and group 9 as 6.
        lastSaleGroup = qBound(1, items.value(id).group, 6) - 1;
        groupTurnover[lastSaleGroup] += amount;
        printed << QStringLiteral("%1 %2 x %3 = %4").arg(items.value(id).name).arg(quantity).arg(price).arg(amount);
        return yes;
    }
    if (type >= 0x03 && type <= 0x06) {
        const qint64 value = unbe(data, 1, 4);
        qint64 change = value;
        // From 0x05 on the value is a percentage in hundredths, taken from the last sale: 1000 on
        // a sale of 225 is 22.5, rounded to 23. Even types subtract. The last sale's amount stays
        // as it was, so a second percentage starts from the same base.
        if (type >= 0x05)
            change = (lastSaleAmount * value + 5000) / 10000;
        const qint64 signedChange = (type == 0x04 || type == 0x06) ? -change : change;
        receiptTotal += signedChange;
        groupTurnover[lastSaleGroup] += signedChange;
        printed << QStringLiteral("KOREKCIJA %1 %2").arg(type).arg(signedChange);
        return yes;
    }
    if (type >= 0x09 && type <= 0x10) {
        const qint64 amount = qint64(quint64(unbe(data, 1, 5)) << 24) >> 24;
        // Amount 0 pays whatever is still due. With a total of 225, a payment of 100 leaves the
        // receipt open and a following 0 adds 125 and closes it.
        const qint64 value = amount == 0 ? receiptTotal - receiptPaid : amount;
        receiptPaid += value;
        printed << QStringLiteral("PLACANJE %1 %2").arg(type - 9).arg(value);
        if (receiptPaid >= receiptTotal) {
            receiptOpen = false;
            receiptClosed = true;
            ++receiptNumber;
            printed << QStringLiteral("RACUN %1").arg(receiptNumber);
        }
        return yes;
    }
    return refuse(2);
}

// Builds 41 bytes whose order and widths the reader relies on. The transaction count comes from
// the request log, so it also includes repeats, refusals and earlier receipts still in the log.
QByteArray EpsonImitator::receiptStatus() const
{
    return bigEndian(receiptError, 2) + (receiptOpen ? yes : no) + (receiptClosed ? yes : no) + bigEndian(lastCommand, 2)
           + bigEndian(0, 2) + bigEndian(requestsOf(0x2E).size(), 2) + bigEndian(0, 5) + bigEndian(receiptTotal - receiptPaid, 5)
           + bigEndian(receiptTotal, 5) + bigEndian(1, 2) + bigEndian(receiptNumber, 4) + bigEndian(items.size(), 4) + bigEndian(78500, 4);
}

// Figures are written over a zero-filled block at fixed offsets, the third group's turnover at 81
// + 5 * 2 = 91. Each replacement must be as wide as the bytes it covers, or everything behind it
// shifts.
QByteArray EpsonImitator::xInfo() const
{
    QByteArray out(197, '\0');
    for (int i = 0; i < 6; ++i)
        out.replace(81 + 5 * i, 5, bigEndian(groupTurnover[i], 5));
    out.replace(195, 2, bigEndian(zNumber, 2));
    out.replace(0, 2, bigEndian(receiptNumber, 2));
    return out;
}

void EpsonImitator::send(const QByteArray &bytes)
{
    // Delivery needs a running event loop. The lambda holds its own copy of the bytes, and using
    // `this` as context drops the delivery if the imitator is destroyed first.
    QTimer::singleShot(0, this, [this, bytes]() { emit received(bytes); });
}
