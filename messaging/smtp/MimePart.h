#pragma once

#include "MimeContentFormatter.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// One MIME entity: its header fields, its body bytes and how the body is
// encoded for transfer. `toString` renders the entity once and keeps the
// text; a setter does not render it again (call `prepare` for that).
class MimePart : public QObject
{
    Q_OBJECT

public:
    enum Encoding {
        Encoding7Bit = 0,
        Encoding8Bit = 1,
        EncodingBase64 = 2,
        EncodingQuotedPrintable = 3
    };

    MimePart();
    ~MimePart() override;

    // Body
    void setContent(const QByteArray &content) { m_content = content; }
    const QByteArray &getContent() const { return m_content; }

    // Header fields
    void setHeader(const QString &header) { m_header = header; }
    const QString &getHeader() const { return m_header; }
    // Appends one further header line (the line end is added here).
    void addHeaderLine(const QString &line);
    void setContentId(const QString &id) { m_contentId = id; }
    const QString &getContentId() const { return m_contentId; }
    void setContentName(const QString &name) { m_contentName = name; }
    const QString &getContentName() const { return m_contentName; }
    void setContentType(const QString &type) { m_contentType = type; }
    const QString &getContentType() const { return m_contentType; }
    void setCharset(const QString &charset) { m_charset = charset; }
    const QString &getCharset() const { return m_charset; }
    void setEncoding(Encoding encoding) { m_encoding = encoding; }
    Encoding getEncoding() const { return m_encoding; }

    MimeContentFormatter &getContentFormatter() { return m_formatter; }

    // Rendering
    virtual QString toString();
    virtual void prepare();

protected:
    QString m_header;
    QByteArray m_content;
    QString m_contentId;
    QString m_contentName;
    QString m_contentType;
    QString m_charset;
    QString boundary;
    Encoding m_encoding = Encoding7Bit;
    QString preparedText;
    bool prepared = false;
    MimeContentFormatter m_formatter{76};
};
