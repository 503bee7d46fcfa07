#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class Record;

// Server replies write into local rows only through here: a key becomes a
// column value only when the table has that column and the column is not
// one the reply may never change (id, status, type_id). Nested objects and
// arrays are never columns. A document's number, code, fiscal id and
// period and its dates are filled by a reply only while they are empty,
// and only with a value of their type: once set they are the sale's own.
class ReplyColumns
{
public:
    // Returns the number of keys written.
    static int apply(Record *record, const QJsonObject &values, const QString &table);
    static bool allowed(const QString &table, const QString &column);
    // A column a reply may fill while it is empty but never rewrite.
    static bool keptOnceSet(const QString &table, const QString &column);
    // The "text" of a server error member; a stand-in text when it has none.
    static QString errorText(const QJsonValue &error);
};
