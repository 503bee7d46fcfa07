/*
 * Four model signals raise one flag, so an instance has to be made before the action it watches;
 * seen() also compares the view's present model with the one it had then.
 */
#include "ModelChanges.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

ModelChanges::ModelChanges(QAbstractItemView *view)
    : m_view(view)
    , m_model(view->model())
{
    if (!m_model)
        return;
    const auto seen = [this] { m_seen = true; };
    m_links << QObject::connect(m_model, &QAbstractItemModel::modelReset, seen)
            << QObject::connect(m_model, &QAbstractItemModel::layoutChanged, seen)
            << QObject::connect(m_model, &QAbstractItemModel::rowsInserted, seen)
            << QObject::connect(m_model, &QAbstractItemModel::rowsRemoved, seen);
}

ModelChanges::~ModelChanges()
{
    // The lambda holds this, and the model can outlive it: a link left in place would write to a
    // destroyed object.
    for (const QMetaObject::Connection &link : m_links)
        QObject::disconnect(link);
}

bool ModelChanges::seen() const
{
    return m_seen || m_view->model() != m_model;
}
