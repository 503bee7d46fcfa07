#pragma once

#include <QSqlRelationalDelegate>

// Relation combo boxes and plain editors that can store NULL: an emptied
// editor writes a null value; a NULL relation shows an empty combo box.
class NullSqlRelationalDelegate : public QSqlRelationalDelegate
{
    Q_OBJECT

public:
    explicit NullSqlRelationalDelegate(QObject *parent = nullptr);
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
