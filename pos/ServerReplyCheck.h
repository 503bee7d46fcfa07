#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// What a reply of the central server must look like before any of it is
// applied: one JSON object of bounded size, tables as arrays of rows that
// each carry their id, confirmations with a positive server id and values
// of their types, documents with a readable issue date. The server is
// trusted for data, never for the integrity of what the till has stored:
// a part of a reply that fails these checks is refused with its reason and
// changes nothing. Plain functions of the reply, so they can be tried
// alone.
class ServerReplyCheck
{
public:
    // The body of an HTTP answer as the reply object; false, with the
    // reason, for a body that is not one JSON object.
    static bool parse(const QByteArray &body, QJsonObject *reply, QString *error);

    // Why a table's value cannot be merged (empty when it can): it must be
    // an array whose every element is an object with a positive whole "id".
    static QString tableProblem(const QJsonValue &value);

    // A whole number from 1 up that fits an int.
    static bool isPositiveId(const QJsonValue &value);

    // One element of the "shift" or "document" confirmations of a push.
    struct Confirmation
    {
        int id = 0;
        int remoteId = 0;
        bool hasNumber = false;
        int number = 0;
    };
    // False, with the reason, when the element confirms nothing: it is no
    // object, its id or "remote_id" is not a positive whole number, or a
    // "number" it carries is not one. Only these keys are read.
    static bool confirmation(const QJsonValue &element, Confirmation *confirmation, QString *reason);
    // The ids of `sent` that no element of the confirmations names.
    static QList<int> unanswered(const QJsonValue &confirmations, const QList<int> &sent);

    // The local midnight of a pulled document's "issue_date" (the day it
    // names) as seconds since the epoch; false, with the reason, when it has
    // none, it is no date-time the store reads, or the relation row cannot
    // hold the day.
    static bool issueDate(const QJsonObject &document, qint64 *seconds, QString *reason);
};
