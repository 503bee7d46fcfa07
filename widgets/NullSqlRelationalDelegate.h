#pragma once

#include <QHash>
#include <QSqlRelationalDelegate>
#include <QString>

class QSqlTableModel;

// Relation combo boxes and plain editors that can store NULL: an emptied
// editor writes a null value; a NULL relation shows an empty combo box.
// A date-time reads in the locale's form and local time, as in every list
// of the program; its editor keeps the stored text.
//
// Every other column of a table is edited as text and written as its
// declared type keeps it (ColumnInput): a number typed with a decimal comma
// is stored as a number, and a text the column cannot keep is written
// nowhere; valueRefused says why, for the screen to show.
class NullSqlRelationalDelegate : public QSqlRelationalDelegate
{
    Q_OBJECT

public:
    explicit NullSqlRelationalDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The declared types of a table model's columns, by name: read from the
    // database once per table and connection, not once per edited cell (a
    // form's save writes every column through here).
    QHash<QString, QString> declaredTypes(const QSqlTableModel *table) const;

signals:
    // Nothing was written to the index: the reason, for the screen.
    void valueRefused(const QModelIndex &index, const QString &reason);

private:
    void refuse(const QModelIndex &index, const QString &reason) const;

    mutable QString m_typesOf;
    mutable QHash<QString, QString> m_types;
};
