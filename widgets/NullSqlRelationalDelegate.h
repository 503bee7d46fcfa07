#pragma once

#include <QSqlRelationalDelegate>

// Relation combo boxes and plain editors that can store NULL: an emptied
// editor writes a null value; a NULL relation shows an empty combo box.
// A date-time reads in the locale's form and local time, as in every list
// of the program; its editor keeps the stored text.
class NullSqlRelationalDelegate : public QSqlRelationalDelegate
{
    Q_OBJECT

public:
    explicit NullSqlRelationalDelegate(QObject *parent = nullptr);
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
