/*
 * Keeps the markup in the text field inherited from MimeText, so setHtml and setText change the
 * same body.
 */
#pragma once

#include "MimeText.h"

// An HTML body, sent as UTF-8.
class MimeHtml : public MimeText
{
    Q_OBJECT

public:
    explicit MimeHtml(const QString &html = QString());
    ~MimeHtml() override;

    void setHtml(const QString &html) { m_text = html; }
    const QString &getHtml() const { return m_text; }

    void prepare() override;
};
