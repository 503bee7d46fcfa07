#include "SqlScriptRunner.h"

#include "Job.h"
#include "MariadbClient.h"
#include "SqlQuery.h"
#include "SqlQuoteTracker.h"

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

} // namespace

SqlScriptRunner::SqlScriptRunner(const QString &logName, const QStringList &secrets)
    : m_logName(logName)
    , m_secrets(secrets)
{
}

bool SqlScriptRunner::run(const QSqlDatabase &db, const QList<SqlScript::Piece> &pieces)
{
    // A job window shows the run and owns the job; without one the job is
    // freed when the run ends.
    Job *job = Job::create(QStringLiteral("Izvršavanje upita"));
    job->setObjectName(job->name());
    job->setTotal(pieces.size());
    auto fail = [job](const QString &error) {
        job->setErrorCount(job->errorCount() + 1);
        job->setLastError(error);
    };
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
        if (!statement.isEmpty() && !execute(db, statement)) {
            fail(m_lastError);
            qCritical().noquote() << m_logName << "Skripta prekinuta, preostali upiti nisu izvrseni";
            job->finish();
            return false;
        }
        job->increment();
    }
    if (!pending.trimmed().isEmpty()) {
        ++m_errorCount;
        m_lastError = QStringLiteral("Nezavrsen navodnik na kraju skripte, upit nije izvrsen");
        fail(m_lastError);
        qCritical().noquote() << m_logName << m_lastError << SqlScript::masked(pending.trimmed(), m_secrets);
    }
    job->finish();
    return m_errorCount == 0;
}

bool SqlScriptRunner::execute(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = sqlQuery(db);
    if (query.exec(statement)) {
        qDebug().noquote() << m_logName << " Executed SQL: " << SqlScript::masked(statement, m_secrets);
        return true;
    }
    const QString error = SqlScript::masked(query.lastError().text(), m_secrets);
    if (statement.startsWith(QLatin1String("--")) && !connectionLost(query.lastError())
        && !MariadbClient::sessionEnded(db)) {
        qWarning().noquote() << m_logName << "Skip executing query " << SqlScript::masked(statement, m_secrets) << error;
        return true;
    }
    ++m_errorCount;
    m_lastError = error;
    qCritical().noquote() << m_logName << "Error executing query " << SqlScript::masked(statement, m_secrets) << error;
    return false;
}
