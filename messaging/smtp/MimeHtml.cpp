/*
 * Makes a text part an HTML one by replacing the type that MimeText's constructor set.
 */
#include "MimeHtml.h"

MimeHtml::MimeHtml(const QString &html)
    : MimeText(html)
{
    m_contentType = QStringLiteral("text/html");
}

MimeHtml::~MimeHtml() = default;

void MimeHtml::prepare()
{
    MimeText::prepare();
}
