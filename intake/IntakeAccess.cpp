/*
 * Answers two questions about whoever asks for printing: whether a web socket client presented the
 * right token, and whether the object behind a request limits its peers. Both only read their
 * arguments and keep no state.
 */
#include "IntakeAccess.h"

#include <QNetworkRequest>
#include <QObject>
#include <QUrlQuery>
#include <QVariant>
#include <QWebSocket>

namespace {

// Takes as long for a near miss as for a far one.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (int i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return differ == 0;
}

} // namespace

namespace IntakeAccess {

bool presentsToken(const QWebSocket *ws, const QString &token)
{
    // Without the test for an empty token, a bare "token=" in the address would match it.
    if (!ws || token.isEmpty())
        return false;
    const QByteArray expected = token.toUtf8();
    const QByteArray authorization = ws->request().rawHeader("Authorization").trimmed();
    if (authorization.startsWith("Bearer ") && sameSecret(authorization.mid(7).trimmed(), expected))
        return true;
    const QUrlQuery query(ws->requestUrl());
    return query.hasQueryItem(QStringLiteral("token"))
           && sameSecret(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8(), expected);
}

bool sourceRestricted(const QObject *source)
{
    if (!source)
        return true;
    // An invalid variant means the source has no such property, which differs from a list that is
    // there but blank.
    const QVariant list = source->property("acceptList");
    return !list.isValid() || !list.toString().trimmed().isEmpty();
}

} // namespace IntakeAccess
