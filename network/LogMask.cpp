/*
 * Replaces secret values in HTTP texts with a mask before they are logged, while names stay
 * readable. body handles JSON through maskedJson and url-encoded forms pair by pair, and url
 * passes the query of an address through body. SecretColumns supplies the mask and judges the
 * names of fields and headers, to which headerLine adds a list of its own; cookie masks values
 * without asking it. Nothing is kept between calls.
 */
#include "LogMask.h"

#include "SecretColumns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

QJsonValue maskedJson(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(maskedJson(v));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) {
        // A secret member is masked whole, even when it holds an object or array; a null stays,
        // showing that there was no value. Other members are searched deeper.
        if (SecretColumns::isSecret(it.key()) && !it.value().isNull())
            it.value() = SecretColumns::maskText();
        else
            it.value() = maskedJson(it.value());
    }
    return out;
}

bool isCookieAttribute(const QString &name)
{
    static const QStringList attributes = {"path", "domain", "expires", "max-age", "secure", "httponly", "samesite"};
    return attributes.contains(name.trimmed().toLower());
}

} // namespace

QByteArray LogMask::body(const QByteArray &data, int maxSize)
{
    // Masked in full before the cut, since JSON cut first would no longer parse and could not be
    // masked by name. The size noted is that of the unmasked data: 5000 bytes with a limit of 4096
    // end in "... (5000 bytes)".
    if (maxSize >= 0 && data.size() > maxSize)
        return body(data).left(maxSize) + "... (" + QByteArray::number(data.size()) + " bytes)";
    const QByteArray trimmed = data.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
        if (error.error == QJsonParseError::NoError) {
            const QJsonValue masked = maskedJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
            return masked.isArray() ? QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact)
                                    : QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact);
        }
        return data;
    }
    // A form body is name=value pairs joined by '&'; anything with blanks,
    // markup or line breaks is some other kind of body.
    if (!data.contains('=') || data.contains('<') || data.contains(' ') || data.contains('\n'))
        return data;
    QList<QByteArray> pairs = data.split('&');
    bool changed = false;
    for (QByteArray &pair : pairs) {
        const int eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        // Decoded only for the test, so that an escaped name is recognised too; the log shows the
        // name as it was sent.
        const QString name = QUrl::fromPercentEncoding(pair.left(eq).replace('+', ' '));
        if (SecretColumns::isSecret(name)) {
            pair = pair.left(eq + 1) + SecretColumns::maskText().toLatin1();
            changed = true;
        }
    }
    return changed ? pairs.join('&') : data;
}

QString LogMask::url(const QString &address)
{
    const int question = address.indexOf(QLatin1Char('?'));
    if (question < 0)
        return address;
    const int hash = address.indexOf(QLatin1Char('#'), question);
    // For "/a?x=1#top" the "?" is at 2 and the "#" at 6, so 3 characters from index 3 give "x=1";
    // without a "#", -1 takes the rest.
    const QString query = address.mid(question + 1, hash < 0 ? -1 : hash - question - 1);
    return address.left(question + 1) + QString::fromUtf8(body(query.toUtf8())) + (hash < 0 ? QString() : address.mid(hash));
}

QString LogMask::headerLine(const QString &line)
{
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return line;
    const QString name = line.left(colon).trimmed().toLower();
    static const QStringList credentials = {"authorization", "proxy-authorization", "cookie", "set-cookie"};
    if (!credentials.contains(name) && !SecretColumns::isSecret(name))
        return line;
    // The line end is kept because HttpServer::processData joins the masked lines with nothing
    // between them.
    QString ending;
    if (line.endsWith(QLatin1String("\r\n")))
        ending = QStringLiteral("\r\n");
    else if (line.endsWith('\n'))
        ending = QStringLiteral("\n");
    return line.left(colon + 1) + QLatin1Char(' ') + SecretColumns::maskText() + ending;
}

QString LogMask::cookie(const QString &text)
{
    // "sid=abc; Path=/" gives "sid=***; Path=/". Line breaks separate cookies too, so several of
    // them end up on one line.
    QStringList parts = text.split(QRegularExpression(QStringLiteral("[;\n]")), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        const int eq = part.indexOf('=');
        const QString name = (eq < 0 ? part : part.left(eq)).trimmed();
        if (eq < 0 || isCookieAttribute(name))
            part = part.trimmed();
        else
            part = name + QLatin1Char('=') + SecretColumns::maskText();
    }
    return parts.join(QStringLiteral("; "));
}
