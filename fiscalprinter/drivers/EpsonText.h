#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Texts and numbers as the Epson TM-T81F takes them in command data: all
// numbers big-endian, amounts in hundredths, quantities in thousandths,
// dates packed BCD, texts in fixed-width fields of plain letters.
namespace EpsonText {

// The device's text rules: national letters spelt in Latin, at most
// maxChars characters (none cut when negative), anything the device
// cannot print as "?".
QString translate(const QString &text, int maxChars = 40);
// The text as UTF-8 in exactly `bytes` bytes: blanks after it, or cut at
// a character's edge, so no text can move the fields behind it.
QByteArray fitted(const QString &text, int bytes);
// The text as UTF-8 followed by blanks up to `chars` characters, never cut.
QByteArray padded(const QString &text, int chars);

QByteArray int16(int value);
QByteArray int32(qint64 value);
// Value x 100 (or x 1000), rounded with halves up.
QByteArray amount4(double value);
QByteArray quantity4(double value);
// The 32-bit amount preceded by its sign byte: a 40-bit two's complement.
QByteArray amount5(double value);
// The text of the date or time in the pattern, two digits per byte.
QByteArray bcd(const QDateTime &when, const QString &pattern);
// 1 for Sunday, 2 for Monday ... 7 for Saturday.
int weekDay(const QDate &date);

// Long names lose their middle words to initials, then their tail, until
// they take at most 16 characters.
QString shortenedName(QString name);
// Line, name in 16 bytes, id: the 20-byte operator record.
QByteArray operatorRecord(int line, uint id, const QString &name);

} // namespace EpsonText
