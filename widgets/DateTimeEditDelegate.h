/*
 * Declares a delegate whose overrides serve one edit in turn: make the editor, fill it from the
 * model, lay it over the cell and write the result back.
 */
#pragma once

#include <QItemDelegate>

// Edits a date and time as "dd.MM.yyyy hh:mm:ss".
class DateTimeEditDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit DateTimeEditDelegate(QObject *parent = nullptr);
    // The view passes the parent, which then owns the editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
