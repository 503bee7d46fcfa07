#pragma once

#include <QByteArray>
#include <QString>

// The text stream of a fuel data device, kept free of QObject so that it
// can be fuzzed on its own. A record is 'd', the quantity, '*', the fuel
// name, '+', any text, and "!!!"; every 'd' starts a new record, and a '!'
// not followed by two more breaks it. Text outside records is collected
// and reported as discarded when the next record starts.
class FuelRecordReader
{
public:
    enum Result {
        Pending,   // the byte was taken
        Record,    // text() is a whole record, from its 'd' on
        Discarded  // text() is what came before this 'd', or more bytes than a record holds
    };

    // Far above any record; longer text is discarded at this size.
    static constexpr int maxRecordSize = 256;

    Result take(char ch);
    QByteArray text() const { return m_text; }

    // 0 outside a record, 1 inside, 2 and 3 after one and two '!'.
    int state() const { return m_state; }
    QByteArray buffer() const { return m_buffer; }

private:
    Result appendOrDiscard(char ch);

    QByteArray m_buffer;
    QByteArray m_text;
    int m_state = 0;
};

// The fields of one record.
struct FuelRecord
{
    QString quantityText;
    double quantity = 0; // 0 when the text is no finite number
    QString fuel;

    static FuelRecord parse(const QString &record);
};
