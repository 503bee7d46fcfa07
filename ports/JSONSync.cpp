/*
 * Converts between byte chunks and JSON objects on top of Port. writeJSON() stamps the object with
 * the clock and writes it as text, while read() parses a chunk and emits receivedJSON exactly
 * once, whether or not parsing worked. The clock source is one process-wide function, guarded by a
 * mutex.
 */
#include "JSONSync.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>

namespace {

QMutex &providerMutex()
{
    static QMutex mutex;
    return mutex;
}

JSONSync::ClockProvider &provider()
{
    static JSONSync::ClockProvider p;
    return p;
}

} // namespace

JSONSync::JSONSync(QObject *parent)
    : Port(parent)
{
}

void JSONSync::setClockProvider(ClockProvider p)
{
    QMutexLocker lock(&providerMutex());
    provider() = std::move(p);
}

QJsonObject JSONSync::clockObject()
{
    // The provider is copied under the lock and called after its release, so it may itself use
    // setClockProvider() or clockObject() without deadlocking on the non-recursive mutex.
    ClockProvider p;
    {
        QMutexLocker lock(&providerMutex());
        p = provider();
    }
    return p ? p() : QJsonObject();
}

void JSONSync::writeJSON(QJsonObject request)
{
    // insert() replaces a "clock" the caller may have set.
    request.insert(QStringLiteral("clock"), clockObject());
    Port::write(QJsonDocument(request).toJson(QJsonDocument::Indented));
}

void JSONSync::read(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    qDebug() << objectName() << "JSON parse result:\r\n" << error.errorString();
    if (document.isNull()) {
        setLastError(QCoreApplication::translate("JSONSync", "Primljeni dokument nije u očekivanom formatu (JSON) "));
        qDebug() << objectName() << "Json dokument\r\n" << data;
        // A listener waiting for an answer still gets one, as an empty object.
        emit receivedJSON(QJsonObject());
        return;
    }
    // One answer per chunk: a parsed document is not followed by an extra
    // empty object.
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("error")))
        setLastError(object.value(QStringLiteral("error")).toObject().value(QStringLiteral("text")).toString());
    emit receivedJSON(object);
}
