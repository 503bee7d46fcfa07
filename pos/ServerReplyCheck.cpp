/*
 * Tests a server reply piece by piece and yields either typed values or a readable reason. A body
 * goes through parse() first; tables, confirmations and issue dates taken from the resulting
 * object then go to their own checks. No state is kept between calls, and the table and
 * confirmation checks share isPositiveId() as their rule for ids.
 */
#include "ServerReplyCheck.h"

#include "StoredTime.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <climits>
#include <cmath>

namespace {

// The context must stay "PosSync", under which the translations are looked up; with no match
// translate() gives back the source text.
QString trCheck(const char *text)
{
    return QCoreApplication::translate("PosSync", text);
}

} // namespace

bool ServerReplyCheck::parse(const QByteArray &body, QJsonObject *reply, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = trCheck("Primljeni dokument nije u očekivanom formatu (JSON) ") + parseError.errorString();
        return false;
    }
    if (!document.isObject()) {
        *error = trCheck("Odgovor servera nije JSON objekat");
        return false;
    }
    *reply = document.object();
    return true;
}

bool ServerReplyCheck::isPositiveId(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    // JSON numbers arrive as doubles, so range and wholeness are tested before a caller's toInt():
    // 7 and 7.0 pass, while 0, 7.5 and 2147483648 do not.
    const double number = value.toDouble();
    return number >= 1 && number <= INT_MAX && std::floor(number) == number;
}

QString ServerReplyCheck::tableProblem(const QJsonValue &value)
{
    if (!value.isArray())
        return trCheck("vrijednost nije niz redova");
    const QJsonArray rows = value.toArray();
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonValue row = rows.at(i);
        if (!row.isObject())
            return trCheck("red %1 nije objekat").arg(i + 1);
        if (!isPositiveId(row.toObject().value(QStringLiteral("id"))))
            return trCheck("red %1 nema ispravan id").arg(i + 1);
    }
    return QString();
}

// On false the output may be partly filled: {"id":5,"error":{"text":"X"}} leaves id 5 and remoteId
// 0 with reason X, so the caller can still tell which record was refused.
bool ServerReplyCheck::confirmation(const QJsonValue &element, Confirmation *confirmation, QString *reason)
{
    *confirmation = Confirmation();
    if (!element.isObject()) {
        *reason = trCheck("potvrda nije objekat");
        return false;
    }
    const QJsonObject object = element.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (isPositiveId(id))
        confirmation->id = id.toInt();
    const QJsonValue remote = object.value(QStringLiteral("remote_id"));
    if (confirmation->id == 0) {
        *reason = trCheck("potvrda nema ispravan id");
        return false;
    }
    if (!isPositiveId(remote)) {
        // The server's refusal carries its own reason.
        const QJsonObject error = object.value(QStringLiteral("error")).toObject();
        const QString text = error.value(QStringLiteral("text")).toString();
        *reason = text.isEmpty() ? trCheck("potvrda nema ispravan remote_id") : text;
        return false;
    }
    confirmation->remoteId = remote.toInt();
    // The number is optional, but a key that is present must hold a valid one; even null fails
    // here.
    if (object.contains(QStringLiteral("number"))) {
        const QJsonValue number = object.value(QStringLiteral("number"));
        if (!isPositiveId(number)) {
            *reason = trCheck("broj u potvrdi nije ispravan");
            return false;
        }
        confirmation->hasNumber = true;
        confirmation->number = number.toInt();
    }
    return true;
}

// A refusal counts as an answer, since its id alone is looked at: sent 4, 5, 6 with a confirmation
// for 5 and a refusal for 6 gives 4. A value that is no array leaves the whole of `sent`
// unanswered.
QList<int> ServerReplyCheck::unanswered(const QJsonValue &confirmations, const QList<int> &sent)
{
    QList<int> missing = sent;
    for (const QJsonValue &element : confirmations.toArray()) {
        const QJsonValue id = element.toObject().value(QStringLiteral("id"));
        if (isPositiveId(id))
            missing.removeAll(id.toInt());
    }
    return missing;
}

bool ServerReplyCheck::issueDate(const QJsonObject &document, qint64 *seconds, QString *reason)
{
    const QJsonValue value = document.value(QStringLiteral("issue_date"));
    // The day as written; the whole text must read as a date-time the
    // store takes, or the sale would be stored without one.
    const QDate date = value.isString() && StoredTime::parse(value.toString()).isValid()
        ? QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"))
        : QDate();
    // Zero stands for an unreadable date, so the range test below catches both cases. The upper
    // bound falls in January 2038.
    const qint64 at = date.isValid() ? QDateTime(date, QTime(0, 0)).toSecsSinceEpoch() : 0;
    // The relation row keeps the day as positive int seconds.
    if (at <= 0 || at > INT_MAX) {
        // A missing key shows as "-". Other non-text values are wrapped in an array, which
        // QJsonDocument needs, and lose the brackets again: [5] becomes 5.
        QString shown = QStringLiteral("-");
        if (value.isString())
            shown = value.toString();
        else if (!value.isUndefined())
            shown = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        *reason = trCheck("Dokument sa servera nema ispravan datum izdavanja (issue_date): %1").arg(shown);
        return false;
    }
    *seconds = at;
    return true;
}
