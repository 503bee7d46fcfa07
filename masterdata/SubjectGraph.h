#pragma once

#include "Record.h"

#include <QDebug>

// A named, directed relation between two subjects in one layer (table
// "subject_graph"); access control builds its groups, areas and rules
// from them.
class SubjectGraph : public Record
{
public:
    SubjectGraph();
    ~SubjectGraph() override;

    QString layer() const;
    int parentId() const;
    int childId() const;
    int weight() const;
    // The names of the two ends in the subject model; empty when absent.
    QString parentName() const;
    QString childName() const;
};

bool isChanged(const SubjectGraph *a, const SubjectGraph *b);

QDebug operator<<(QDebug debug, const SubjectGraph *relation);
