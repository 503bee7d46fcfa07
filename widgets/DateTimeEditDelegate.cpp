/*
 * Carries a date-time from the model into a QDateTimeEdit and back. Both directions use the edit
 * role, so the value travels as a QDateTime and not as display text.
 */
#include "DateTimeEditDelegate.h"

#include <QDateTimeEdit>

DateTimeEditDelegate::DateTimeEditDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QWidget *DateTimeEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QDateTimeEdit(parent);
    editor->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return editor;
}

void DateTimeEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // An editor of another type is left alone, here and in setModelData().
    if (auto *edit = qobject_cast<QDateTimeEdit *>(editor))
        edit->setDateTime(index.data(Qt::EditRole).toDateTime());
}

void DateTimeEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QDateTimeEdit *>(editor))
        model->setData(index, edit->dateTime(), Qt::EditRole);
}

void DateTimeEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The editor covers the whole cell, whatever its own preferred size.
    editor->setGeometry(option.rect);
}
