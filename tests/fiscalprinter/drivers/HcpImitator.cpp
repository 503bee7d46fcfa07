/*
 * Reads the host's stream byte by byte or frame by frame and answers from a small device. `write`
 * handles single ACK and NAK bytes itself and passes complete frames to `take`, which checks the
 * sum, logs the request, applies the scripted action and lets `carryOut` change the device. The
 * reply is kept in `m_lastReply` in its intact form, ready for a NAK from the host. Everything
 * sent goes through `send` and so needs a running event loop.
 */
#include "HcpImitator.h"

#include "HcpFrame.h"

#include <QTimer>

void HcpImitator::script(uchar code, ActionKind kind, int error)
{
    m_script[code].enqueue({kind, error});
}

QString HcpImitator::codes() const
{
    QStringList out;
    for (const Request &r : requests)
        out << QString::number(r.code, 16).rightJustified(2, QLatin1Char('0'));
    return out.join(QLatin1Char(' '));
}

QList<QByteArray> HcpImitator::dataOf(uchar code) const
{
    QList<QByteArray> out;
    for (const Request &r : requests) {
        if (r.code == code)
            out << r.data;
    }
    return out;
}

void HcpImitator::send(const QByteArray &bytes)
{
    // After the write returned, as a port would deliver.
    QTimer::singleShot(0, this, [this, bytes] { emit received(bytes); });
}

// The sum covers length and body but not the start byte. A long length goes low byte first while
// the sum goes high byte first. Error 18 under code 7F gives 02 02 7F 12 and then the sum.
QByteArray HcpImitator::replyFrame(uchar code, const QByteArray &data, bool longLength)
{
    QByteArray body(1, char(code));
    body.append(data);
    QByteArray length;
    length.append(char(body.size() & 0xFF));
    if (longLength)
        length.append(char(body.size() >> 8));
    const quint16 sum = HcpFrame::sum(length + body);
    QByteArray frame(1, char(longLength ? 0x01 : 0x02));
    frame.append(length).append(body).append(char(sum >> 8)).append(char(sum & 0xFF));
    return frame;
}

void HcpImitator::write(const QByteArray &data)
{
    m_buffer.append(data);
    while (!m_buffer.isEmpty()) {
        const uchar first = uchar(m_buffer.at(0));
        if (first == HcpFrame::ACK) {
            ++acksFromHost;
            m_buffer.remove(0, 1);
            continue;
        }
        if (first == HcpFrame::NAK) {
            ++naksFromHost;
            m_buffer.remove(0, 1);
            // The repetition is the reply frame alone, without the ACK that came before it the
            // first time.
            send(m_lastReply);
            continue;
        }
        // Any other byte cannot start a request, so it is skipped until a start byte turns up.
        if (first != 0x02 && first != 0x03) {
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < 2)
            return;
        // Start byte, length byte, body and two sum bytes: a length of 5 makes a frame of 9.
        const int total = 2 + uchar(m_buffer.at(1)) + 2;
        if (m_buffer.size() < total)
            return;
        const QByteArray frame = m_buffer.left(total);
        m_buffer.remove(0, total);
        take(frame);
    }
}

