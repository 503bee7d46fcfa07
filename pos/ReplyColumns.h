#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class Record;

// Server replies write into local rows only through here: a key becomes a
// column value only when the table has that column and the column is not
// one the reply may never change (id, status, type_id). Nested objects and
// arrays are never columns.
class ReplyColumns
{
public:
    // Returns the number of keys written.
    static int apply(Record *record, const QJsonObject &values, const QString &table);
    static bool allowed(const QString &table, const QString &column);
    // The "text" of a server error member; a stand-in text when it has none.
    static QString errorText(const QJsonValue &error);
};
