#pragma once

#include "SqlQuery.h"
#include "SqlScriptRun.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <functional>

class QAbstractItemModel;
class QSqlError;
class QSqlRelationalTableModel;

// The process-wide database service: hands every thread its own open
// connection to the installation's database (MySQL/MariaDB or SQLite),
// sets a new MySQL server up on the first start, and runs SQL scripts.
class Baza : public QObject
{
    Q_OBJECT

public:
    static Baza *instance();

    // The calling thread's open connection; a closed one when nothing opens.
    QSqlDatabase database();
    bool createThreadConnection();
    void closeThreadConnection();
    // At the end of the run, on the main thread: deletes the shared table
    // models and closes the main connection.
    static void closeAllConnections();

    // The name under which the calling thread's connection is registered.
    QString connectionName() const;
    // Why the last set-up or script step failed, for callers and tests.
    QString lastError() const;

    // Connection settings, read each time a connection is created.
    static QString dbType;
    static QString dbHost;
    static QString dbPort;
    static QString dbName;
    static QString dbUsername;
    static QString dbPassword;
    // Seconds a MySQL connection attempt may take before it gives up.
    static QString dbConnectTimeout;
    // Seconds a MySQL statement waits for a table that another session
    // holds before it fails.
    static QString dbLockWaitTimeout;
    static QString memoryDbScript;
    // Script variables by label, supplied by the installer.
    static QVariantMap sqlVariables;
    // Never destroyed: the shared models stay reachable until the end. A
    // model whose last window closed is dropped from it.
    static QMap<QString, QSqlRelationalTableModel *> &relationalModels;

    // Where the configured database is, for messages: the SQLite file or
    // the MySQL server with its port and database name.
    static QString location();
    // Why a connection did not open, naming the server or the file: a
    // server that does not answer is said to be unreachable.
    static QString connectFailure(const QSqlError &error);
    // The MySQL connect options of every connection.
    static QString connectOptions();
    // No server answered at the address (refused, no route, time-out).
    static bool serverUnreachable(const QSqlError &error);
    // The server answered and refused the user or lacks the database.
    static bool serverRefusedLogin(const QSqlError &error);

    // Relabels a model's column headers with the display names of a table.
    static void translateFieldColumn(QAbstractItemModel *model, const QString &table);

    // Root credentials for set-ups without a person at the screen.
    static constexpr const char *rootUserVariable = "PELKARI_DB_ROOT_USER";
    static constexpr const char *rootPasswordVariable = "PELKARI_DB_ROOT_PASSWORD";

    // Runs script text as dbExec does and tells how it went: through, with
    // how many failed statements and the first error; stopped, and why; or
    // not run (its variables were not given).
    SqlScriptRun runScript(QString text, const QString &delimiter = QStringLiteral(";"),
                           SqlScriptRun::OnFailure onFailure = SqlScriptRun::GoOn);
    // The scenario scripts named in the comma-separated list, joined, as
    // dbInitScenario runs them.
    SqlScriptRun runScenario(const QString &names);

    // The one model of a table that every view shares, made by `make` when
    // the table has none yet: the record layer gives one that shows and
    // writes date-times in their stored form. Main thread only.
    QSqlRelationalTableModel *relationalTableModel(const QString &table,
                                                   const std::function<QSqlRelationalTableModel *(const QSqlDatabase &)> &make);
    // Forgets the table's shared model once no view shows it: it is deleted
    // with the rows it read.
    void dropRelationalTableModel(const QString &table);

signals:
    void napraviTabele();

public slots:
    void showFeatures();
    void dumpConnectionNames();

    bool dbExec(QString file, QString delimiter = QStringLiteral(";"));
    bool dbExecFile(QString fileName);
    bool dbInitScenario(QString names);
    bool dbConnectRoot();
    bool dbCreateDatabase();
    bool dbCreateUser();
    bool dbGrantUser();
    void dbDropUser();
    void dbDropDatabase();
    bool dbDrop();
    bool importDatabase();
    void migrate();

    // Display names of tables, fields and stored values (context "Baza").
    QString trTableName(QString table);
    QString trFieldName(QString table, QString field);
    QString trFieldValue(QString table, QString field, QString value);
    // The one model of a table that every view shares; main thread only.
    QSqlRelationalTableModel *relationalTableModel(QString table);
    void detectRelations(QSqlRelationalTableModel *m_table);

private:
    explicit Baza(QObject *parent = nullptr);

    bool onOwnThread() const;
    bool hasRootCredentials() const;
    bool setupAllowed() const;
    bool openConnection(const QString &name);
    void useWriteAheadLog(const QSqlDatabase &db);
    // MariaDB sessions run in UTC: DATETIME columns hold UTC (StoredTime),
    // and NOW(), column defaults and TIMESTAMP columns must agree with them.
    bool useUtcSession(const QSqlDatabase &db);
    void boundLockWaits(const QSqlDatabase &db);
    // Opens a connection and gives it the session settings every one needs;
    // false, and closed, when either fails.
    bool openSession(QSqlDatabase &db);
    void initNewSqliteFile(const QString &name);
    void removeStaleConnection(const QString &name);
    static QString describe(const QSqlDatabase &db);
    void setLastError(const QString &error);

    mutable QMutex m_errorLock;
    QString m_lastError;
};
