#pragma once

#include <QItemDelegate>

// Cells under this delegate cannot be edited.
class NoEditDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit NoEditDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
