#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class SubjectGraph;
class SubjectGraphModel;

// The subject graph as the decision reads it, by layer and child. Every
// request asks for a subject's groups, its rules and an area's capacity;
// scanning the whole graph model for each of them grows with the site,
// so the rows are indexed once and the index is dropped whenever the
// model changes in any way.
class AccessRules : public QObject
{
    Q_OBJECT

public:
    explicit AccessRules(SubjectGraphModel *model, QObject *parent = nullptr);

    // The rows of a layer whose child is one of the ids, in ascending id
    // order (the order the rules are tried in).
    QList<SubjectGraph *> byChild(const QString &layer, const QList<int> &childIds);
    QList<SubjectGraph *> byChild(const QString &layer, int childId) { return byChild(layer, QList<int>{childId}); }

private:
    void invalidate() { m_valid = false; }
    void build();

    SubjectGraphModel *m_model;
    QHash<QPair<QString, int>, QList<SubjectGraph *>> m_byChild;
    bool m_valid = false;
};
