#pragma once

#include <QByteArray>
#include <QString>

// The character sets of the Datecs models. The Latin models take the
// national letters as their Windows-1250 bytes and everything else as
// UTF-8; the Cyrillic model speaks Windows-1251, in which the Latin
// national letters stand on Cyrillic letters its font prints alike.
class DatecsText
{
public:
    static QByteArray encodeLatin(const QString &text);
    static QString decodeLatin(const QByteArray &bytes);

    // *ok is false when the platform has no Windows-1251 codec; the text
    // then travels as UTF-8.
    static QByteArray encodeCyrillic(const QString &text, bool *ok = nullptr);
    static QString decodeCyrillic(const QByteArray &bytes, bool *ok = nullptr);

    // The codec names the platform offers, for the error message.
    static QString availableCodecs();
};
