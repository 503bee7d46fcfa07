/*
 * Supplies a base64 body from bytes held in memory or from a file that is read again at each
 * prepare, so a later rendering picks up changes on disk.
 */
#include "MimeFile.h"

#include <QFile>
#include <QFileInfo>

MimeFile::MimeFile(QFile *file)
    : sourceFile(file)
{
    m_contentType = QStringLiteral("application/octet-stream");
    m_encoding = EncodingBase64;
    if (file)
        m_contentName = QFileInfo(file->fileName()).fileName();
}

MimeFile::MimeFile(const QByteArray &stream, const QString &fileName)
{
    m_contentType = QStringLiteral("application/octet-stream");
    m_encoding = EncodingBase64;
    m_content = stream;
    m_contentName = fileName;
}

MimeFile::~MimeFile()
{
    // The file passed in must be on the heap and not be deleted elsewhere.
    delete sourceFile;
}

void MimeFile::prepare()
{
    if (sourceFile) {
        // A file that cannot be read gives an empty body; the part keeps its headers.
        if (sourceFile->open(QIODevice::ReadOnly)) {
            m_content = sourceFile->readAll();
            // Closed so that the next prepare can open it again.
            sourceFile->close();
        } else {
            m_content.clear();
        }
    }
    MimePart::prepare();
}
