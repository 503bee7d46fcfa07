/*
 * Imitates a fiscal printer that answers framed requests, keeping receipts, items, operators and
 * totals in memory. write assembles a frame, takeFrame verifies it, applies at most one scripted
 * action and calls carryOut, and the outcome becomes a data reply or an acknowledgement. The last
 * successful answer is kept with its sequence number, so a repeated request is answered without
 * being done twice. The scripted kinds spoil the exchange at different points: before the work,
 * instead of it, or only on the way back.
 */
#include "TremolImitator.h"

#include "TimeSource.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

namespace {

quint8 xorOf(const QByteArray &bytes, int from, int to)
{
    quint8 sum = 0;
    for (int i = from; i < to; ++i)
        sum ^= quint8(bytes.at(i));
    return sum;
}

// The check covers everything behind the lead byte, so the frame must be complete when this is
// called. Each half of the XOR is sent as 0x30 plus its value: 0x5A becomes 0x35 0x3A.
void appendCheck(QByteArray &frame)
{
    const quint8 sum = xorOf(frame, 1, frame.size());
    frame.append(char(0x30 + (sum >> 4)));
    frame.append(char(0x30 + (sum & 0x0F)));
    frame.append('\n');
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

TremolImitator::TremolImitator(QObject *parent)
    : QObject(parent)
{
    operators.insert(1, {QStringLiteral("Operator 1"), QStringLiteral("0000")});
}

// Actions queue up per code, and each request with that code uses one.
void TremolImitator::script(uchar code, const Action &action)
{
    m_script[code].enqueue(action);
}

void TremolImitator::script(uchar code, ActionKind kind, const QByteArray &data)
{
    Action action;
    action.kind = kind;
    action.data = data;
    script(code, action);
}

void TremolImitator::scriptError(uchar code, int printerError, int commandError)
{
    Action action;
    action.kind = Error;
    action.printerError = printerError;
    action.commandError = commandError;
    script(code, action);
}

// Repeats and requests answered with a NAK or silence are included, as takeFrame records them
// first.
QList<TremolImitator::Request> TremolImitator::requestsOf(uchar code) const
{
    QList<Request> found;
    for (const Request &r : requests)
        if (r.code == code)
            found << r;
    return found;
}

QString TremolImitator::codes() const
{
    QStringList list;
    for (const Request &r : requests)
        list << QString::number(r.code, 16);
    return list.join(QLatin1Char(' '));
}

void TremolImitator::newLink()
{
    // Drops a half-received frame and the remembered answer, so the first request on the new link
    // is not taken for a repeat if it reuses the last sequence number. The register's own state
    // stays.
    m_buffer.clear();
    m_lastAnswer.clear();
}

void TremolImitator::write(const QByteArray &data)
{
    for (const char byte : data) {
        // Bytes outside a frame are dropped until the lead byte 0x02 appears.
        if (m_buffer.isEmpty() && byte != 0x02)
            continue;
        m_buffer.append(byte);
        if (byte == '\n') {
            // The buffer is emptied before the frame is handled, because with immediate answers a
            // listener may call write again from inside takeFrame.
            const QByteArray frame = m_buffer;
            m_buffer.clear();
            takeFrame(frame);
        } else if (m_buffer.size() > 300) {
            // Without a limit, a frame that lost its newline would swallow everything sent after
            // it.
            m_buffer.clear();
            ++badFrames;
            send(QByteArray(1, 0x15));
        }
    }
}

void TremolImitator::takeFrame(const QByteArray &f)
{
    const int n = f.size();
    // Seven bytes surround the data: lead, length, sequence, code, two check characters and
    // newline. A request 0x20 without data and with sequence 0x20 is 02 23 20 20 32 33 0A. The
    // size is tested first because the other tests index into the frame.
    const int dataSize = n - 7;
    if (n < 7 || quint8(f.at(1)) != quint8(dataSize + 0x23)
        || ((quint8(f.at(n - 3) - 0x30) << 4) | quint8(f.at(n - 2) - 0x30)) != xorOf(f, 1, n - 3)) {
        ++badFrames;
        send(QByteArray(1, 0x15));
        return;
    }
    Request request;
    request.sequence = quint8(f.at(2));
    request.code = uchar(f.at(3));
    request.data = f.mid(4, dataSize);
    requests << request;

    Action action;
    if (m_script.contains(request.code) && !m_script[request.code].isEmpty())
        action = m_script[request.code].dequeue();
    // A NAK or silence comes before any work and leaves the remembered sequence alone, so the
    // repeat is carried out as a new request.
    if (action.kind == Nak) {
        send(QByteArray(1, 0x15));
        return;
    }
    if (action.kind == Silence)
        return;
    // A repeat of the request just carried out is answered again, not done twice.
    if (request.sequence == m_lastSequence && !m_lastAnswer.isEmpty()) {
        send(m_lastAnswer);
        return;
    }
    QByteArray answer;
    bool done = false;
    if (action.kind == Error) {
        // A scripted error replaces the work: done stays false, no answer is remembered and the
        // repeat is carried out.
        answer = ackFrame(request.sequence, action.printerError, action.commandError);
    } else {
        QByteArray reply;
        bool question = false;
        int fpr = 0;
        int cmd = 0;
        done = carryOut(request.code, request.data, &reply, &question, &fpr, &cmd);
        if (!done)
            answer = ackFrame(request.sequence, fpr, cmd);
        else if (question)
            answer = replyFrame(request.sequence, request.code, action.data.isEmpty() ? reply : action.data);
        else
            answer = ackFrame(request.sequence, 0, 0);
    }
    // A refused request is tried afresh when it comes again.
    m_lastSequence = request.sequence;
    // The undamaged answer is stored before the cases below spoil or withhold it, so after a lost
    // or garbled reply the repeat gets the good one.
    m_lastAnswer = done ? answer : QByteArray();
    switch (action.kind) {
    case LostReply:
        return;
    case Retry:
        send(QByteArray(1, 0x0E) + answer);
        return;
    case BadChecksum:
        // Flips one bit in the second check character and leaves the data intact.
        answer[answer.size() - 2] = char(answer.at(answer.size() - 2) ^ 0x01);
        break;
    case LostByte:
        if (answer.at(0) == 0x02 && answer.size() > 8) {
            // The check of a damaged frame that happens to match.
            answer.chop(3);
            // The length byte stays as built, so it now counts one data byte more than the frame
            // holds.
            answer.chop(1);
            appendCheck(answer);
        }
        break;
    case WrongSequence:
        // Only the lowest bit of the sequence differs, and the frame is otherwise well formed,
        // with a matching check.
        answer = answer.at(0) == 0x02 ? replyFrame(request.sequence ^ 0x01, request.code, QByteArray())
                                      : ackFrame(request.sequence ^ 0x01, 0, 0);
        break;
    default:
        break;
    }
    send(answer);
}

bool TremolImitator::carryOut(uchar code, const QByteArray &data, QByteArray *reply, bool *question, int *fpr,
                              int *cmd)
{
    // A true result means done, with the reply filled in if question was set. A false one carries
    // the two error digits for the acknowledgement.
    const QString text = QString::fromUtf8(data);
    const QStringList f = text.split(QLatin1Char(';'));
    auto refuse = [&](int printer, int command) {
        *fpr = printer;
        *cmd = command;
        return false;
    };
    auto answer = [&](const QString &value) {
        *question = true;
        *reply = value.toUtf8();
        return true;
    };
    switch (code) {
    case 0x20:
        *question = true;
        *reply = status;
        // Byte 2, bit 1: a fiscal receipt is open.
        if (fiscalOpen)
            (*reply)[2] = char(reply->at(2) | 0x02);
        return true;
    case 0x21: return answer(version);
    case 0x60: return answer(serial);
    case 0x61: return answer(vatAndModule);
    case 0x62: return answer(taxRates.join(QLatin1Char(';')));
    case 0x64: return answer(QStringLiteral("Gotovina;Cek;Kartica;Virman"));
    case 0x68:
        return answer(TimeSource::now().addSecs(clockOffset).toString(QStringLiteral("dd-MM-yy HH:mm:ss")));
    case 0x48: {
        // A two-digit year is read as 19xx, so 26 becomes 1926 and the added century makes it
        // 2026.
        const QDateTime set = QDateTime::fromString(text, QStringLiteral("dd-MM-yy HH:mm:ss")).addYears(100);
        // The clock is kept as a distance from the program's time, so it moves on with that.
        // Setting it also clears bit 3 of the first status byte.
        clockOffset = TimeSource::now().secsTo(set);
        status[0] = char(status.at(0) & ~0x08);
        return true;
    }
    case 0x6A: {
        const int number = f.value(0).toInt();
        const Operator op = operators.value(number);
        return answer(QStringLiteral("%1;%2;%3").arg(number).arg(op.name.leftJustified(20), op.password));
    }
    case 0x4A: {
        if (f.size() < 3)
            return refuse(0, 4);
        operators.insert(f.at(0).toInt(), {f.at(1).trimmed(), f.at(2)});
        return true;
    }
    case 0x51:
        receiptLines << QStringLiteral("BARCODE ") + f.value(3);
        return true;
    case 0x4B: {
        if (fiscalOpen)
            return refuse(4, 0);
        // The last character selects the operation: $ deletes all items, @ changes only the price
        // of a known item, and anything else must be a full definition.
        if (text.endsWith(QLatin1Char('$'))) {
            items.clear();
            return true;
        }
        const int id = f.value(0).toInt();
        if (text.endsWith(QLatin1Char('@'))) {
            if (!items.contains(id))
                return refuse(0, 2);
            items[id].price = f.value(2).toDouble();
            return true;
        }
        // The widths count decoded characters, not bytes, so accented letters count once. Field 4
        // is compared with U+FFFD, which is what decoding makes of a byte that is not valid UTF-8.
        if (f.size() < 8 || f.at(1).size() != 20 || f.at(6).size() != 12 || f.at(4) != QString(QChar(0xFFFD)))
            return refuse(0, 4);
        Item item;
        // The name arrives as a padded 20-character part and a 12-character part; joined and
        // trimmed they give it back whole.
        item.name = (f.at(1) + f.at(6)).trimmed();
        item.price = f.at(2).toDouble();
        // Groups are programmed as digits from 1 but stored from 0 and read back as letters: "2"
        // is stored as 1 and answered as B.
        item.group = f.at(3).at(0).unicode() - '1';
        items.insert(id, item);
        return true;
    }
    case 0x6B: {
        const int id = f.value(0).toInt();
        const Item item = items.value(id);
        const QString first = item.name.left(20).leftJustified(20);
        const QString rest = item.name.mid(20).leftJustified(12);
        return answer(QStringLiteral("%1;%2;%3;%4;0;0;0;0;0;0;%5")
                          .arg(id, 5, 10, QLatin1Char('0'))
                          .arg(items.contains(id) ? first : QString(), money(item.price))
                          .arg(QChar(ushort('A' + item.group)))
                          .arg(items.contains(id) ? rest : QString()));
    }
    case 0x30: {
        if (fiscalOpen || ticketOpen)
            return refuse(4, 0);
        // An unknown operator and a wrong password get the same refusal, and the previous
        // receipt's lines and sums stay.
        const int number = f.value(0).toInt();
        if (!operators.contains(number) || operators.value(number).password != f.value(1))
            return refuse(9, 0);
        fiscalOpen = true;
        receiptTotal = receiptPaid = 0;
        receiptLines.clear();
        return true;
    }
    case 0x32: {
        if (!fiscalOpen)
            return refuse(0, 2);
        // "+iiiii*q.qqq:d.dd" or ",p.pp"
        const int star = text.indexOf(QLatin1Char('*'));
        const int mark = text.indexOf(QRegularExpression(QStringLiteral("[:,]")), star);
        // The star must follow a plus sign and five characters of item number, and the mark is
        // required even when nothing is taken off.
        if (!text.startsWith(QLatin1Char('+')) || star != 6 || mark < 0)
            return refuse(0, 4);
        const int id = text.mid(1, 5).toInt();
        if (!items.contains(id))
            return refuse(0, 2);
        const double quantity = text.mid(star + 1, mark - star - 1).toDouble();
        const double gross = quantity * items.value(id).price;
        const double off = text.mid(mark + 1).toDouble();
        // The correction carries its own sign. Two pieces at 3.50 make 7.00; ":-0.50" leaves 6.50
        // and ",-10" leaves 6.30.
        const double amount = text.at(mark) == QLatin1Char(':') ? gross + off : gross * (1 + off / 100.0);
        receiptTotal += amount;
        // Group totals grow with each sale, while the receipt number and journal change only at
        // closing.
        groupTotals[items.value(id).group] += amount;
        receiptLines << QStringLiteral("%1 %2 x %3 = %4").arg(items.value(id).name).arg(quantity).arg(money(items.value(id).price), money(amount));
        return true;
    }
    case 0x31: {
        if (!fiscalOpen)
            return refuse(0, 2);
        receiptLines << text;
        return true;
    }
    case 0x37:
        if (!fiscalOpen && !ticketOpen)
            return refuse(0, 2);
        receiptLines << text;
        return true;
    case 0x35: {
        if (!fiscalOpen)
            return refuse(0, 2);
        if (f.size() != 4 || f.at(1) != QLatin1String("1") || f.at(3) != QLatin1String("1"))
            return refuse(0, 4);
        // A lone quotation mark as the amount pays exactly what is still due.
        const double value = f.at(2) == QLatin1String("\"") ? receiptTotal - receiptPaid : f.at(2).toDouble();
        receiptPaid += value;
        receiptLines << QStringLiteral("PLACANJE %1 %2").arg(f.at(0), money(value));
        return true;
    }
    case 0x71:
        return answer(QString::number(receiptNumber));
    case 0x38:
        if (!fiscalOpen)
            return refuse(0, 2);
        // Half a cent of tolerance keeps rounding residue from blocking the close; a real
        // shortfall is refused and the receipt stays open.
        if (receiptPaid + 0.005 < receiptTotal)
            return refuse(5, 0);
        fiscalOpen = false;
        ++receiptNumber;
        journal << QStringLiteral("RACUN %1 %2").arg(receiptNumber).arg(money(receiptTotal));
        return true;
    case 0x2E:
        if (fiscalOpen || ticketOpen)
            return refuse(4, 0);
        ticketOpen = true;
        receiptLines.clear();
        return true;
    case 0x2F:
        if (!ticketOpen)
            return refuse(0, 2);
        ticketOpen = false;
        return true;
    case 0x6D: {
        QStringList sums;
        // A group without turnover gives an empty field, not 0.00, and still holds its place in
        // the list.
        for (double g : groupTotals)
            sums << (g == 0 ? QString() : money(g));
        return answer(sums.join(QLatin1Char(';')));
    }
    case 0x6E:
        return answer(QStringLiteral("5;0;%1;0;%2;0").arg(zNumber).arg(QStringLiteral("140126")));
    case 0x7C:
        // Reading the journal returns at once and is not recorded as a printed report. Z advances
        // the counter and zeroes the group totals before it is recorded like the others.
        if (text.startsWith(QLatin1String("J0")))
            return answer(journal.join(QLatin1Char('\n')));
        if (text == QLatin1String("Z")) {
            ++zNumber;
            for (double &g : groupTotals)
                g = 0;
        }
        printedReports << text;
        return true;
    case 0x3B: {
        if (f.value(1) != cashPassword)
            return refuse(9, 0);
        const double value = f.value(3).toDouble();
        // Negative amounts take money out; one that would overdraw the drawer is refused and
        // leaves the cash unchanged.
        if (cash + value < 0)
            return refuse(0, 8);
        cash += value;
        return true;
    }
    case 0x42: {
        if (f.value(0) != programPassword)
            return refuse(9, 0);
        // Everything behind the password replaces the whole list, so the rates are read back just
        // as they were given.
        taxRates = f.mid(1);
        return true;
    }
    default:
        // Reports, drawer, display and the rest: done.
        printedReports << QString::number(code, 16) + QLatin1Char(' ') + text;
        return true;
    }
}

QByteArray TremolImitator::replyFrame(quint8 sequence, uchar code, const QByteArray &data) const
{
    QByteArray frame;
    frame.append(char(0x02));
    // The length is offset by 0x23, so three data bytes give 0x26; takeFrame expects the same in
    // requests.
    frame.append(char(quint8(data.size() + 0x23)));
    frame.append(char(sequence));
    frame.append(char(code));
    frame.append(data);
    appendCheck(frame);
    return frame;
}

QByteArray TremolImitator::ackFrame(quint8 sequence, int fpr, int cmd) const
{
    QByteArray frame;
    frame.append(char(0x06));
    frame.append(char(sequence));
    // Both codes travel as 0x30 plus their value, so a refusal with printer error 9 is sent as the
    // characters 9 and 0.
    frame.append(char(0x30 + fpr));
    frame.append(char(0x30 + cmd));
    appendCheck(frame);
    return frame;
}

void TremolImitator::send(const QByteArray &bytes)
{
    // In immediate mode the listener runs inside write, so the remembered answer must be up to
    // date before this call. Otherwise the bytes are copied and emitted from the event loop after
    // write has returned.
    if (immediate) {
        emit received(bytes);
        return;
    }
    QTimer::singleShot(0, this, [this, bytes]() { emit received(bytes); });
}
