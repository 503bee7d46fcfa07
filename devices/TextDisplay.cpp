/*
 * Turns a text into the display's byte stream and writes it to the port it owns. displayText()
 * gathers cursor moves and encoded text in one buffer, sent by a single write. The codec is looked
 * up by name on each call, so a changed textEncoding takes effect with the next text.
 */
#include "TextDisplay.h"

#include "Port.h"

#include <QStringList>
#include <QTextCodec>

TextDisplay::TextDisplay(QObject *parent)
    : Object(parent)
    , m_port(new Port(this))
{
    connect(this, &QObject::objectNameChanged, m_port, &QObject::setObjectName);
    setInterface(QStringLiteral("Port"), m_port);
}

void TextDisplay::setTextWidth(int textWidth)
{
    // The width is a divisor in displayText(), so 0 must never be stored.
    if (textWidth < 1) {
        setLastError(QStringLiteral("Sirina teksta mora biti najmanje 1, odbijeno: %1").arg(textWidth));
        return;
    }
    if (textWidth == m_textWidth)
        return;
    m_textWidth = textWidth;
    emit textWidthChanged(textWidth);
}

void TextDisplay::setTextHeight(int textHeight)
{
    if (textHeight == m_textHeight)
        return;
    m_textHeight = textHeight;
    emit textHeightChanged(textHeight);
}

void TextDisplay::setTextEncoding(QString textEncoding)
{
    if (textEncoding == m_textEncoding)
        return;
    m_textEncoding = textEncoding;
    emit textEncodingChanged(textEncoding);
}

void TextDisplay::loadTextCodec()
{
    m_codec = QTextCodec::codecForName(m_textEncoding.toUtf8());
    if (!m_codec)
        reportUnknownEncoding();
}

void TextDisplay::reportUnknownEncoding()
{
    QStringList names;
    const QList<QByteArray> codecs = QTextCodec::availableCodecs();
    for (const QByteArray &name : codecs)
        names << QString::fromLatin1(name);
    setLastError(QStringLiteral("Nije prepoznat textEncoding %1, Odabrati jedan od: (%2)")
                     .arg(m_textEncoding, names.join(QStringLiteral(", "))));
}

void TextDisplay::displayText(QString text, int line)
{
    QByteArray bytes(1, cursorHome);
    if (line > 0)
        bytes.append(line, lineFeed);
    // Whole display lines: a longer text runs on over the next lines.
    const int rest = text.size() % m_textWidth;
    // With width 20, 25 characters get 15 blanks and fill two lines. An empty text gets none, so
    // it clears nothing.
    if (rest != 0)
        text.append(QString(m_textWidth - rest, QLatin1Char(' ')));
    loadTextCodec();
    if (m_codec) {
        bytes.append(m_codec->fromUnicode(text));
    } else {
        // The text still goes out, as UTF-8, where a letter outside ASCII takes more than one
        // byte.
        reportUnknownEncoding();
        bytes.append(text.toUtf8());
    }
    m_port->write(bytes);
}

void TextDisplay::clearDisplay()
{
    m_port->write(QByteArray(1, clearScreen));
}
