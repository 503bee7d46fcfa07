/*
 * Returns no editor, so the view has nothing to open for editing.
 */
#include "NoEditDelegate.h"

NoEditDelegate::NoEditDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QWidget *NoEditDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return nullptr;
}
