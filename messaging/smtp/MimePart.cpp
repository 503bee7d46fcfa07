/*
 * Turns a part's fields into MIME text: prepare writes the header lines, a blank line and the body
 * in the chosen transfer encoding, and stores the result that toString returns. Derived classes
 * fill m_content in their own prepare and then call this one, so the body must be set before that
 * call.
 */
#include "MimePart.h"

#include "QuotedPrintable.h"

namespace {

// Header parameter values (file names) go in quotes; a quote or backslash
// inside is escaped and a line break, which would end the header, is dropped.
QString quotedParameter(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Applied to 7-bit and 8-bit bodies, which end before their first zero byte; base64 and
// quoted-printable encode the full content.
QByteArray untilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

} // namespace

MimePart::MimePart() = default;

MimePart::~MimePart() = default;

void MimePart::addHeaderLine(const QString &line)
{
    m_header += line + QLatin1String("\r\n");
}

QString MimePart::toString()
{
    if (!prepared)
        prepare();
    return preparedText;
}

void MimePart::prepare()
{
    QString text = QLatin1String("Content-Type: ") + m_contentType;
    if (!m_contentName.isEmpty())
        text += QLatin1String("; name=") + quotedParameter(m_contentName);
    if (!m_charset.isEmpty())
        text += QLatin1String("; charset=") + m_charset;
    if (!boundary.isEmpty())
        text += QLatin1String("; boundary=") + boundary;
    text += QLatin1String("\r\n");

    text += QLatin1String("Content-Transfer-Encoding: ");
    switch (m_encoding) {
    case Encoding7Bit: text += QLatin1String("7bit\r\n"); break;
    case Encoding8Bit: text += QLatin1String("8bit\r\n"); break;
    case EncodingBase64: text += QLatin1String("base64\r\n"); break;
    case EncodingQuotedPrintable: text += QLatin1String("quoted-printable\r\n"); break;
    }
    if (!m_contentId.isEmpty())
        text += QLatin1String("Content-ID: <") + m_contentId + QLatin1String(">\r\n");
    // The added CR LF is the blank line that ends the headers. It needs m_header to be empty or to
    // end in CR LF: addHeaderLine sees to that, while text given to setHeader must bring its own.
    text += m_header + QLatin1String("\r\n");

    switch (m_encoding) {
    case Encoding7Bit:
        text += QString::fromUtf8(QString::fromUtf8(untilZero(m_content)).toLatin1());
        break;
    case Encoding8Bit:
        text += QString::fromUtf8(untilZero(m_content));
        break;
    case EncodingBase64:
        // At the default length of 76, each full line carries 57 bytes of content.
        text += m_formatter.format(QString::fromLatin1(m_content.toBase64()), false);
        break;
    case EncodingQuotedPrintable:
        text += m_formatter.format(QuotedPrintable::encode(m_content), true);
        break;
    }
    text += QLatin1String("\r\n");
    preparedText = text;
    prepared = true;
}
