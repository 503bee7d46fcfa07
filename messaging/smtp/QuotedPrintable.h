#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Quoted-printable escaping of bytes (RFC 2045, section 6.7). `encode`
// produces no line breaks of its own: the part's content formatter adds the
// soft breaks, and line ends inside the content are escaped (=0D=0A), so
// the encoded text is one run of printable characters.
class QuotedPrintable : public QObject
{
    Q_OBJECT

public:
    static QString encode(const QByteArray &input);
    // Reads escapes in either letter case and drops soft line breaks; an
    // "=" that starts no valid escape is kept as it is.
    static QByteArray decode(const QString &input);
};
