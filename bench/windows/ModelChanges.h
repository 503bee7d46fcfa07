#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>

class QAbstractItemModel;
class QAbstractItemView;

// Whether a view's model said that its rows changed (a reset, a new
// layout, rows added or removed), or the view was given another model,
// since this was made: rows that come after an action's own event (pages
// read later) are waited for, not taken from the rows they replace.
class ModelChanges
{
public:
    explicit ModelChanges(QAbstractItemView *view);
    ~ModelChanges();
    ModelChanges(const ModelChanges &) = delete;
    ModelChanges &operator=(const ModelChanges &) = delete;

    bool seen() const;

private:
    QAbstractItemView *m_view;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_links;
    bool m_seen = false;
};