void HcpImitator::take(const QByteArray &frame)
{
    const quint16 sum = quint16(uchar(frame.at(frame.size() - 2)) << 8 | uchar(frame.at(frame.size() - 1)));
    // Leaves out the start byte and the two sum bytes. A mismatch is answered with NAK, and the
    // request is neither logged nor matched with a script.
    if (HcpFrame::sum(frame.mid(1, frame.size() - 3)) != sum) {
        send(QByteArray(1, char(HcpFrame::NAK)));
        return;
    }
    int offset = 2;
    if (uchar(frame.at(0)) == 0x03)
        ++offset; // the 0x00 ahead of the print-text code
    Request request;
    request.code = uchar(frame.at(offset));
    // The 3 stands for the code and the two sum bytes: a 9-byte frame with its code at offset 2
    // holds 4 data bytes.
    request.data = frame.mid(offset + 1, frame.size() - offset - 3);
    requests << request;

    const Action action = m_script.value(request.code).isEmpty() ? Action() : m_script[request.code].dequeue();
    if (action.kind == Silence)
        return;
    if (action.kind == NakFrame) {
        send(QByteArray(1, char(HcpFrame::NAK)));
        return;
    }
    QByteArray bytes(1, char(HcpFrame::ACK));
    int error = action.error;
    QByteArray reply;
    uchar code = HcpFrame::STATUS;
    // A scripted error skips the device, so nothing changes and the scripted number goes out.
    if (action.kind != Error) {
        reply = carryOut(request.code, request.data, &error);
        // Tax rates answer under their own code only on success. All other replies are status
        // replies, with the error byte put ahead of any figures.
        if (request.code == 0x20 && error == 0)
            code = 0x20;
    }
    if (code == HcpFrame::STATUS)
        reply.prepend(char(error));
    m_lastReply = replyFrame(code, reply, action.kind == LongLength);
    if (action.kind == Wait)
        bytes.append(char(HcpFrame::WAIT));
    if (action.kind == Noise)
        bytes.append("\x33\x44\x55");
    if (action.kind == BadSum) {
        QByteArray damaged = m_lastReply;
        // Only the copy is damaged, so a NAK brings the right frame.
        damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x5A);
        send(bytes + damaged);
        return;
    }
    send(bytes + m_lastReply);
}

QByteArray HcpImitator::carryOut(uchar code, const QByteArray &data, int *error)
{
    switch (code) {
    case 0x0C: {
        quint32 id = 0;
        HcpFrame::readLe32(data, 0, &id);
        quint32 cents = 0;
        // The price is read from the last four bytes, whatever the length of the fields between it
        // and the code.
        HcpFrame::readLe32(data, data.size() - 4, &cents);
        prices.insert(id, qint32(cents) / 100.0);
        return QByteArray();
    }
    case 0x0E:
        prices.clear();
        return QByteArray();
    case 0x30: {
        quint32 item = 0;
        quint32 thousandths = 0;
        HcpFrame::readLe32(data, 0, &item);
        HcpFrame::readLe32(data, 4, &thousandths);
        // Item 255 is no sale: it drops the open receipt's total and payments.
        if (item == 255) {
            receiptTotal = 0;
            receiptPaid = 0;
            return QByteArray();
        }
        if (!prices.contains(item)) {
            *error = 18; // no such item
            return QByteArray();
        }
        // Quantity is in thousandths, so 1500 of an item at 2.00 adds 3.00.
        receiptTotal += prices.value(item) * qint32(thousandths) / 1000.0;
        return QByteArray();
    }
    case 0x33: {
        quint32 cents = 0;
        HcpFrame::readLe32(data, 0, &cents);
        // Zero cents pays what is still due. The half cent below absorbs floating-point error, so
        // a receipt paid to the cent does close.
        receiptPaid += cents == 0 ? receiptTotal - receiptPaid : qint32(cents) / 100.0;
        if (receiptPaid + 0.005 >= receiptTotal) {
            ++receiptsClosed;
            dayTotal += receiptTotal;
            receiptTotal = 0;
            receiptPaid = 0;
            ++receiptNumber;
            if (receiptFigures)
                return HcpFrame::le32(receiptNumber);
        }
        return QByteArray();
    }
    case 0x58: {
        ++zNumber;
        QByteArray figures;
        // Figures are taken after the number is raised and before the total is cleared, so the
        // first report says 41 with the full day.
        if (zFigures)
            figures = HcpFrame::le32(zNumber) + HcpFrame::amount(dayTotal);
        dayTotal = 0;
        return figures;
    }
    case 0x20:
        return taxData;
    default:
        return QByteArray();
    }
}
