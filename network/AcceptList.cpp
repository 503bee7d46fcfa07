/*
 * Parses the comma-separated text into entries and tests peers against them. No entries means
 * everybody is admitted, so a part that is no address is kept as an entry with a null address: it
 * matches nobody, yet keeps the list from being empty.
 */
#include "AcceptList.h"

#include <QDebug>

bool AcceptList::set(const QString &text, QString *error)
{
    m_entries.clear();
    if (text.isEmpty())
        return true;
    QStringList bad;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QHostAddress address(part.trimmed());
        // An empty part (a trailing comma) matches nobody and is harmless.
        if (address.isNull() && !part.trimmed().isEmpty())
            bad.append(part);
        m_entries.append({address, address.isNull() ? part.trimmed() : QString()});
    }
    if (bad.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Neispravne adrese u listi dozvoljenih: %1").arg(bad.join(QStringLiteral(", ")));
    return false;
}

QString AcceptList::text() const
{
    QStringList parts;
    for (const Entry &e : m_entries)
        parts.append(e.address.isNull() ? e.written : e.address.toString());
    return parts.join(QLatin1Char(','));
}

bool AcceptList::allows(const QHostAddress &peer) const
{
    if (m_entries.isEmpty())
        return true;
    for (const Entry &e : m_entries) {
        if (!e.address.isNull() && e.address.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

bool AcceptList::admit(const QHostAddress &peer, const QString &who) const
{
    if (allows(peer))
        return true;
    qCritical() << who << "Connection refused " << peer.toString() << "not in accept list, accepted " << text();
    return false;
}
