#pragma once

#include "MimePart.h"

#include <QList>
#include <QObject>
#include <QString>

class EmailAddress;

// One e-mail: sender, recipients, subject and the content part, rendered as
// Internet mail text by `toString`. Addresses and parts stay owned by the
// caller; only the automatic content made by the constructor is the
// message's own.
class MimeMessage : public QObject
{
public:
    enum RecipientType {
        RecipientTo = 0,
        RecipientCc = 1,
        RecipientBcc = 2
    };

    explicit MimeMessage(bool createAutoMimeContent = true);
    ~MimeMessage() override;

    // Addresses
    void setSender(EmailAddress *sender) { m_sender = sender; }
    EmailAddress *getSender() const { return m_sender; }
    void addRecipient(EmailAddress *recipient, RecipientType type = RecipientTo);
    void addTo(EmailAddress *recipient) { m_to.append(recipient); }
    void addCc(EmailAddress *recipient) { m_cc.append(recipient); }
    void addBcc(EmailAddress *recipient) { m_bcc.append(recipient); }
    const QList<EmailAddress *> &getRecipients(RecipientType type = RecipientTo) const;

    // Subject and how display names and the subject are written. Text that
    // is not plain ASCII is always written as encoded words, whatever the
    // encoding asked for.
    void setSubject(const QString &subject) { m_subject = subject; }
    const QString &getSubject() const { return m_subject; }
    void setHeaderEncoding(MimePart::Encoding encoding) { m_headerEncoding = encoding; }

    // Content
    void setContent(MimePart *content);
    MimePart *getContent() { return m_content; }
    void addPart(MimePart *part);
    QList<MimePart *> getParts() const;

    virtual QString toString();

protected:
    QString addressText(const EmailAddress *address) const;
    QString headerText(const QString &text, bool phrase) const;

    EmailAddress *m_sender = nullptr;
    QList<EmailAddress *> m_to;
    QList<EmailAddress *> m_cc;
    QList<EmailAddress *> m_bcc;
    QString m_subject;
    MimePart *m_content = nullptr;
    bool ownsContent = false;
    MimePart::Encoding m_headerEncoding = MimePart::Encoding8Bit;
};
