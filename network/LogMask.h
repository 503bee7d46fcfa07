#pragma once

#include <QByteArray>
#include <QString>

// Makes HTTP traffic printable without its secrets: form fields and JSON
// members named like a password or token, credential headers and cookie
// values are written as "***" (see SecretColumns).
class LogMask
{
public:
    // A request or reply body: url-encoded forms and JSON are masked by
    // field name; other bodies are returned unchanged.
    // A body longer than `maxSize` (when not negative) is cut there, with its
    // full size noted.
    static QByteArray body(const QByteArray &data, int maxSize = -1);
    // An address whose query names a password or token keeps the name only.
    static QString url(const QString &address);
    // One header line ("Name: value\r\n"); credential headers lose their value.
    static QString headerLine(const QString &line);
    // A cookie text ("a=1; b=2; path=/"): names and attributes stay, values go.
    static QString cookie(const QString &text);
};
