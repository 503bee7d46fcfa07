#pragma once

#include <QObject>
#include <QString>

// Breaks an encoded body into lines of limited length: base64 text into
// lines of exactly the maximum, quoted-printable text with soft breaks
// ("=" CR LF) that never split an escape triple.
class MimeContentFormatter : public QObject
{
    Q_OBJECT

public:
    explicit MimeContentFormatter(int maxLength = 76);

    void setMaxLength(int length) { m_maxLength = length; }
    int getMaxLength() const { return m_maxLength; }

    QString format(const QString &content, bool quotedPrintable = false) const;

private:
    int m_maxLength;
};
