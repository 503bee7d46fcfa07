#pragma once

#include "Access.h"
#include "SyncTableTemplate.h"

// The access events of one document (a child model of every document), and
// the look-ups access control needs over the whole table.
class AccessModel : public SyncTableTemplate<Access>
{
    Q_OBJECT
    Q_PROPERTY(int documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)

public:
    Q_INVOKABLE explicit AccessModel(QObject *parent = nullptr);
    ~AccessModel() override;

    int documentId() const { return m_documentId; }
    // Prepares the rows for a copy of the document: no id, no document, new.
    void clearDocumentId();

    // New rows the caller owns, or null (failure or no row).
    static Access *lastGranted(int subjectId);
    static Access *lastAccess();
    static Access *firstUnsynced();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void documentIdChanged(int documentId);

public slots:
    // Replaces the rows by the events of a document, in ascending id; a
    // failing SELECT leaves the model as it was.
    void loadTable(int document_id);
    void setDocumentId(int documentId);

private:
    int m_documentId = 0;
};
