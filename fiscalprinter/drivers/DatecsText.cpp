/*
 * Converts text between QString and the device bytes of the two model families. The Latin pair
 * looks characters or bytes up in latinLetters and passes the rest through as UTF-8; the Cyrillic
 * pair swaps national letters through cyrillicSubstitutes and leaves the rest to the codec. Each
 * table serves both directions, so a changed entry alters encoding and decoding together.
 */
#include "DatecsText.h"

#include <QTextCodec>

namespace {

struct Letter {
    char16_t letter;
    uchar byte;
};

// The Windows-1250 codes of the letters the Latin models print.
constexpr Letter latinLetters[] = {
    {u'č', 0xE8}, {u'ć', 0xE6}, {u'€', 0x80}, {u'Č', 0xC8}, {u'Ć', 0xC6}, {u'Đ', 0xD0},
    {u'đ', 0xF0}, {u'Ž', 0x8E}, {u'ž', 0x9E}, {u'Š', 0x8A}, {u'š', 0x9A},
};

struct Substitute {
    char16_t latin;
    char16_t cyrillic;
};

// Each letter has one partner of the same case and no letter stands in both columns, so the
// replacements can run one after another without touching each other's results.
constexpr Substitute cyrillicSubstitutes[] = {
    {u'Đ', u'Ъ'}, {u'Ž', u'Ы'}, {u'Ć', u'Ь'}, {u'Č', u'Э'}, {u'Š', u'Ю'},
    {u'đ', u'ъ'}, {u'ž', u'ы'}, {u'ć', u'ь'}, {u'č', u'э'}, {u'š', u'ю'},
};

QTextCodec *cyrillicCodec()
{
    return QTextCodec::codecForName("Windows-1251");
}

QString untilZero(const QByteArray &bytes)
{
    // Text ends at the first zero byte, and whatever follows it is dropped.
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

QByteArray DatecsText::encodeLatin(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond the basic plane stays whole.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Converted as a pair, because half a surrogate pair has no UTF-8 form of its own.
            bytes.append(text.mid(i, 2).toUtf8());
            ++i;
            continue;
        }
        bool mapped = false;
        for (const Letter &l : latinLetters) {
            if (c.unicode() == l.letter) {
                bytes.append(char(l.byte));
                mapped = true;
                break;
            }
        }
        // Without a table entry the character goes out as UTF-8: 'č' is the one byte E8, but 'é'
        // becomes C3 A9.
        if (!mapped)
            bytes.append(QString(c).toUtf8());
    }
    return bytes;
}

QString DatecsText::decodeLatin(const QByteArray &bytes)
{
    // One pass over the raw bytes: a letter's byte never occurs inside the
    // UTF-8 of another table letter, so this equals replacing them in turn.
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        bool mapped = false;
        for (const Letter &l : latinLetters) {
            if (uchar(b) == l.byte) {
                utf8.append(QString(QChar(l.letter)).toUtf8());
                mapped = true;
                break;
            }
        }
        if (!mapped)
            utf8.append(b);
    }
    return untilZero(utf8);
}

QByteArray DatecsText::encodeCyrillic(const QString &text, bool *ok)
{
    QString substituted = text;
    for (const Substitute &s : cyrillicSubstitutes)
        substituted.replace(QChar(s.latin), QChar(s.cyrillic));
    QTextCodec *codec = cyrillicCodec();
    if (ok)
        *ok = codec != nullptr;
    return codec ? codec->fromUnicode(substituted) : substituted.toUtf8();
}

QString DatecsText::decodeCyrillic(const QByteArray &bytes, bool *ok)
{
    QTextCodec *codec = cyrillicCodec();
    if (ok)
        *ok = codec != nullptr;
    QString text = codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
    // Undoes the substitution after decoding, so a Ъ in the device's text comes back as Đ,
    // whichever of the two was meant.
    for (const Substitute &s : cyrillicSubstitutes)
        text.replace(QChar(s.cyrillic), QChar(s.latin));
    return text;
}

QString DatecsText::availableCodecs()
{
    QStringList names;
    for (const QByteArray &name : QTextCodec::availableCodecs())
        names << QString::fromLatin1(name);
    return names.join(QStringLiteral(", "));
}
