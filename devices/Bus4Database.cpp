/*
 * Voids a ticket by calling a stored function and reports the answer as a signal. voidCard calls
 * open() itself, so callers need not connect first; open() creates the shared connection once and
 * afterwards only reopens it when it is closed. Queries look the connection up by the shared name,
 * not by the instance's own setting. The settings must therefore be in place before the first
 * open() of the process, as the setters do not touch an existing connection.
 */
#include "Bus4Database.h"

#include "SqlQuery.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The name of the process-wide connection; empty until the first open().
QString &sharedConnection()
{
    static QString name;
    return name;
}

bool &sharedCreated()
{
    static bool created = false;
    return created;
}

} // namespace

// The cast gives the first argument the type text whatever the ticket looks like, for example when
// it is all digits.
const char *const Bus4Database::voidStatement = "select public.peron_prolaz(CAST( ? AS TEXT), ?)";

Bus4Database::Bus4Database(QObject *parent)
    : QObject(parent)
{
}

void Bus4Database::open()
{
    if (sharedCreated()) {
        // The false argument fetches the connection without opening it, so the open below is the
        // only attempt.
        QSqlDatabase db = QSqlDatabase::database(sharedConnection(), false);
        if (db.isValid() && !db.isOpen())
            db.open();
        return;
    }
    qDebug() << objectName() << ": Povezivanje na bus4 bazu";
    // Set before the attempt and not reset on failure: a connection that failed to open stays
    // registered, and the next call retries it in the branch above instead of adding it again.
    sharedCreated() = true;
    sharedConnection() = m_connection;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    db.setDatabaseName(m_database);
    db.setHostName(m_host);
    db.setUserName(m_username);
    db.setPassword(m_password);
    if (db.open())
        qDebug() << objectName() << ": veza uspostavljena...";
    else
        qCritical() << objectName() << db.lastError().text();
}

void Bus4Database::checkConnection()
{
}

void Bus4Database::voidCard(QString ticket, int location)
{
    open();
    const QString statement = QString::fromLatin1(voidStatement);
    const QSqlDatabase db = QSqlDatabase::database(sharedConnection(), false);
    // A query on a connection without driver would run on the program's
    // own default database instead.
    if (!db.isValid()) {
        qCritical() << objectName() << "Greska ponistavanja karte" << ticket << statement
                    << "bus4 baza nije dostupna (nema QPSQL drajvera ili konekcije)";
        return;
    }
    QSqlQuery query = sqlQuery(db);
    query.prepare(statement);
    query.bindValue(0, ticket, QSql::In);
    query.bindValue(1, location, QSql::In);
    // A failed call gives neither signal, so accessDenied means that the database did answer.
    if (!execQuery(query)) {
        qCritical() << objectName() << "Greska ponistavanja karte" << ticket << statement << query.lastError().text();
        return;
    }
    // A missing row counts as 0. Only exactly 1 grants access; 0 or 2 would both end in
    // accessDenied.
    const int affected = query.next() ? query.value(0).toInt() : 0;
    if (affected == 1) {
        emit accessGranted(ticket);
        qDebug() << objectName() << "Ponistena karta " << ticket;
        return;
    }
    emit accessDenied(ticket);
    qWarning() << objectName() << "Karta" << ticket << "nije pronadjena ili je vec ponistena, affected = " << affected;
}

void Bus4Database::setHost(QString host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit hostChanged(host);
}

void Bus4Database::setUsername(QString username)
{
    if (m_username == username)
        return;
    m_username = username;
    emit usernameChanged(username);
}

void Bus4Database::setPassword(QString password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged(password);
}

void Bus4Database::setDatabase(QString database)
{
    if (m_database == database)
        return;
    m_database = database;
    emit databaseChanged(database);
}

void Bus4Database::setConnection(QString connection)
{
    if (m_connection == connection)
        return;
    m_connection = connection;
    emit connectionChanged(connection);
}
