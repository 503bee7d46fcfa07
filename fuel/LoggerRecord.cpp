#include "LoggerRecord.h"

quint32 LoggerRecord::number(int offset) const
{
    return (quint32(byte(offset)) << 24) | (quint32(byte(offset + 1)) << 16) | (quint32(byte(offset + 2)) << 8)
        | quint32(byte(offset + 3));
}

int LoggerRecord::readSize(char type)
{
    switch (type) {
    case 'b':
    case 'm':
        return 14;
    case 's':
        return 9;
    case 'r':
        return 3;
    case 'u':
        return 12;
    default:
        return 2;
    }
}

QList<LoggerRecord> LoggerRecord::fromFrame(const uchar *frame, int length, QString *problem)
{
    problem->clear();
    QList<LoggerRecord> records;
    if (length < 7)
        return records;
    const int dataLength = frame[5];
    // The records end before the check byte, and never past what was received.
    const int end = qMin(6 + dataLength - 1, length - 1);
    int position = 6;
    while (end - position > 0) {
        const int size = frame[position];
        if (size == 0) {
            *problem = QStringLiteral("zapis duzine 0 na poziciji %1").arg(position);
            break;
        }
        if (position + size > end) {
            *problem = QStringLiteral("zapis duzine %1 na poziciji %2 izlazi iz okvira").arg(size).arg(position);
            break;
        }
        LoggerRecord record;
        record.type = char(frame[position + 1]);
        const int read = readSize(record.type);
        // The fixed fields may reach into the next record, as the logger's
        // own decoder reads them, but never past the data.
        if (position + read > end) {
            *problem = QStringLiteral("zapis '%1' je prekratak (%2 bajtova)").arg(QChar(record.type)).arg(size);
            break;
        }
        record.bytes = QByteArray(reinterpret_cast<const char *>(frame + position), read);
        records.append(record);
        position += size;
    }
    return records;
}
