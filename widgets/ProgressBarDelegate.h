#pragma once

#include <QStyledItemDelegate>

class QProgressBar;

// Shows a start time as a bar of the part of one hour elapsed since then.
class ProgressBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProgressBarDelegate(QObject *parent = nullptr);

    // The bar paint() renders for the cell; the caller owns it.
    QProgressBar *createBar(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
