#pragma once

#include <QStyledItemDelegate>

class QProgressBar;

// Shows a number as a bar against a maximum (100, or another column of the
// row) and edits it with a spin box limited to that maximum.
class ProgressSpinBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProgressSpinBoxDelegate(QObject *parent = nullptr);

    // Column of the same row holding the maximum; -1: a fixed 100.
    int maximumColumn = -1;

    double maximum(const QModelIndex &index) const;
    // The bar paint() renders for the cell; the caller owns it.
    QProgressBar *createBar(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
