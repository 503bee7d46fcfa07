#pragma once

#include "SqlScript.h"

#include <QSqlDatabase>
#include <QStringList>

// Executes the pieces of one script statement by statement on a connection,
// reporting progress as a job. The first failing statement ends the run:
// what follows was written for the state the failed one should have left,
// and after a lost connection it would not even run in the same session.
// A failing statement that starts with "--" only warns, unless its failure
// was the connection's.
class SqlScriptRunner
{
public:
    // logName leads the log lines; secrets are written as "***" in them.
    SqlScriptRunner(const QString &logName, const QStringList &secrets);

    bool run(const QSqlDatabase &db, const QList<SqlScript::Piece> &pieces);

    int errorCount() const { return m_errorCount; }
    QString lastError() const { return m_lastError; }

private:
    bool execute(const QSqlDatabase &db, const QString &statement);

    QString m_logName;
    QStringList m_secrets;
    int m_errorCount = 0;
    QString m_lastError;
};
