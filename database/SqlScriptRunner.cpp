#include "SqlScriptRunner.h"

#include "Job.h"
#include "MariadbClient.h"
#include "SqlQuery.h"
#include "SqlQuoteTracker.h"
#include "SqlTransaction.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// MariaDB's and its client's numbers for a session that ended under the
// statement.
constexpr int serverShutdown = 1053;
constexpr int connectionKilled = 1927;
constexpr int idleTimeout = 4031;
constexpr int serverGone = 2006;
constexpr int serverLost = 2013;

// The error says the session is gone (lost, killed, the server going down).
bool connectionLost(const QSqlError &error)
{
    switch (error.nativeErrorCode().toInt()) {
    case serverShutdown:
    case connectionKilled:
    case idleTimeout:
    case serverGone:
    case serverLost:
        return true;
    default:
        return false;
    }
}

SqlScriptRunner::StatementObserver &observer()
{
    static SqlScriptRunner::StatementObserver installed;
    return installed;
}

} // namespace

SqlScriptRunner::SqlScriptRunner(const QString &logName, const QStringList &secrets, SqlScriptRun::OnFailure onFailure)
    : m_logName(logName)
    , m_secrets(secrets)
    , m_onFailure(onFailure)
{
}

void SqlScriptRunner::setStatementObserver(const StatementObserver &statementObserver)
{
    observer() = statementObserver;
}

bool SqlScriptRunner::sameSession(const QSqlDatabase &db) const
{
    if (!db.isOpen())
        return false;
    // A connection opened again under the run (the event loop runs between
    // statements, and whoever asks Baza for it meanwhile gets a new
    // session) has another handle or another server id; one the library
    // found lost has none.
    void *handle = MariadbClient::connection(db);
    return handle == m_handle && MariadbClient::serverConnection(handle) == m_session;
}

SqlScriptRun SqlScriptRunner::run(const QSqlDatabase &db, const QList<SqlScript::Piece> &pieces)
{
    SqlScriptRun result;
    // A job window shows the run and owns the job; without one the job is
    // freed when the run ends.
    Job *job = Job::create(QStringLiteral("Izvršavanje upita"));
    job->setTotal(pieces.size());
    auto fail = [job, &result](const QString &error) {
        ++result.failed;
        if (result.firstError.isEmpty())
            result.firstError = error;
        job->setErrorCount(job->errorCount() + 1);
        job->setLastError(error);
    };
    auto stop = [&](const QString &reason, bool sessionLost) {
        result.outcome = SqlScriptRun::Stopped;
        result.reason = reason;
        result.sessionLost = sessionLost;
        qCritical().noquote() << m_logName << "Skripta prekinuta, preostali upiti nisu izvrseni:" << reason;
        job->finish();
        return result;
    };
    m_handle = MariadbClient::connection(db);
    m_session = MariadbClient::serverConnection(m_handle);
    // The quotes of the pending text are followed piece by piece, so the
    // check stays linear in the script.
    SqlQuoteTracker quotes(db.driverName() == QLatin1String("QMYSQL"));
    QString pending;
    for (const SqlScript::Piece &piece : pieces) {
        QCoreApplication::processEvents();
        if (pending.isEmpty() && piece.text.trimmed().isEmpty()) {
            job->increment();
            continue;
        }
        pending += piece.text;
        quotes.feed(piece.text);
        if (quotes.insideQuotes()) {
            // The delimiter was part of a quoted value: put it back as it was.
            pending += piece.delimiter;
            quotes.feed(piece.delimiter);
            job->increment();
            continue;
        }
        const QString statement = pending.trimmed();
        pending.clear();
        quotes.reset();
        if (statement.isEmpty()) {
            job->increment();
            continue;
        }
        if (!sameSession(db)) {
            const QString reason = db.isOpen() ? QStringLiteral("sesija sa bazom je prekinuta")
                                               : QStringLiteral("veza sa bazom nije otvorena ") + db.lastError().text();
            fail(reason);
            return stop(reason, true);
        }
        QString error;
        switch (execute(db, statement, &error)) {
        case Result::Done:
        case Result::Skipped:
            break;
        case Result::Failed:
            fail(error);
            if (m_onFailure == SqlScriptRun::Stop)
                return stop(error, false);
            break;
        case Result::Locked:
            fail(error);
            return stop(QStringLiteral("druga veza sa bazom drzi ono sto upit mijenja: ") + error, false);
        case Result::SessionGone:
            fail(error);
            return stop(error, true);
        }
        job->increment();
    }
    if (!pending.trimmed().isEmpty()) {
        const QString error = QStringLiteral("Nezavrsen navodnik na kraju skripte, upit nije izvrsen");
        fail(error);
        qCritical().noquote() << m_logName << error << SqlScript::masked(pending.trimmed(), m_secrets);
        if (m_onFailure == SqlScriptRun::Stop)
            return stop(error, false);
    }
    job->finish();
    result.outcome = SqlScriptRun::WentThrough;
    return result;
}

SqlScriptRunner::Result SqlScriptRunner::execute(const QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query = sqlQuery(db);
    const QString shown = SqlScript::masked(statement, m_secrets);
    Result result = Result::Done;
    if (query.exec(statement)) {
        qDebug().noquote() << m_logName << " Executed SQL: " << shown;
    } else {
        *error = SqlScript::masked(query.lastError().text(), m_secrets);
        // The failure was the session's: the statement may not have run,
        // and what follows would run in another session or nowhere.
        if (connectionLost(query.lastError()) || MariadbClient::sessionEnded(db) || !sameSession(db)) {
            qCritical().noquote() << m_logName << "Error executing query " << shown << *error;
            return Result::SessionGone;
        }
        // Given up on a lock another session held (or a deadlock's victim):
        // the statement did not run, for nothing of its own.
        if (m_onFailure != SqlScriptRun::GoOn && SqlTransaction::isLockConflict(query.lastError())) {
            qCritical().noquote() << m_logName << "Error executing query " << shown << *error;
            result = Result::Locked;
        } else if (statement.startsWith(QLatin1String("--"))) {
            qWarning().noquote() << m_logName << "Skip executing query " << shown << *error;
            result = Result::Skipped;
        } else {
            qCritical().noquote() << m_logName << "Error executing query " << shown << *error;
            result = Result::Failed;
        }
    }
    if (observer())
        observer()(db, statement);
    return result;
}
