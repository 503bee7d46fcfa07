/*
 * Turns bytes from the HRS line into data and back: Stream::take() cuts them into requests,
 * parse() splits one request into header and records, the read functions check one record each,
 * and answer() builds the reply. Only Stream keeps anything between calls, namely the unfinished
 * tail. The read functions fill the caller's variable as they go, so after false it may be half
 * written and must not be used.
 */
#include "HrsRequest.h"


#include <cmath>

namespace HrsRequest {

// A request may arrive in pieces, and one piece may hold several: "A" followed by "B", 0x04, "C"
// returns "AB" and leaves "C" waiting for the next call.
QList<QByteArray> Stream::take(const QByteArray &data, bool *dropped)
{
    QList<QByteArray> requests;
    if (dropped)
        *dropped = false;
    int from = 0;
    int end;
    while ((end = data.indexOf(endOfRequest, from)) >= 0) {
        m_buffer.append(data.constData() + from, end - from);
        if (m_buffer.size() <= maxRequestSize)
            requests << m_buffer;
        else if (dropped)
            *dropped = true;
        m_buffer.clear();
        from = end + 1;
    }
    m_buffer.append(data.constData() + from, data.size() - from);
    if (m_buffer.size() > maxRequestSize) {
        m_buffer.clear();
        if (dropped)
            *dropped = true;
    }
    return requests;
}

// The first line is the header even when it is blank. Blank lines after it are skipped, so a
// trailing newline adds no empty record.
Request parse(const QByteArray &data)
{
    Request request;
    const QString text = QString::fromLocal8Bit(data);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        if (i == 0) {
            request.header = line.split(QLatin1Char(fieldSeparator));
            continue;
        }
        if (!line.isEmpty())
            request.records << line.split(QLatin1Char('|'));
    }
    return request;
}

// Mask "40" needs one shift and gives 1, "01" needs seven and gives 7. Text that is not
// hexadecimal gives 0, like an empty mask.
int taxGroupOfMask(const QString &mask)
{
    bool ok = false;
    quint32 value = mask.trimmed().toUInt(&ok, 16);
    if (!ok || value == 0 || (value & 0x80) != 0)
        return 0;
    int shifts = 0;
    while ((value & 0x80) == 0) {
        value <<= 1;
        ++shifts;
        // A mask with bits only above bit 7 never brings one to bit 7; the loop has to end once
        // they are shifted out.
        if (value == 0)
            break;
    }
    return shifts;
}

namespace {

// Finite and within what a till can mean: no overflow further on.
bool number(const QString &text, double *value)
{
    bool ok = false;
    const double read = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read) || std::fabs(read) > 1e9)
        return false;
    *value = read;
    return true;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool readSale(const QStringList &fields, Sale *sale, QString *error)
{
    const QString record = fields.join(QLatin1Char('|'));
    if (fields.size() < 8)
        return fail(error, QStringLiteral("Nepotpun zapis stavke: %1").arg(record));
    bool ok = false;
    sale->itemId = fields.at(1).trimmed().toInt(&ok);
    if (!ok || sale->itemId <= 0)
        return fail(error, QStringLiteral("Neispravna sifra artikla: %1").arg(record));
    sale->name = fields.at(2);
    if (!number(fields.at(5), &sale->quantity) || !number(fields.at(6), &sale->amount))
        return fail(error, QStringLiteral("Neispravna kolicina ili iznos: %1").arg(record));
    // The unit price is amount / quantity, so zero must not get past here.
    if (sale->quantity == 0)
        return fail(error, QStringLiteral("Kolicina artikla je 0: %1").arg(record));
    sale->taxGroup = taxGroupOfMask(fields.at(7));
    return true;
}

bool readDiscount(const QStringList &fields, double *value, QString *error)
{
    if (fields.size() < 7 || !number(fields.at(6), value))
        return fail(error, QStringLiteral("Neispravan zapis popusta: %1").arg(fields.join(QLatin1Char('|'))));
    return true;
}

bool readPayment(const QStringList &fields, Payment *payment, QString *error)
{
    const QString record = fields.join(QLatin1Char('|'));
    if (fields.size() < 5)
        return fail(error, QStringLiteral("parsing error 2"));
    bool ok = false;
    const int kind = fields.at(1).trimmed().toInt(&ok);
    // Fiscal payment types run from 0 (cash) to 6 (company card).
    if (!ok || kind < 1 || kind > 7)
        return fail(error, QStringLiteral("Nepoznata vrsta placanja: %1").arg(record));
    // Records count kinds from 1: kind 1 becomes type 0, cash, and kind 7 becomes type 6.
    payment->type = kind - 1;
    payment->name = fields.at(2);
    if (!number(fields.at(4), &payment->amount))
        return fail(error, QStringLiteral("Neispravan iznos placanja: %1").arg(record));
    return true;
}

QByteArray answer(int code, const QString &message)
{
    QString text = message;
    if (code == 0)
        text = QStringLiteral("OK");
    else if (text.isEmpty())
        text = QStringLiteral("NEPOZNATA GRESKA");
    return QByteArray::number(code) + fieldSeparator + text.toUtf8() + endOfRequest;
}

} // namespace HrsRequest
