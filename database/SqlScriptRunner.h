#pragma once

#include "SqlScript.h"

#include <QSqlDatabase>
#include <QStringList>

// Executes the pieces of one script statement by statement on a connection,
// reporting progress as a job. A failing statement does not stop the run
// but makes it fail; statements that start with "--" only warn.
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
