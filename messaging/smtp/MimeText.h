/*
 * Declares a text part whose QString is the source of the body: after a first rendering, a new
 * setText shows only once prepare runs again.
 */
#pragma once

#include "MimePart.h"

// A text body, sent as UTF-8.
class MimeText : public MimePart
{
public:
    explicit MimeText(const QString &text = QString());
    ~MimeText() override;

    void setText(const QString &text) { m_text = text; }
    const QString &getText() const { return m_text; }

    void prepare() override;

protected:
    QString m_text;
};
