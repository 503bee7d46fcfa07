#pragma once

#include "SqlScript.h"
#include "SqlScriptRun.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// Executes the pieces of one script statement by statement on a connection,
// reporting progress as a job "Izvršavanje upita". A failing statement is
// logged and counted and the next one follows (unless the caller asked
// otherwise); one that starts with "--" only warns. A session that is gone
// ends the run: the server lost, killed or shut it down, or it was opened
// again under the run. What follows was written for the session that ran
// what went before (its settings, its half of a step), so nothing more
// runs, there or in another session.
class SqlScriptRunner
{
public:
    // logName leads the log lines; secrets are written as "***" in them.
    SqlScriptRunner(const QString &logName, const QStringList &secrets,
                    SqlScriptRun::OnFailure onFailure = SqlScriptRun::GoOn);

    SqlScriptRun run(const QSqlDatabase &db, const QList<SqlScript::Piece> &pieces);

    // Called after every statement the server answered, with or without an
    // error, on the thread that runs the script: a test ends the session or
    // the process there, between two statements of a step.
    using StatementObserver = std::function<void(const QSqlDatabase &db, const QString &statement)>;
    static void setStatementObserver(const StatementObserver &observer);

private:
    enum class Result { Done, Skipped, Failed, Locked, SessionGone };
    Result execute(const QSqlDatabase &db, const QString &statement, QString *error);
    // Still the session the run began in, as far as the client can tell
    // without asking the server.
    bool sameSession(const QSqlDatabase &db) const;

    QString m_logName;
    QStringList m_secrets;
    SqlScriptRun::OnFailure m_onFailure;
    void *m_handle = nullptr;
    unsigned long m_session = 0;
};
