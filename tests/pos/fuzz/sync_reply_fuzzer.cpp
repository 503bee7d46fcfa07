// Fuzz entry for the checks of a central-server reply: the body read as one
// JSON object, every table's rows, the push confirmations and the pulled
// documents' issue dates and the kinds of the rows' values, as the reply
// reader runs them before it applies
// anything. The first input byte picks the command.
#include "ColumnKinds.h"
#include "ServerReplyCheck.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

volatile qint64 sink = 0;

void documents(const QJsonValue &value)
{
    const QJsonArray list = value.isArray() ? value.toArray() : QJsonArray{value};
    for (const QJsonValue &element : list) {
        qint64 seconds = 0;
        QString reason;
        if (ServerReplyCheck::issueDate(element.toObject(), &seconds, &reason))
            sink += seconds;
        else
            sink += reason.size();
    }
}

void confirmations(const QJsonValue &value)
{
    for (const QJsonValue &element : value.toArray()) {
        ServerReplyCheck::Confirmation c;
        QString reason;
        if (ServerReplyCheck::confirmation(element, &c, &reason))
            sink += c.id + c.remoteId + c.number + c.hasNumber;
        else
            sink += reason.size();
    }
    sink += ServerReplyCheck::unanswered(value, {1, 2, 3, 0x7FFFFFFF}).size();
}

// Every member of every row against every column kind, as a table's rows
// are checked before a merge writes them.
void kinds(const QJsonValue &value)
{
    static const ColumnKinds::Kind all[] = {ColumnKinds::Text, ColumnKinds::Whole, ColumnKinds::Number,
                                            ColumnKinds::Date, ColumnKinds::DateTime, ColumnKinds::Time,
                                            ColumnKinds::Bytes};
    for (const QJsonValue &row : value.toArray()) {
        const QJsonObject object = row.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            for (ColumnKinds::Kind kind : all)
                sink += ColumnKinds::valueProblem(it.key(), kind, it.value(), kind == ColumnKinds::Whole).size();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const commands[] = {"clone", "pull", "push", "checkout"};
    const QString command = QLatin1String(commands[data[0] % 4]);
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    QJsonObject reply;
    QString error;
    if (!ServerReplyCheck::parse(body, &reply, &error)) {
        sink += error.size();
        return 0;
    }
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        sink += ServerReplyCheck::tableProblem(it.value()).size() + ServerReplyCheck::isPositiveId(it.value());
        kinds(it.value());
    }
    if (command == QLatin1String("push")) {
        confirmations(reply.value(QStringLiteral("shift")));
        confirmations(reply.value(QStringLiteral("document")));
    } else if (command == QLatin1String("pull")) {
        for (const char *key : {"estimate", "proinvoice", "invoice", "service", "document"})
            documents(reply.value(QLatin1String(key)));
        sink += ServerReplyCheck::isPositiveId(reply.value(QStringLiteral("file")).toObject().value(QStringLiteral("id")));
    }
    return 0;
}
