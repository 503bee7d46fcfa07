/*
 * Plays the register's side of the link: bytes from the host are cut into frames, checked, and
 * either answered as scripted or carried out on the simulated register. write collects bytes and
 * hands each intact payload to take, which consumes at most one scripted action before carryOut
 * changes the state and builds the answer. Data lines wait in m_pendingLines and the closing
 * payload in m_pendingEnd, and each acknowledgement from the host releases one of them. Answers
 * leave through send, which frames them and emits from a timer.
 */
#include "QuorionImitator.h"

#include "Checksum.h"
#include "TimeSource.h"

#include <QTimer>

namespace {

// The characters typed as key codes between two markers of a U5 command.
QByteArray keys(const QList<QByteArray> &tokens, int *at, const QByteArray &until)
{
    // Starts at *at and leaves it just behind the marker, so successive calls read successive
    // fields. In U5;1;49;29;53;2;51;53;48;25;49;55;10000 the calls yield "1.5", "350" and "17".
    // Without the marker the text runs to the last token and later calls return nothing.
    QByteArray text;
    while (*at < tokens.size() && tokens.at(*at) != until) {
        const int code = tokens.at(*at).toInt();
        text.append(code == 29 ? '.' : char(code));
        ++*at;
    }
    ++*at;
    return text;
}

QByteArray quotedField(const QByteArray &command, int field)
{
    QByteArray text = command.split(';').value(field);
    if (text.startsWith('"') && text.endsWith('"') && text.size() >= 2)
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// Actions are used up once each; among those whose prefix fits a command, the one scripted first
// goes first.
void QuorionImitator::script(const QByteArray &prefix, ActionKind kind, int error)
{
    m_script.append({prefix, kind, error});
}

QList<QByteArray> QuorionImitator::commandsStartingWith(const QByteArray &prefix) const
{
    QList<QByteArray> out;
    for (const QByteArray &c : commands) {
        if (c.startsWith(prefix))
            out << c;
    }
    return out;
}

QByteArray QuorionImitator::peerFrame(const QByteArray &payload)
{
    // Compression comes before DLE doubling, because a run length can itself be 0x10: sixteen zero
    // bytes become 00 10 and go out as 00 10 10. A single 0x00 or 0xFF also gets its count, 1.
    QByteArray compressed;
    for (int i = 0; i < payload.size();) {
        const char c = payload.at(i);
        if (c != '\0' && c != char(0xFF)) {
            compressed.append(c);
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < payload.size() && payload.at(i + run) == c && run < 127)
            ++run;
        compressed.append(c).append(char(run));
        i += run;
    }
    const quint16 crc = crc16Modbus(payload);
    QByteArray frame("\x10\x02", 2);
    for (const char c : compressed) {
        frame.append(c);
        if (c == 0x10)
            frame.append(c);
    }
    // The two check bytes follow the end marker undoubled, high byte first; write reads the host's
    // check in the same order.
    frame.append("\x10\x03", 2).append(char(crc >> 8)).append(char(crc & 0xFF));
    return frame;
}

void QuorionImitator::send(const QByteArray &payload, int delayMs)
{
    // The frame is built now, so state changes during the delay do not alter it. Even a zero delay
    // goes through the event loop.
    const QByteArray frame = peerFrame(payload);
    QTimer::singleShot(delayMs, this, [this, frame] { emit received(frame); });
}

void QuorionImitator::write(const QByteArray &data)
{
    m_buffer.append(data);
    // The host doubles DLE in its payloads and compresses nothing.
    while (true) {
        const int start = m_buffer.indexOf("\x10\x02");
        if (start < 0) {
            m_buffer.clear();
            return;
        }
        QByteArray payload;
        int i = start + 2;
        bool ended = false;
        // Each step looks at a byte and its successor, so a DLE at the end of the buffer is not
        // judged until the next byte has arrived.
        while (i + 1 < m_buffer.size()) {
            const char c = m_buffer.at(i);
            if (c == 0x10 && m_buffer.at(i + 1) == 0x10) {
                payload.append(c);
                i += 2;
            } else if (c == 0x10 && m_buffer.at(i + 1) == 0x03) {
                ended = true;
                i += 2;
                break;
            } else {
                payload.append(c);
                ++i;
            }
        }
        // An unfinished frame stays in the buffer and is parsed again from its start marker when
        // more bytes come.
        if (!ended || i + 2 > m_buffer.size())
            return;
        const quint16 crc = quint16(uchar(m_buffer.at(i)) << 8 | uchar(m_buffer.at(i + 1)));
        // The frame is removed before its check is judged, so a damaged one is answered with 0x15
        // once and parsing goes on behind it.
        m_buffer.remove(0, i + 2);
        if (crc16Modbus(payload) != crc) {
            send(QByteArray(1, '\x15'));
            continue;
        }
        take(payload);
    }
}

void QuorionImitator::take(const QByteArray &payload)
{
    // An acknowledgement is counted but not recorded as a command. After a question with lines A
    // and B, A goes out at once, the first acknowledgement brings B, the second the closing
    // payload, and a third finds nothing left to send.
    if (payload == QByteArray(1, '\x06')) {
        ++acks;
        if (!m_pendingLines.isEmpty()) {
            send(m_pendingLines.dequeue());
        } else if (!m_pendingEnd.isEmpty()) {
            send(m_pendingEnd);
            m_pendingEnd.clear();
        }
        return;
    }
    // Recorded before the script is consulted, so commands that get an error, a NAK or silence are
    // listed too.
    commands << payload;
    int delay = 0;
    for (int i = 0; i < m_script.size(); ++i) {
        if (!payload.startsWith(m_script.at(i).prefix))
            continue;
        const Action action = m_script.takeAt(i);
        // Error, Nak and Silence return before carryOut, leaving the register unchanged. Syn and
        // Late go on to the normal answer, and the delay of Late applies to its first payload
        // only.
        switch (action.kind) {
        case Error:
            send(statusBlock(action.error, false));
            return;
        case Nak:
            send(QByteArray(1, '\x15'));
            return;
        case Silence:
            return;
        case Syn:
            send(QByteArray(1, '\x16'));
            break;
        case Late:
            delay = lateMs;
            break;
        }
        break;
    }
    QList<QByteArray> lines;
    QByteArray end;
    carryOut(payload, &lines, &end);
    if (lines.isEmpty()) {
        send(end, delay);
        return;
    }
    send(lines.takeFirst(), delay);
    m_pendingLines = QQueue<QByteArray>();
    for (const QByteArray &line : lines)
        m_pendingLines.enqueue(line);
    m_pendingEnd = end;
}

QByteArray QuorionImitator::statusBlock(int error, bool extended) const
{
    QByteArray block;
    // The short block is 15 bytes; the extended one continues it, so the positions of the common
    // fields are the same in both. The receipt number is big-endian: 300 gives 00 00 01 2C.
    block.append('\x06').append(char(error)).append(state);
    block.append(QByteArray(4, '\0'));                // transaction, sale, subtotal, programming
    block.append("\x00\x01", 2);                      // program number
    block.append('\x00').append('\x01');              // central lock, fiscal flag
    for (int shift = 24; shift >= 0; shift -= 8)
        block.append(char((receiptNumber >> shift) & 0xFF));
    if (!extended)
        return block;
    block.append('\x00');                             // non-fiscal mode
    block.append("QP");
    // Cut and then padded with zero bytes to exactly 17, which keeps the fields behind it in
    // place; an 11-character serial gets six.
    QByteArray number = serial.toUtf8().left(17);
    number.append(QByteArray(17 - number.size(), '\0'));
    block.append(number);
    const QDateTime clock = TimeSource::now().addSecs(clockOffset);
    block.append(clock.toString(QStringLiteral("dd.MM.yyyy ")).toLatin1());
    block.append(clock.toString(QStringLiteral("HH:mm")).toLatin1());
    block.append('|');
    // Turnover travels as whole hundredths, 5.25 as 525.
    const qint64 day = qRound64(dayTurnover * 100);
    QList<QByteArray> fields = {"0", QByteArray::number(receiptNumber), QByteArray::number(zNumber), "0", "0", "0",
                                QByteArray::number(day), "0", "0", "0", "0", "0", "0", "0"};
    block.append(fields.join('|'));
    return block;
}

void QuorionImitator::carryOut(const QByteArray &command, QList<QByteArray> *lines, QByteArray *end)
{
    int error = 0;
    const QList<QByteArray> tokens = command.split(';');
    if (command == "F0;3") {
        *end = statusBlock(0, true);
        return;
    }
    if (command.startsWith("PR\x01\x04\x01")) {
        // Byte 5 is the rate's number counted from 1; a number outside the list reads as rate 0.
        // The line repeats the first six bytes, is padded to 33 and ends with the rate in three
        // bytes, low byte first: 2100 gives 34 08 00.
        const int index = command.size() > 5 ? command.at(5) - 1 : 0;
        QByteArray line = command.left(6);
        line.append(QByteArray(33 - line.size(), ' '));
        const int rate = taxRates.value(index);
        line.append(char(rate & 0xFF)).append(char((rate >> 8) & 0xFF)).append(char((rate >> 16) & 0xFF));
        lines->append(line);
        *end = QByteArray(1, '\x04');
        return;
    } else if (command == "F2;1;0") {
        if (state != 'R')
            error = 8;
        else {
            state = 'O';
            receiptTotal = receiptPaid = 0;
        }
    } else if (command.startsWith("F2;8;")) {
        operatorNumber = tokens.value(2).toInt();
    } else if (command.startsWith("U5;1;9;")) {
        // Must be tested before the shorter prefix U5;1, which would otherwise take this command
        // for a sale.
        clockOffset = 0;
    } else if (command.startsWith("U5;1")) {
        int at = 2;
        if (command.endsWith(";902") || command.endsWith(";901")) {
            // The keys are hundredths: 53, 48, 48 before the last token make 5.00, which 902 adds
            // to the drawer and 901 takes out.
            const double amount = keys(tokens, &at, tokens.last()).toDouble() / 100;
            drawer += command.endsWith(";902") ? amount : -amount;
        } else {
            const double quantity = keys(tokens, &at, "2").toDouble();
            const double price = keys(tokens, &at, "25").toDouble() / 100;
            const int item = keys(tokens, &at, "10000").toInt();
            if (state != 'O')
                error = 6;
            else if (!items.contains(item))
                error = 4;
            else {
                // Rounded to cents per sale: 1.5 at 3.50 adds 5.25. The value is kept because a
                // following F2;6 works on it.
                lastSale = qRound(quantity * price * 100) / 100.0;
                receiptTotal += lastSale;
            }
        }
    } else if (command.startsWith("F2;6;;")) {
        // The rate is in hundredths of a per cent, so 1000 on a sale of 5.00 changes the total by
        // 0.50, downwards when field 3 is "1". lastSale itself stays as it was.
        const double percent = tokens.value(5).toDouble() / 10000;
        const double change = qRound(lastSale * percent * 100) / 100.0;
        receiptTotal += tokens.value(3) == "1" ? -change : change;
    } else if (command.startsWith("F2;2;")) {
        if (state != 'O')
            error = 6;
        else {
            QByteArray amount = tokens.value(2);
            // An empty amount pays whatever is still due; otherwise the decimal comma is turned
            // into a point.
            receiptPaid += amount.isEmpty() ? receiptTotal - receiptPaid : amount.replace(',', '.').toDouble();
            // Half a cent of tolerance absorbs floating-point residue. Only a covered receipt gets
            // a number and counts in the day's turnover; a part payment leaves it open.
            if (receiptPaid + 0.005 >= receiptTotal) {
                ++receiptNumber;
                dayTurnover += receiptTotal;
                state = 'R';
            }
        }
    } else if (command == "F2;5;4") {
        // Ends the receipt without a number or turnover.
        state = 'R';
    } else if (command == "F1;1") {
        state = 'N';
        ticket.clear();
    } else if (command.startsWith("F1;3;")) {
        ticket << QString::fromUtf8(quotedField(command, 2));
    } else if (command == "F1;2") {
        state = 'R';
    } else if (command.startsWith("F1;6;2;")) {
        display[tokens.value(3) == "1" ? 0 : 1] = QString::fromUtf8(quotedField(command, 4));
    } else if (command == "RSx0000001") {
        const QByteArray turnover = QByteArray::number(dayTurnover, 'f', 2).replace('.', ',');
        *lines = reportLines.isEmpty() ? QList<QByteArray>{"0;Sistemski izvjestaj", "1;1;1;1;1;0;0;0;" + turnover + ";0"}
                                       : reportLines;
    } else if (command == "F3;1;0") {
        ++zNumber;
        dayTurnover = 0;
    } else if (command.startsWith("RUz120001001;")) {
        for (const QString &line : journal)
            lines->append(line.toUtf8());
        *end = QByteArray(1, '\x04');
        return;
    } else if (command.startsWith("D10000;")) {
        const int id = tokens.value(1).toInt();
        // An unknown item adds no line, so the host gets the status block alone.
        if (items.contains(id)) {
            const Item &item = items[id];
            lines->append("1;" + QByteArray::number(id) + ";\"" + item.name + "\";;" + QByteArray::number(item.group)
                          + ";;;" + item.price);
        }
    } else if (command.startsWith("U10000;")) {
        Item item;
        item.name = quotedField(command, 2);
        item.group = tokens.value(4).toInt();
        // The price is kept as text and read back by D10000 exactly as programmed.
        item.price = tokens.value(7);
        items.insert(tokens.value(1).toInt(), item);
    } else if (command == "CPX") {
        items.clear();
    }
    *end = statusBlock(error, false);
}
