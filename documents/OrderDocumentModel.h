#pragma once

#include "DocumentModel.h"

// Completed orders that no document has taken up yet (the point-of-sale
// core loads "(type_id = 11 AND document_id is null)"); the fuel screens add
// and remove rows.
class OrderDocumentModel : public DocumentModel
{
    Q_OBJECT

public:
    explicit OrderDocumentModel(QObject *parent = nullptr);
    ~OrderDocumentModel() override;

    // The condition in the fixed text form of DocumentCondition.
    void load(const QString &where);
    void load(const SqlCondition &where);
};
