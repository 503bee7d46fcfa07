#include "FuelRecordReader.h"

#include <cmath>

FuelRecordReader::Result FuelRecordReader::take(char ch)
{
    if (ch == 'd') {
        const bool discarded = !m_buffer.isEmpty();
        m_text = m_buffer;
        m_buffer = QByteArray(1, 'd');
        m_state = 1;
        return discarded ? Discarded : Pending;
    }
    switch (m_state) {
    case 1:
        if (ch == '!') {
            m_state = 2;
            return Pending;
        }
        return appendOrDiscard(ch);
    case 2:
    case 3:
        if (ch == '!') {
            if (++m_state < 4)
                return Pending;
            m_text = m_buffer;
            m_buffer.clear();
            m_state = 0;
            return Record;
        }
        // The record is broken; its text goes with the next 'd'.
        m_state = 0;
        return appendOrDiscard(ch);
    default:
        return appendOrDiscard(ch);
    }
}

FuelRecordReader::Result FuelRecordReader::appendOrDiscard(char ch)
{
    m_buffer.append(ch);
    if (m_buffer.size() <= maxRecordSize)
        return Pending;
    // A line that never ends a record must not grow without end.
    m_text = m_buffer;
    m_buffer.clear();
    m_state = 0;
    return Discarded;
}

FuelRecord FuelRecord::parse(const QString &record)
{
    FuelRecord fields;
    const int star = record.indexOf(QLatin1Char('*'));
    const int plus = record.indexOf(QLatin1Char('+'));
    fields.quantityText = star < 0 ? record.mid(1) : record.mid(1, star - 1);
    bool ok = false;
    const double quantity = fields.quantityText.toDouble(&ok);
    // "inf" and "nan" read as numbers, but no pump dispenses them.
    fields.quantity = ok && std::isfinite(quantity) ? quantity : 0;
    const int from = star < 0 ? 0 : star + 1;
    fields.fuel = plus < from ? record.mid(from) : record.mid(from, plus - from);
    return fields;
}
