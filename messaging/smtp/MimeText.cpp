/*
 * Holds the body as a QString; each prepare converts it to UTF-8 and overwrites bytes given to
 * setContent.
 */
#include "MimeText.h"

MimeText::MimeText(const QString &text)
    : m_text(text)
{
    m_contentType = QStringLiteral("text/plain");
    m_charset = QStringLiteral("utf-8");
    m_encoding = Encoding8Bit;
}

MimeText::~MimeText() = default;

void MimeText::prepare()
{
    m_content = m_text.toUtf8();
    MimePart::prepare();
}
