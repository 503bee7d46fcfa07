/*
 * Starts a Python server with a temporary folder as its argument and steers it through files
 * there: mode.json sets its answers, release is created to let one go, and requests.jsonl is
 * parsed anew at every query.
 */
#include "SdcImitation.h"

#include <QFile>
#include <QJsonDocument>

SdcImitation::SdcImitation()
    : m_server(QStringLiteral("fiscal/sdc_peer.py"), {QStringLiteral("--dir"), m_dir.path()})
{
}

QString SdcImitation::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/v3/").arg(m_server.port());
}

void SdcImitation::setMode(const QJsonObject &mode)
{
    QFile file(m_dir.filePath(QStringLiteral("mode.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(mode).toJson());
}

void SdcImitation::release()
{
    QFile file(m_dir.filePath(QStringLiteral("release")));
    file.open(QIODevice::WriteOnly);
}

QList<QJsonObject> SdcImitation::requests() const
{
    QList<QJsonObject> list;
    QFile file(m_dir.filePath(QStringLiteral("requests.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // One JSON object per line; blank lines would otherwise be listed as empty objects.
        if (!line.isEmpty())
            list << QJsonDocument::fromJson(line).object();
    }
    return list;
}

QList<QJsonObject> SdcImitation::requests(const QString &path) const
{
    QList<QJsonObject> list;
    for (const QJsonObject &r : requests())
        if (r.value(QStringLiteral("path")).toString() == path)
            list << r;
    return list;
}

QList<QJsonObject> SdcImitation::invoices() const
{
    QList<QJsonObject> list;
    // A request's body is kept as text inside its record, hence the second parse.
    for (const QJsonObject &r : requests(QStringLiteral("/api/v3/invoices")))
        list << QJsonDocument::fromJson(r.value(QStringLiteral("body")).toString().toUtf8()).object();
    return list;
}
