#pragma once

#include <QJsonObject>
#include <QString>

class Document;
class PosSync;

// Takes one document the central server sent (an estimate, invoice,
// service order or trial) into the document being sold: header values,
// lines with their stock rows, payments, and a relation that records which
// server document was taken over, so that the same one is not taken twice.
//
// The sale stays the till's own: a server document never closes it, never
// gives it its status or its number (the till numbers its sales when it
// completes them), and one without a readable issue date is refused before
// anything of it is taken.
class ServerDocumentReader
{
public:
    explicit ServerDocumentReader(PosSync *core);
    // False when the document is refused as a whole (its reason in the
    // core's lastError); true when it was taken, or stopped as the load
    // rules say (taken over before, another customer).
    bool load(Document *doc, const QJsonObject &e);

    // The relation name written for a server document ("id:type_id:code").
    static QString relationName(const QJsonObject &e);

    // Why the document's lines cannot be taken (empty when they can): each
    // must be an object naming a known item with a quantity a line holds
    // and numbers where numbers belong. The first problem names its line.
    static QString linesProblem(const QJsonObject &e);

private:
    bool alreadyTaken(Document *doc, const QJsonObject &e, const QString &layer) const;
    bool takeCustomer(Document *doc, const QJsonObject &e);
    void addLine(Document *doc, const QJsonObject &line, bool reserve);

    PosSync *m_core;
    QString m_name;
};
