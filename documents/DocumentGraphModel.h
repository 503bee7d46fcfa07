#pragma once

#include "DocumentGraph.h"
#include "SyncTableTemplate.h"

// The relations of one document (the rows whose parent_id is the
// document), owned, loaded and saved by the document.
class DocumentGraphModel : public SyncTableTemplate<DocumentGraph>
{
    Q_OBJECT
    Q_PROPERTY(int documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)

public:
    explicit DocumentGraphModel(QObject *parent = nullptr);
    ~DocumentGraphModel() override;

    int documentId() const { return m_documentId; }
    void setDocumentId(int documentId);

    // Replaces the rows by the relations held by that document.
    void load(int documentId);
    // Writes every row as a relation of documentId.
    bool dbSave();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void documentIdChanged(int documentId);

private:
    int m_documentId = 0;
};
