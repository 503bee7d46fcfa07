#pragma once

#include "CachedModel.h"
#include "DocumentType.h"

#include <QIcon>

// Every document type, loaded once per process: the table changes only with
// the installation's scripts, so changes take effect at the next start.
// Columns: 0 id, 1 name, 2 active; every column shows the type's icon.
class DocumentTypeModel : public CachedModel<DocumentType>
{
    Q_OBJECT

public:
    explicit DocumentTypeModel(QObject *parent = nullptr);
    ~DocumentTypeModel() override;

    static DocumentTypeModel *instance();
    void load();

    // The type of an id, or null.
    DocumentType *type(int id) const;
    // What a new document gets and what an unknown type id stands for: the
    // lowest id; null when the table is empty.
    DocumentType *defaultType() const;
    // The type of an id, falling back to the default type.
    DocumentType *typeOrDefault(int id) const;

    // ":/RES/document/<kind>.png" when the resources hold one, else the
    // generic invoice icon.
    static QIcon iconOf(const QString &kind);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
