#include "MimeInlineFile.h"

MimeInlineFile::MimeInlineFile(QFile *file)
    : MimeFile(file)
{
}

MimeInlineFile::~MimeInlineFile() = default;

void MimeInlineFile::prepare()
{
    // Rendered again with every rendering of its multipart: the line goes in once.
    if (!m_header.contains(QLatin1String("Content-Disposition: inline\r\n")))
        addHeaderLine(QStringLiteral("Content-Disposition: inline"));
    MimeFile::prepare();
}
