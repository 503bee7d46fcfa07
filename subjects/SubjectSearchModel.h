#pragma once

#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QString>

// The subjects that are not deleted and whose "id:name:code" contains a
// typed text, case-insensitively. The text is bound as a value, never
// pasted into the statement: a name with an apostrophe is found like any
// other, while "%" and "_" typed by the user still act as LIKE wildcards.
// The list is for choosing only; its cells cannot be edited.
class SubjectSearchModel : public QSqlTableModel
{
    Q_OBJECT

public:
    // On table "subject"; nothing is selected until select().
    explicit SubjectSearchModel(QObject *parent = nullptr, const QSqlDatabase &db = QSqlDatabase());

    // The text the next select() looks for.
    void setSearchText(const QString &text);
    QString searchText() const { return m_text; }

    // The SQL condition for the database type in use, with one placeholder
    // for the pattern.
    static QString condition(const QString &dbType);

    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    // False (logged, list emptied) when the database refuses the query.
    bool select() override;

private:
    QString m_text;
};
