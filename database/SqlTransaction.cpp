#include "SqlTransaction.h"

#include "SqlQuery.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>

namespace {

// Open transactions by connection name; connections belong to one thread.
thread_local QHash<QString, int> t_open;

} // namespace

SqlTransaction::SqlTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (m_db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery begin = sqlQuery(m_db);
        m_active = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            m_error = begin.lastError().text();
    } else {
        m_active = m_db.transaction();
        if (!m_active)
            m_error = m_db.lastError().text();
    }
    if (m_active)
        ++t_open[m_db.connectionName()];
}

SqlTransaction::~SqlTransaction()
{
    if (m_active)
        rollback();
}

bool SqlTransaction::isOpenOn(const QString &connectionName)
{
    return t_open.value(connectionName) > 0;
}

void SqlTransaction::end()
{
    m_active = false;
    const auto open = t_open.find(m_db.connectionName());
    if (open != t_open.end() && --open.value() <= 0)
        t_open.erase(open);
}

bool SqlTransaction::commit()
{
    if (!m_active) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("transakcija nije započeta");
        return false;
    }
    end();
    if (m_db.commit())
        return true;
    m_error = m_db.lastError().text();
    // A commit the server refused leaves the transaction open on SQLite;
    // on MySQL a lost connection has ended it already.
    if (!m_db.rollback() && m_db.driverName() == QLatin1String("QSQLITE"))
        qWarning() << "Rollback nakon neuspjelog commit-a nije uspio" << m_db.lastError().text();
    return false;
}

void SqlTransaction::rollback()
{
    if (!m_active)
        return;
    end();
    if (!m_db.rollback())
        qWarning() << "Greska poziva Rollback operacije " << m_db.lastError().text();
}
