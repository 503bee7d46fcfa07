#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// The peers a server admits, from a comma-separated text of host addresses.
// An empty text admits everybody. Any other text is a list that is checked
// as a list: a part that is no address (a typing error, a host name) admits
// nobody and is reported, so a mistake never opens the server to all.
class AcceptList
{
public:
    // Replaces the list; false when a part was no address (the reason is in
    // `error`). The list is replaced all the same.
    bool set(const QString &text, QString *error = nullptr);

    // The addresses in text form joined with ","; a part that was no address
    // reads back as it was written.
    QString text() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    // IPv4 peers of a dual-stack listener arrive v4-mapped and still match.
    bool allows(const QHostAddress &peer) const;
    // As allows, and a refused peer is logged (critical) after `who`.
    bool admit(const QHostAddress &peer, const QString &who) const;
    // True only when a list is set and names the peer: for what a server
    // does for listed peers alone, never for everybody.
    bool names(const QHostAddress &peer) const { return !isEmpty() && allows(peer); }

    // A list set or changed while clients are connected holds for them too,
    // not only for the next to connect: each socket of `peers` the list does
    // not admit is logged as refused and aborted (its server's disconnect
    // handling then lets it go). Returns the sockets aborted.
    template <typename Socket>
    QList<Socket *> dropRefused(QList<Socket *> peers, const QString &who) const;

private:
    struct Entry {
        QHostAddress address;
        QString written;
    };
    QList<Entry> m_entries;
};

template <typename Socket>
QList<Socket *> AcceptList::dropRefused(QList<Socket *> peers, const QString &who) const
{
    QList<Socket *> dropped;
    if (isEmpty())
        return dropped;
    // `peers` is a copy: aborting runs the server's disconnect handling at
    // once, which edits the server's own list.
    for (Socket *s : qAsConst(peers)) {
        if (!s || admit(s->peerAddress(), who))
            continue;
        s->abort();
        dropped.append(s);
    }
    return dropped;
}
