#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSqlRecord>
#include <QString>

// Ticket templates: bytes in which "%" and two hexadecimal digits stand
// for one byte and "[name]" for the field of that name of the printed row.
class TicketTemplate
{
public:
    // Escapes are decoded once, before any field is filled, so values
    // never have theirs decoded. A "%" not followed by two hexadecimal
    // digits stays as written.
    static QByteArray decodeEscapes(const QByteArray &text);
    // Fields in the record's order, each replacing its placeholder in the
    // whole ticket; values in UTF-8.
    static QByteArray fill(QByteArray ticket, const QSqlRecord &record);
    // Members in name order; values with their national letters translated.
    static QByteArray fill(QByteArray ticket, const QJsonObject &row);
    // Š š Ž ž Đ đ Č č Ć ć become the characters that stand for them in the
    // 7-bit Yugoslav ASCII variant; the result is UTF-8.
    static QByteArray translate(const QString &in);
};
