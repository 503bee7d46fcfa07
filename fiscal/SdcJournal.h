#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The journal files of the Serbian receipts: the controller's whole answer
// to an invoice, one file per invoice under "data/fiscal/journal/", named
// after the answer's "totalCounter" ("41.json"); the receipt printer prints
// from it. A file is never replaced: when the name is taken (a reset
// controller counting again, an answer without a counter filed as 0) the
// answer goes to the next free name "41-2.json", "41-3.json" ..., and
// find() tells the files of one counter apart by their invoice number.
class SdcJournal
{
public:
    static QString folder();

    // Writes the answer as indented JSON under a new name for `counter`.
    // Answers the path written, or an empty text with the reason in
    // errorString().
    QString write(const QJsonObject &reply, int counter);
    QString errorString() const { return m_errorString; }

    // The journal file of the invoice with that counter and invoice number:
    // "<counter>.json" or one of its followers; empty when none holds it.
    static QString find(int counter, const QString &invoiceNumber);
    // The journal file of the answer given for a document ("documentId"),
    // among the files written since that moment; empty when none.
    static QString findDocument(int documentId, const QDateTime &since);
    static QString fileName(int counter, int copy);

private:
    QString m_errorString;
};
