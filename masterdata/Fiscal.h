#pragma once

#include "Record.h"

#include <QDateTime>

// The result of fiscalizing one document (table "fiscal"); its id is the
// document's id.
class Fiscal : public Record
{
public:
    Fiscal();
    ~Fiscal() override;

    QString url() const;
    QString user() const;
    QString code() const;
    QString error() const;
    QString subsequent() const;
    QString company() const;
    QDateTime issueDate() const;
    QDateTime fiscalDate() const;
    double amount() const;
    QString signature() const;
    QString number() const;
    QString store() const;
    QString device() const;
    QString software() const;
    int documentId() const;

    // Empty texts and 0 stored as NULL.
    void setSignature(const QString &signature);
    void setInvoiceType(const QString &type);
    void setUser(const QString &user);
    void setCode(const QString &code);
    void setUrl(const QString &url);
    void setNumber(const QString &number);
    void setSubsequent(const QString &subsequent);
    void setDocumentId(int id);
    void setReferenceId(int id);

    // Stored as given (an empty text stays empty).
    void setAmount(double amount);
    // Cut to whole seconds.
    void setIssueDate(const QDateTime &date);
    void setFiscalDate(const QDateTime &date);
    void setCompany(const QString &company);
    void setError(const QString &error);
    void setStore(const QString &store);
    void setDevice(const QString &device);
    void setSoftware(const QString &software);

    // Marks a fiscalization of an already fiscalized document. "corrective"
    // is no column: it travels in the JSON only. false clears the mark.
    void setCorrective(bool corrective);

    // Saved with its document only once fiscalized.
    bool isFiscalized() const { return !signature().isEmpty() || !code().isEmpty(); }
};
