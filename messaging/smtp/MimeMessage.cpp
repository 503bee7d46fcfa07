/*
 * Renders a message as one text: sender, recipients, subject and date as header lines, then the
 * content part's own rendering, which brings the remaining headers and the body. Names and the
 * subject pass through headerText, which picks plain text, a quoted phrase or encoded words. By
 * default the constructor creates a multipart that the message owns until setContent replaces it;
 * addPart and getParts work on the current content.
 */
#include "MimeMessage.h"

#include "EmailAddress.h"
#include "MimeMultiPart.h"

#include <QDateTime>
#include <QStringList>
#include <QLocale>
#include <QTimeZone>

#include <typeinfo>

namespace {

// Printable ASCII and tab pass. A line break fails the test, so a subject holding one is written
// as encoded words and cannot end its header line early.
bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != QLatin1Char('\t')))
            return false;
    return true;
}

// Characters a Q-encoded word may carry as they are (RFC 2047, 5 (3)); a
// "_" or "?" would be read as a blank or as the word's end.
bool qSafe(uchar byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
           || byte == '!' || byte == '*' || byte == '+' || byte == '-' || byte == '/';
}

QString qEncode(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : bytes) {
        const uchar byte = static_cast<uchar>(ch);
        if (byte == ' ')
            out += QLatin1Char('_');
        else if (qSafe(byte))
            out += QLatin1Char(ch);
        else
            out += QLatin1Char('=') + QString(QLatin1Char(digits[byte >> 4])) + QLatin1Char(digits[byte & 0x0F]);
    }
    return out;
}

// Encoded words of at most 75 characters (RFC 2047, 2), joined by folding
// white space; a character is never split between two words.
QString encodedWords(const QString &text, bool base64)
{
    // The wrapper =?utf-8?B? and ?= takes 12 characters. 45 raw bytes give 60 base64 characters,
    // and Q counts its 60 after encoding, so a full word has 72.
    const int maxPayload = base64 ? 45 : 60; // raw bytes for B, encoded characters for Q
    QStringList words;
    QByteArray chunk;
    auto flush = [&]() {
        words << (base64 ? QLatin1String("=?utf-8?B?") + QString::fromLatin1(chunk.toBase64()) + QLatin1String("?=")
                         : QLatin1String("=?utf-8?Q?") + qEncode(chunk) + QLatin1String("?="));
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        int length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            length = 2;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length - 1;
        const int size = base64 ? chunk.size() + bytes.size() : qEncode(chunk + bytes).size();
        // The chunk is closed before the character that would overflow it: in base64, with 44
        // bytes held, a two-byte character makes 46 and starts a new word.
        if (!chunk.isEmpty() && size > maxPayload)
            flush();
        chunk += bytes;
    }
    // Empty text still yields one word, with an empty payload.
    if (!chunk.isEmpty() || words.isEmpty())
        flush();
    return words.join(QLatin1String("\r\n "));
}

// A display name with characters that end or split an address (a comma, a
// colon, angle brackets, quotes) is written as a quoted string.
QString phrase(const QString &name)
{
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool special = false;
    for (const QChar c : name)
        special = special || specials.contains(c);
    if (!special)
        return name;
    QString out = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString rfc2822Date(const QDateTime &now)
{
    // Whole minutes, later split into sign and magnitude so that a negative offset prints
    // correctly: -12600 seconds give -210, written as -0330.
    const int offset = now.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return QLocale::c().toString(now, QStringLiteral("dd MMM yyyy hh:mm:ss")) + QLatin1Char(' ') + sign
           + QStringLiteral("%1%2").arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0')).arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

MimeMessage::MimeMessage(bool createAutoMimeContent)
    : ownsContent(createAutoMimeContent)
{
    if (createAutoMimeContent)
        m_content = new MimeMultiPart(MimeMultiPart::MultiPartRelated);
}

MimeMessage::~MimeMessage()
{
    if (ownsContent)
        delete m_content;
}

void MimeMessage::addRecipient(EmailAddress *recipient, RecipientType type)
{
    switch (type) {
    case RecipientTo: m_to.append(recipient); break;
    case RecipientCc: m_cc.append(recipient); break;
    case RecipientBcc: m_bcc.append(recipient); break;
    }
}

const QList<EmailAddress *> &MimeMessage::getRecipients(RecipientType type) const
{
    if (type == RecipientCc)
        return m_cc;
    if (type == RecipientBcc)
        return m_bcc;
    return m_to;
}

void MimeMessage::setContent(MimePart *content)
{
    // Only the automatic multipart is deleted here, not the parts added to it; pointers to it from
    // getContent end with it. Later calls just swap the pointer.
    if (ownsContent) {
        ownsContent = false;
        delete m_content;
    }
    m_content = content;
}

void MimeMessage::addPart(MimePart *part)
{
    // typeid matches the exact class: with a class derived from MimeMultiPart, other content or
    // none, the call adds nothing.
    if (m_content && typeid(*m_content) == typeid(MimeMultiPart))
        static_cast<MimeMultiPart *>(m_content)->addPart(part);
}

QList<MimePart *> MimeMessage::getParts() const
{
    if (m_content && typeid(*m_content) == typeid(MimeMultiPart))
        return static_cast<MimeMultiPart *>(m_content)->getParts();
    return m_content ? QList<MimePart *>{m_content} : QList<MimePart *>{};
}

QString MimeMessage::headerText(const QString &text, bool isPhrase) const
{
    // Base64 and quoted-printable force encoded words even for ASCII text; the 7-bit and 8-bit
    // settings use them only where the text is not plain ASCII.
    if (m_headerEncoding == MimePart::EncodingBase64)
        return encodedWords(text, true);
    if (m_headerEncoding == MimePart::EncodingQuotedPrintable)
        return encodedWords(text, false);
    if (!isAscii(text))
        return encodedWords(text, true);
    return isPhrase ? phrase(text) : text;
}

// The result starts with a blank in both cases, so the "From:" or "," before it needs none: " Name
// <address>" or " <address>".
QString MimeMessage::addressText(const EmailAddress *address) const
{
    QString text;
    if (!address->getName().isEmpty())
        text = QLatin1Char(' ') + headerText(address->getName(), true);
    return text + QLatin1String(" <") + address->getAddress() + QLatin1Char('>');
}

// Bcc recipients are left out of the text, so that its readers do not see them; getRecipients
// still returns them.
QString MimeMessage::toString()
{
    QString mime;
    if (m_sender)
        mime += QLatin1String("From:") + addressText(m_sender) + QLatin1String("\r\n");

    mime += QLatin1String("To:");
    for (int i = 0; i < m_to.size(); ++i)
        mime += (i ? QLatin1String(",") : QLatin1String("")) + addressText(m_to.at(i));
    mime += QLatin1String("\r\n");

    if (!m_cc.isEmpty()) {
        mime += QLatin1String("Cc:");
        for (int i = 0; i < m_cc.size(); ++i)
            mime += (i ? QLatin1String(",") : QLatin1String("")) + addressText(m_cc.at(i));
        mime += QLatin1String("\r\n");
    }

    mime += QLatin1String("Subject: ") + headerText(m_subject, false) + QLatin1String("\r\n");
    mime += QLatin1String("MIME-Version: 1.0\r\n");
    mime += QStringLiteral("Date: %1\r\n").arg(rfc2822Date(QDateTime::currentDateTime()));
    // Goes last: the part's text opens with its own header lines, then the blank line and the
    // body. A part keeps its rendering between calls, while the date is taken anew.
    if (m_content)
        mime += m_content->toString();
    return mime;
}
