#pragma once

#include "MimePart.h"

class QFile;

// A file body, base64-encoded. Given a file, the part owns it and reads it
// at rendering; given bytes, it sends those.
class MimeFile : public MimePart
{
    Q_OBJECT

public:
    explicit MimeFile(QFile *file);
    MimeFile(const QByteArray &stream, const QString &fileName);
    ~MimeFile() override;

    void prepare() override;

protected:
    QFile *sourceFile = nullptr;
};
