/*
 * Points Baza at an SQLite file in the fixture's temporary folder, opens it and runs setup
 * statements on that connection, logging a statement that fails.
 */
#include "LoaderFixture.h"

#include "Baza.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QDebug>

QStringList FixturePort::order;

LoaderDatabase::LoaderDatabase()
{
    // Type and name are set before instance() so that the connection opened here uses them.
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = m_dir.filePath(QStringLiteral("loader.sqlite"));
    m_open = Baza::instance()->database().isOpen();
}

bool LoaderDatabase::exec(const QString &statement)
{
    QSqlQuery q(Baza::instance()->database());
    if (!q.exec(statement)) {
        qWarning() << statement << q.lastError().text();
        return false;
    }
    return true;
}

QString LoaderDatabase::path() const
{
    return Baza::dbName;
}
