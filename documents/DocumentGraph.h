#pragma once

#include "Record.h"

#include <QString>

// A relation of one document to another, or to a reference that belongs to
// it, under a kind called the layer (table "document_graph"): a refund to
// the invoice it corrects, a summary to each invoice it sums up.
class DocumentGraph : public Record
{
public:
    DocumentGraph();
    ~DocumentGraph() override;

    int parentId() const;
    void setParentId(int id);
    int childId() const;
    void setChildId(int id);
    QString layer() const;
    void setLayer(const QString &layer);
    double weight() const;
    void setWeight(double weight);
};
