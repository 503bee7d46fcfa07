#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The one way code makes and runs its queries. Off the main thread the
// caller passes the connection Baza gave its thread.
QSqlQuery sqlQuery(const QString &text = QString(), const QSqlDatabase &db = QSqlDatabase());
QSqlQuery sqlQuery(const QSqlDatabase &db);

// Runs an already prepared query; the caller reads its lastError().
bool execQuery(QSqlQuery &query);
