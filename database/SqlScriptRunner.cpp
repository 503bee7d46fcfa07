#include "SqlScriptRunner.h"

#include "SqlQuery.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The run's progress as the job centre shows it.
class ScriptProgress
{
public:
    explicit ScriptProgress(int total) { m_total = total; }
    void step() { ++m_completed; }
    void fail(const QString &) { ++m_errors; }
    void finish() {}

private:
    int m_total = 0;
    int m_completed = 0;
    int m_errors = 0;
};

} // namespace

SqlScriptRunner::SqlScriptRunner(const QString &logName, const QStringList &secrets)
    : m_logName(logName)
    , m_secrets(secrets)
{
}

bool SqlScriptRunner::run(const QSqlDatabase &db, const QList<SqlScript::Piece> &pieces)
{
    ScriptProgress progress(pieces.size());
    const bool backslashEscapes = db.driverName() == QLatin1String("QMYSQL");
    QString pending;
    for (const SqlScript::Piece &piece : pieces) {
        QCoreApplication::processEvents();
        if (pending.isEmpty() && piece.text.trimmed().isEmpty()) {
            progress.step();
            continue;
        }
        pending += piece.text;
        if (SqlScript::endsInsideQuotes(pending, backslashEscapes)) {
            // The delimiter was part of a quoted value: put it back as it was.
            pending += piece.delimiter;
            progress.step();
            continue;
        }
        const QString statement = pending.trimmed();
        pending.clear();
        if (!statement.isEmpty() && !execute(db, statement))
            progress.fail(m_lastError);
        progress.step();
    }
    if (!pending.trimmed().isEmpty()) {
        ++m_errorCount;
        m_lastError = QStringLiteral("Nezavrsen navodnik na kraju skripte, upit nije izvrsen");
        progress.fail(m_lastError);
        qCritical().noquote() << m_logName << m_lastError << SqlScript::masked(pending.trimmed(), m_secrets);
    }
    progress.finish();
    return m_errorCount == 0;
}

bool SqlScriptRunner::execute(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = sqlQuery(db);
    if (query.exec(statement)) {
        qDebug().noquote() << m_logName << " Executed SQL: " << SqlScript::masked(statement, m_secrets);
        return true;
    }
    const QString error = query.lastError().text();
    if (statement.startsWith(QLatin1String("--"))) {
        qWarning().noquote() << m_logName << "Skip executing query " << SqlScript::masked(statement, m_secrets) << error;
        return true;
    }
    ++m_errorCount;
    m_lastError = error;
    qCritical().noquote() << m_logName << "Error executing query " << SqlScript::masked(statement, m_secrets) << error;
    return false;
}
