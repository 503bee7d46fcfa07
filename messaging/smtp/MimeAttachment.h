#pragma once

#include "MimeFile.h"

// A file the reader saves apart from the message.
class MimeAttachment : public MimeFile
{
    Q_OBJECT

public:
    explicit MimeAttachment(QFile *file);
    MimeAttachment(const QByteArray &stream, const QString &fileName);
    ~MimeAttachment() override;

    void prepare() override;
};
