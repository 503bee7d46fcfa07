#include "MimeMultiPart.h"

#include <QRandomGenerator>

namespace {

const char *const typeTexts[] = {
    "multipart/mixed",   "multipart/digest", "multipart/alternative", "multipart/related",
    "multipart/report",  "multipart/signed", "multipart/encrypted",
};

} // namespace

MimeMultiPart::MimeMultiPart(MultiPartType type)
    : mimeType(type)
{
    setMimeType(type);
    m_encoding = Encoding8Bit;
    boundary = newBoundary();
}

MimeMultiPart::~MimeMultiPart() = default;

void MimeMultiPart::setMimeType(MultiPartType type)
{
    mimeType = type;
    const int index = static_cast<int>(type);
    m_contentType = QString::fromLatin1(index >= 0 && index < 7 ? typeTexts[index] : typeTexts[0]);
}

// 128 bits from the system's secure source: another party cannot guess it
// and put it into a part to end the part early.
QString MimeMultiPart::newBoundary()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

void MimeMultiPart::prepare()
{
    QList<QString> rendered;
    for (MimePart *part : qAsConst(parts)) {
        part->prepare();
        rendered.append(part->toString());
    }
    // A boundary must not occur inside any part; should one ever appear
    // there, a fresh one is drawn.
    for (;;) {
        bool clash = false;
        for (const QString &text : qAsConst(rendered))
            clash = clash || text.contains(boundary);
        if (!clash)
            break;
        boundary = newBoundary();
    }

    m_content.clear();
    for (const QString &text : qAsConst(rendered)) {
        m_content += ("--" + boundary + "\r\n").toUtf8();
        m_content += text.toUtf8();
    }
    m_content += ("--" + boundary + "--\r\n").toUtf8();
    MimePart::prepare();
}
