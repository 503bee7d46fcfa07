/*
 * Runs the subject search as a prepared statement behind the table model's interface. The
 * constructor fixes the condition, setSearchText() stores the text, and select() binds it between
 * two percent signs: "ana" becomes "%ana%" and matches "100:Ana:P100".
 */
#include "SubjectSearchModel.h"

#include "Baza.h"
#include "WholeResult.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

SubjectSearchModel::SubjectSearchModel(QObject *parent, const QSqlDatabase &db)
    : QSqlTableModel(parent, db)
{
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("subject"));
    // The condition never changes, only the bound text does; set while no
    // query is active, so it selects nothing yet.
    setFilter(condition(Baza::dbType));
}

QString SubjectSearchModel::condition(const QString &dbType)
{
    // Comparing NULL with != gives NULL, not true, so rows without a status need the second test.
    const QString notDeleted = QStringLiteral("(status != 'deleted' OR status IS NULL) AND ");
    if (dbType == QLatin1String("QSQLITE"))
        return notDeleted
               + QStringLiteral("LOWER(coalesce(id, '')||':'|| coalesce(name,'')||':'|| coalesce(code,'')) LIKE LOWER(?)");
    // MySQL by default reads || as OR, hence CONCAT; coalesce keeps one NULL part from making the
    // whole text NULL.
    return notDeleted
           + QStringLiteral("LOWER(CONCAT(coalesce(id, ''),':', coalesce(name,''),':', coalesce(code,''))) LIKE LOWER(?)");
}

void SubjectSearchModel::setSearchText(const QString &text)
{
    m_text = text;
}

Qt::ItemFlags SubjectSearchModel::flags(const QModelIndex &index) const
{
    return QSqlTableModel::flags(index) & ~Qt::ItemIsEditable;
}

bool SubjectSearchModel::select()
{
    // The base select() would run the statement without a value for its placeholder, so the query
    // is prepared and bound here.
    const QString statement = selectStatement();
    if (statement.isEmpty())
        return false;
    QSqlQuery query(database());
    bool ran = query.prepare(statement);
    if (ran) {
        query.addBindValue(QStringLiteral("%") + m_text + QStringLiteral("%"));
        ran = query.exec();
    }
    if (!ran) {
        qCritical().noquote() << objectName() << "Pretraga subjekata nije uspjela" << query.lastError().text();
        // An inactive query leaves the list empty rather than stale.
        setQuery(QSqlQuery(database()));
        return false;
    }
    setQuery(query);
    readWholeResult(this);
    return true;
}
