#pragma once

#include "MimePart.h"

#include <QList>

// A multipart entity: its parts, in order, between boundary lines. The
// parts stay owned by the caller.
class MimeMultiPart : public MimePart
{
    Q_OBJECT

public:
    enum MultiPartType {
        MultiPartMixed = 0,
        MultiPartDigest = 1,
        MultiPartAlternative = 2,
        MultiPartRelated = 3,
        MultiPartReport = 4,
        MultiPartSigned = 5,
        MultiPartEncrypted = 6
    };

    explicit MimeMultiPart(MultiPartType type = MultiPartRelated);
    ~MimeMultiPart() override;

    void setMimeType(MultiPartType type);
    MultiPartType getMimeType() const { return mimeType; }
    void addPart(MimePart *part) { parts.append(part); }
    const QList<MimePart *> &getParts() const { return parts; }
    // The boundary line text of the latest rendering.
    const QString &getBoundary() const { return boundary; }

    void prepare() override;

protected:
    QList<MimePart *> parts;
    MultiPartType mimeType;

private:
    static QString newBoundary();
};
