#include "MimeAttachment.h"

MimeAttachment::MimeAttachment(QFile *file)
    : MimeFile(file)
{
}

MimeAttachment::MimeAttachment(const QByteArray &stream, const QString &fileName)
    : MimeFile(stream, fileName)
{
}

MimeAttachment::~MimeAttachment() = default;

void MimeAttachment::prepare()
{
    // Rendered again with every rendering of its multipart: the line goes in once.
    if (!m_header.contains(QLatin1String("Content-disposition: attachment\r\n")))
        addHeaderLine(QStringLiteral("Content-disposition: attachment"));
    MimeFile::prepare();
}
