#include "Baza.h"

#include "AdminRight.h"
#include "DisplayNames.h"
#include "FreedMemory.h"
#include "MariadbClient.h"
#include "RootLogin.h"
#include "SqlScript.h"
#include "SqlScriptRunner.h"
#include "SqlTransaction.h"
#include "SqlVariablesDialog.h"
#include "TimeSource.h"
#include "PagedRelationalTableModel.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTextStream>
#include <QThread>

static void initSqlResources()
{
    Q_INIT_RESOURCE(sql);
    Q_INIT_RESOURCE(scripts);
}

QString Baza::dbType = QStringLiteral("QMYSQL");
QString Baza::dbHost = QStringLiteral("localhost");
QString Baza::dbPort = QStringLiteral("3306");
QString Baza::dbName = QStringLiteral("pelkari");
QString Baza::dbUsername = QStringLiteral("pelkari");
QString Baza::dbPassword = QStringLiteral("plunvex");
QString Baza::dbConnectTimeout = QStringLiteral("10");
// InnoDB's own default for a row: one bound for every lock a statement waits for.
QString Baza::dbLockWaitTimeout = QStringLiteral("50");
QString Baza::memoryDbScript = QStringLiteral(":/sql/sql/collector.sql");
QVariantMap Baza::sqlVariables;
QMap<QString, QSqlRelationalTableModel *> &Baza::relationalModels = *new QMap<QString, QSqlRelationalTableModel *>;

namespace {

const QString sqliteSchema = QStringLiteral(":/sql/sql/QSQLITE.sql");

// Thread ids are reused once a thread ends, so a name alone does not prove
// that a connection is ours: this flag does.
thread_local bool t_ownsConnection = false;
thread_local bool t_finishHooked = false;

QString threadName() { return QThread::currentThread()->objectName(); }

QStringList connectionNames() { return QSqlDatabase::connectionNames(); }

void dropConnection(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Identifiers and account names go into set-up statements quoted, never raw.
QString quotedIdentifier(QString name)
{
    return QLatin1Char('`') + name.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

QString localAccount(const QString &user)
{
    return quotedIdentifier(user) + QLatin1String("@`localhost`");
}

// The server's native password hash: the statement carries no password.
QString nativePasswordHash(const QString &password)
{
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    const QByteArray twice = QCryptographicHash::hash(once, QCryptographicHash::Sha1);
    return QLatin1Char('*') + QString::fromLatin1(twice.toHex().toUpper());
}

bool validName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(QChar(0));
}

// MariaDB/MySQL error numbers the set-up treats as "already there".
constexpr int errorDatabaseExists = 1007;
constexpr int errorCreateUserFailed = 1396;
constexpr int errorParse = 1064;
// The server answered and refused the user or has no such database: the
// first-time set-up can help.
constexpr int errorDatabaseAccessDenied = 1044;
constexpr int errorAccessDenied = 1045;
constexpr int errorUnknownDatabase = 1049;
constexpr int errorAccessDeniedNoPassword = 1698;
// No server answered (client errors).
constexpr int errorConnectSocket = 2002;
constexpr int errorConnectHost = 2003;
constexpr int errorUnknownHost = 2005;
constexpr int errorServerGone = 2006;
constexpr int errorServerLost = 2013;

} // namespace

Baza::Baza(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Database"));
}

Baza *Baza::instance()
{
    static Baza *baza = [] {
        initSqlResources();
        return new Baza;
    }();
    return baza;
}

bool Baza::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

QString Baza::connectionName() const
{
    if (onOwnThread())
        return QLatin1String(QSqlDatabase::defaultConnection);
    return QString::number(quintptr(QThread::currentThreadId()), 16);
}

QString Baza::lastError() const
{
    QMutexLocker lock(&m_errorLock);
    return m_lastError;
}

void Baza::setLastError(const QString &error)
{
    QMutexLocker lock(&m_errorLock);
    m_lastError = error;
}

QString Baza::describe(const QSqlDatabase &db)
{
    // One pass: a configured name holding "%4" stays as it is.
    return QStringLiteral("driver=%1 database=%2 host=%3 port=%4 user=%5 open=%6")
        .arg(db.driverName(), db.databaseName(), db.hostName(), QString::number(db.port()), db.userName(),
             db.isOpen() ? QStringLiteral("true") : QStringLiteral("false"));
}

void Baza::removeStaleConnection(const QString &name)
{
    qWarning() << objectName() << "Konekcija" << name << "pripada zavrsenoj niti, uklanjam je";
    QSqlDatabase::removeDatabase(name);
}

bool Baza::hasRootCredentials() const
{
    return qEnvironmentVariableIsSet(rootUserVariable);
}

// The root login replaces the default connection and may open dialogs, so
// it runs only on the main thread, with a person or with given credentials.
bool Baza::setupAllowed() const
{
    if (!onOwnThread())
        return false;
    return hasRootCredentials() || qobject_cast<QApplication *>(QCoreApplication::instance());
}

QSqlDatabase Baza::database()
{
    const QString name = connectionName();
    const bool own = onOwnThread() || t_ownsConnection;
    if (!QSqlDatabase::contains(name) || !own) {
        qWarning() << "Nit nema svoju db konekciju, kreiram novu" << name << threadName();
        // Each further open would wait for the same server again: a failed
        // creation is the answer.
        if (!createThreadConnection())
            return QSqlDatabase::database(name, false);
    }
    if (!QSqlDatabase::contains(name))
        return onOwnThread() ? QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
                             : QSqlDatabase();
    // Never opened by Qt: a connection closed meanwhile, or one the server
    // ended, opens again with its session's settings (the UTC time zone),
    // as a new one does.
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isOpen()) {
        if (!MariadbClient::sessionEnded(db))
            return db;
        if (SqlTransaction::isOpenOn(name)) {
            qWarning() << objectName() << "Server je prekinuo vezu usred transakcije, nova se otvara kad se ona zavrsi"
                       << name;
            return db;
        }
        qWarning() << objectName() << "Server je prekinuo vezu, otvaram novu" << name;
        db.close();
    } else {
        qWarning() << objectName() << "Konekcija nije otvorena, otvaram" << name;
    }
    if (openSession(db))
        return db;
    // Said as a failed first connection says it: the start-up shows it when
    // the server went away under it.
    const QString error = connectFailure(db.lastError());
    qCritical().noquote() << objectName() << "Ne mogu da otvorim novu konekciju" << name << error;
    setLastError(error);
    // Closed, not opened by Qt without the session's settings: every
    // statement on it fails until the next call here opens it.
    return db;
}

bool Baza::createThreadConnection()
{
    const QString name = connectionName();
    if (QSqlDatabase::contains(name)) {
        if (onOwnThread() || t_ownsConnection) {
            qDebug() << objectName() << "Konekcija za nit vec postoji" << name << threadName()
                     << "Aktivne konekcije " << connectionNames();
            return true;
        }
        removeStaleConnection(name);
    }
    qDebug() << objectName() << "Aktivne konekcije " << connectionNames() << "Kreiram konekciju za nit..." << name
             << threadName();
    bool setupDone = false;
    forever {
        if (openConnection(name))
            return true;
        QSqlError error;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            error = db.lastError();
        }
        // A server that does not answer cannot be set up either: say so
        // and ask no root questions.
        const QString text = connectFailure(error);
        if (dbType == QLatin1String("QMYSQL") && serverUnreachable(error)) {
            qCritical().noquote() << objectName() << text;
            setLastError(text);
            return false;
        }
        if (dbType != QLatin1String("QMYSQL") || !serverRefusedLogin(error) || !setupAllowed()
            || (setupDone && hasRootCredentials())) {
            qCritical() << "Greska povezivanja sa serverom" << text;
            setLastError(text);
            return false;
        }
        if (!dbConnectRoot()) {
            qCritical() << "Greska povezivanja sa serverom" << text;
            setLastError(text);
            return false;
        }
        qDebug() << objectName() << "Povezan root korisnik... kreiram bazu";
        if (dbCreateDatabase()) {
            qDebug() << objectName() << "Baza kreirana... pravim korisnika";
            if (dbCreateUser() && dbGrantUser())
                qDebug() << objectName() << "Kreiran korisnik i dodijeljena prava";
        }
        closeThreadConnection();
        setupDone = true;
    }
}

QString Baza::connectFailure(const QSqlError &error)
{
    if (dbType == QLatin1String("QMYSQL") && serverUnreachable(error))
        return QStringLiteral("Server baze podataka %1:%2 nije dostupan: %3").arg(dbHost, dbPort, error.text());
    return location() + QStringLiteral(": ") + error.text();
}

QString Baza::location()
{
    if (dbType == QLatin1String("QSQLITE")) {
        if (dbName == QLatin1String(":memory:"))
            return QStringLiteral("baza u memoriji");
        return QStringLiteral("fajl \"%1\"").arg(QFileInfo(dbName).absoluteFilePath());
    }
    return QStringLiteral("baza \"%1\" na serveru %2:%3").arg(dbName, dbHost, dbPort);
}

QString Baza::connectOptions()
{
    bool ok = false;
    const int seconds = dbConnectTimeout.toInt(&ok);
    // No MYSQL_OPT_RECONNECT: a session the client opened again by itself
    // would lack the settings openSession gives (a TIMESTAMP converted there
    // takes the server's zone), and statements after a lost one would run
    // on. database() opens a lost connection again itself.
    QString options = QStringLiteral("CLIENT_FOUND_ROWS");
    if (ok && seconds > 0)
        options += QStringLiteral(";MYSQL_OPT_CONNECT_TIMEOUT=") + QString::number(seconds);
    return options;
}

bool Baza::serverUnreachable(const QSqlError &error)
{
    switch (error.nativeErrorCode().toInt()) {
    case errorConnectSocket:
    case errorConnectHost:
    case errorUnknownHost:
    case errorServerGone:
    case errorServerLost:
        return true;
    default:
        return false;
    }
}

bool Baza::serverRefusedLogin(const QSqlError &error)
{
    switch (error.nativeErrorCode().toInt()) {
    case errorDatabaseAccessDenied:
    case errorAccessDenied:
    case errorUnknownDatabase:
    case errorAccessDeniedNoPassword:
        return true;
    default:
        return false;
    }
}

bool Baza::openConnection(const QString &name)
{
    qDebug() << "Podesavanje baze podataka - " << dbType;
    QSqlDatabase db = QSqlDatabase::addDatabase(dbType, name);
    if (!onOwnThread()) {
        t_ownsConnection = true;
        if (!t_finishHooked) {
            t_finishHooked = true;
            // Close what the thread left open, so its id can be reused safely.
            connect(QThread::currentThread(), &QThread::finished, [name] {
                if (t_ownsConnection && QSqlDatabase::contains(name))
                    dropConnection(name);
                t_ownsConnection = false;
            });
        }
    }
    if (dbType == QLatin1String("QMYSQL"))
        db.setConnectOptions(connectOptions());
    qDebug() << "Podesavanje parametara za povezivanje";
    db.setHostName(dbHost);
    db.setPort(dbPort.toInt());
    db.setDatabaseName(dbName);
    db.setUserName(dbUsername);
    db.setPassword(dbPassword);
    const bool sqlite = dbType == QLatin1String("QSQLITE");
    const bool memory = dbName == QLatin1String(":memory:");
    if (sqlite && !memory && !QFile::exists(dbName)) {
        qDebug() << "Kreiram bazu is upita";
        if (db.open()) {
            dbExecFile(sqliteSchema);
            db.close();
        }
    }
    qDebug() << "Otvaranje konekcije sa bazom podataka" << describe(db);
    QElapsedTimer timer;
    timer.start();
    if (!openSession(db))
        return false;
    qDebug() << objectName() << "Konekcija otvorena za " << timer.elapsed() << "ms";
    if (sqlite && !memory)
        useWriteAheadLog(db);
    if (sqlite && memory) {
        // Every in-memory database starts empty: give it the schema first.
        dbExecFile(sqliteSchema);
        if (memoryDbScript != sqliteSchema && QFile::exists(memoryDbScript))
            dbExecFile(memoryDbScript);
    }
    return true;
}

bool Baza::openSession(QSqlDatabase &db)
{
    if (!db.open())
        return false;
    if (db.driverName() == QLatin1String("QMYSQL") && !useUtcSession(db)) {
        // A session in another zone would read and write every date-time
        // shifted: none at all is better.
        db.close();
        return false;
    }
    if (db.driverName() == QLatin1String("QMYSQL"))
        boundLockWaits(db);
    return true;
}

void Baza::boundLockWaits(const QSqlDatabase &db)
{
    // A table change waits for every open transaction that has touched the
    // table, on any till, and every statement on the table then waits
    // behind it. The server bounds those waits by a day (a row's by 50 s):
    // a start whose schema step meets another till's open transaction
    // would stand still without a word. Bounded, the statement fails with
    // the server's reason, which the caller tells.
    bool ok = false;
    const int seconds = dbLockWaitTimeout.toInt(&ok);
    if (!ok || seconds <= 0)
        return;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SET SESSION lock_wait_timeout = ?"));
    query.addBindValue(seconds);
    if (!query.exec())
        qWarning().noquote() << objectName() << "Cekanje na zakljucane tabele nije ograniceno:"
                             << query.lastError().text();
}

bool Baza::useUtcSession(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SET time_zone = '+00:00'")))
        return true;
    const QString error = QStringLiteral("Vremenska zona sesije nije postavljena na UTC: ") + query.lastError().text();
    qCritical().noquote() << objectName() << error;
    setLastError(error);
    return false;
}

void Baza::useWriteAheadLog(const QSqlDatabase &db)
{
    // With the write-ahead log a commit is one sync of the log instead of
    // the rollback journal's four syncs and an unlink, and readers on other
    // connections go on while a sale commits. synchronous FULL keeps every
    // commit on the disk before it is reported: a sale reported complete
    // survives a power cut.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qWarning() << objectName() << "SQLite ne radi u WAL modu" << query.lastError().text();
    if (!query.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        qWarning() << objectName() << "SQLite synchronous FULL nije postavljen" << query.lastError().text();
}

void Baza::closeThreadConnection()
{
    if (onOwnThread()) {
        qWarning() << objectName() << "Pokrenuto zatvaranje glavne konekcije, greska?? Aktivne konekcije "
                   << connectionNames();
        return;
    }
    const QString name = connectionName();
    if (QSqlDatabase::contains(name) && t_ownsConnection) {
        qDebug() << objectName() << "Zatvaram konekciju za nit..." << name << threadName() << "Aktivne konekcije "
                 << connectionNames();
        dropConnection(name);
        t_ownsConnection = false;
        return;
    }
    if (QSqlDatabase::contains(name)) {
        removeStaleConnection(name);
        return;
    }
    qWarning() << objectName() << "Konekcija za nit NE postoji" << name << threadName() << "Aktivne konekcije "
               << connectionNames();
}

void Baza::closeAllConnections()
{
    // The shared table models hold the connection; they go first.
    qDeleteAll(relationalModels);
    relationalModels.clear();
    // Worker connections are their threads' to close; the main thread's
    // is the default one. It stays registered: windows that outlive the
    // loop may still hold models on it.
    if (instance()->onOwnThread() && QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
}

void Baza::showFeatures()
{
    const QSqlDatabase db = database();
    const QSqlDriver *driver = db.driver();
    qDebug() << objectName() << "Driver features:";
    static const QList<QPair<QSqlDriver::DriverFeature, const char *>> features = {
        {QSqlDriver::Transactions, "Transactions"},
        {QSqlDriver::QuerySize, "QuerySize"},
        {QSqlDriver::BLOB, "BLOB"},
        {QSqlDriver::Unicode, "Unicode"},
        {QSqlDriver::PreparedQueries, "PreparedQueries"},
        {QSqlDriver::NamedPlaceholders, "NamedPlaceholders"},
        {QSqlDriver::PositionalPlaceholders, "PositionalPlaceholders"},
        {QSqlDriver::LastInsertId, "LastInsertId"},
        {QSqlDriver::BatchOperations, "BatchOperations"},
        {QSqlDriver::SimpleLocking, "SimpleLocking"},
        {QSqlDriver::LowPrecisionNumbers, "LowPrecisionNumbers"},
        {QSqlDriver::EventNotifications, "EventNotifications"},
        {QSqlDriver::FinishQuery, "FinishQuery"},
        {QSqlDriver::MultipleResultSets, "MultipleResultSets"},
        {QSqlDriver::CancelQuery, "CancelQuery"},
    };
    for (const auto &feature : features) {
        const bool has = driver && driver->hasFeature(feature.first);
        const QString line = (has ? QLatin1String(" + QSqlDriver::") : QLatin1String(" - QSqlDriver::"))
            + QLatin1String(feature.second);
        if (!has && feature.first == QSqlDriver::Transactions)
            qCritical().noquote() << line;
        else
            qDebug().noquote() << line;
    }
}

void Baza::dumpConnectionNames()
{
}

bool Baza::dbExec(QString file, QString delimiter)
{
    return runScript(file, delimiter).wentThrough();
}

SqlScriptRun Baza::runScript(QString file, const QString &delimiter, SqlScriptRun::OnFailure onFailure)
{
    SqlScriptRun notRun;
    const QList<SqlScript::Variable> variables = SqlScript::variables(file);
    QStringList secrets;
    if (!variables.isEmpty()) {
        QList<SqlScript::Variable> missing;
        for (const SqlScript::Variable &v : variables) {
            QCoreApplication::processEvents();
            if (!sqlVariables.contains(v.label))
                missing.append(v);
        }
        QMap<QString, QString> asked;
        if (!missing.isEmpty()) {
            // Dialogs exist only on the GUI thread of a GUI program; elsewhere
            // the caller must have supplied every variable.
            if (!onOwnThread() || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
                notRun.reason = QStringLiteral("Nedostaju vrijednosti sql varijabli: ") + missing.first().label;
                qCritical() << objectName() << notRun.reason;
                setLastError(notRun.reason);
                return notRun;
            }
            SqlVariablesDialog dialog(missing);
            if (dialog.exec() != QDialog::Accepted) {
                notRun.reason = QStringLiteral("unos sql varijabli je otkazan");
                return notRun;
            }
            asked = dialog.values();
        }
        QMap<QString, QString> values;
        for (const SqlScript::Variable &v : variables) {
            const QString value = sqlVariables.contains(v.label) ? sqlVariables.value(v.label).toString()
                                                                 : asked.value(v.label);
            const bool secret = SqlScript::isSecretLabel(v.label);
            if (secret && !value.isEmpty())
                secrets << value;
            qDebug() << objectName() << "Sql variabla :" << v.label << " postavljena na "
                     << (secret ? QStringLiteral("***") : value);
            values.insert(v.label, value);
        }
        file = SqlScript::substitute(file, values);
        sqlVariables.clear();
    }
    // Each statement is logged as it runs ("Executed SQL"); the whole text
    // once more here would print a schema twice.
    const QList<SqlScript::Piece> pieces = SqlScript::pieces(file, delimiter);
    qDebug().noquote() << objectName() << " Execute init script:" << pieces.size() << "dijelova," << file.size() << "znakova";
    SqlScriptRunner runner(objectName(), secrets, onFailure);
    const SqlScriptRun run = runner.run(database(), pieces);
    if (!run.wentThrough())
        setLastError(run.reason);
    else if (run.failed > 0)
        setLastError(run.firstError);
    return run;
}

bool Baza::dbExecFile(QString fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return dbExec(QString());
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return dbExec(QString::fromUtf8(bytes), QStringLiteral(";"));
}

bool Baza::dbInitScenario(QString names)
{
    return runScenario(names).wentThrough();
}

SqlScriptRun Baza::runScenario(const QString &names)
{
    QStringList texts;
    const QStringList list = names.split(QLatin1Char(','));
    for (const QString &name : list) {
        QFile file(QStringLiteral(":/sql/sql/") + dbType + QLatin1Char('/') + name.trimmed() + QLatin1String(".sql"));
        QString text;
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        texts << text;
    }
    return runScript(texts.join(QLatin1String(";\n")), QStringLiteral(";"));
}

bool Baza::dbConnectRoot()
{
    if (!setupAllowed()) {
        const QString error = QStringLiteral("Prijava root korisnika moguca je samo na glavnoj niti programa sa GUI-jem");
        qCritical() << objectName() << error;
        setLastError(error);
        return false;
    }
    qDebug() << "Povezivanje sa bazom (root) " << dbType;
    QSqlDatabase db = QSqlDatabase::addDatabase(dbType);
    if (dbType == QLatin1String("QMYSQL"))
        db.setConnectOptions(connectOptions());
    const bool unattended = hasRootCredentials();
    RootLogin *login = unattended ? nullptr : new RootLogin;
    const auto cleanup = qScopeGuard([login] { delete login; });
    forever {
        QString user;
        QString password;
        if (unattended) {
            user = qEnvironmentVariable(rootUserVariable);
            password = qEnvironmentVariable(rootPasswordVariable);
        } else {
            if (!login->ask())
                return false;
            user = login->userName();
            password = login->password();
        }
        db.setHostName(dbHost);
        db.setPort(dbPort.toInt());
        db.setDatabaseName(QString());
        db.setUserName(user);
        db.setPassword(password);
        qDebug() << "Otvaranje konekcije sa bazom podataka (root)" << describe(db);
        if (openSession(db))
            return true;
        qCritical() << objectName() << db.lastError().text();
        setLastError(db.lastError().text());
        if (unattended)
            return false;
    }
}

bool Baza::dbCreateDatabase()
{
    if (!validName(dbName)) {
        qCritical() << objectName() << "Neispravan naziv baze" << dbName;
        return false;
    }
    QSqlQuery query = sqlQuery(database());
    const bool created = query.exec(QStringLiteral("CREATE DATABASE ") + quotedIdentifier(dbName)
                                    + QStringLiteral(" DEFAULT CHARACTER SET utf8 COLLATE utf8_general_ci"));
    if (!created) {
        if (query.lastError().nativeErrorCode().toInt() == errorDatabaseExists)
            qWarning() << objectName() << "Baza vec postoji, ne inicijalizujem je ponovo" << dbName;
        else
            qCritical() << objectName() << query.lastError().text();
    }
    if (!query.exec(QStringLiteral("USE ") + quotedIdentifier(dbName))) {
        qCritical() << objectName() << query.lastError().text();
        setLastError(query.lastError().text());
        return false;
    }
    // Only a database made just now gets the schema.
    if (!created)
        return true;
    return dbExecFile(QStringLiteral(":/sql/sql/") + dbType + QLatin1String(".sql"));
}

bool Baza::dbCreateUser()
{
    if (!validName(dbUsername)) {
        qCritical() << objectName() << "Neispravno korisnicko ime" << dbUsername;
        return false;
    }
    QSqlDatabase db = database();
    QSqlQuery query = sqlQuery(db);
    // An existing account is never dropped: it may serve someone else.
    bool created = query.exec(QStringLiteral("CREATE USER ") + localAccount(dbUsername)
                              + QStringLiteral(" IDENTIFIED BY PASSWORD '") + nativePasswordHash(dbPassword) + QLatin1Char('\''));
    if (!created && query.lastError().nativeErrorCode().toInt() == errorParse) {
        // Servers without the hash form take the password as a literal that
        // the driver escapes for the connection's own quoting rules.
        QSqlField password(QStringLiteral("password"), QVariant::String);
        password.setValue(dbPassword);
        created = query.exec(QStringLiteral("CREATE USER ") + localAccount(dbUsername) + QStringLiteral(" IDENTIFIED BY ")
                             + db.driver()->formatValue(password));
    }
    if (created)
        return true;
    if (query.lastError().nativeErrorCode().toInt() == errorCreateUserFailed) {
        qWarning() << objectName() << "Korisnik vec postoji, ostavljam ga kakav jeste" << dbUsername;
        return true;
    }
    qCritical() << objectName() << query.lastError().text();
    setLastError(query.lastError().text());
    return false;
}

bool Baza::dbGrantUser()
{
    QSqlQuery query = sqlQuery(database());
    if (query.exec(QStringLiteral("GRANT ALL PRIVILEGES ON ") + quotedIdentifier(dbName) + QStringLiteral(".* TO ")
                   + localAccount(dbUsername)))
        return true;
    qCritical() << objectName() << query.lastError().text();
    setLastError(query.lastError().text());
    return false;
}

void Baza::dbDropUser()
{
    QSqlQuery query = sqlQuery(database());
    if (!query.exec(QStringLiteral("DROP USER ") + localAccount(dbUsername)))
        qCritical() << objectName() << "Error executing query " << query.lastQuery() << query.lastError().text();
}

void Baza::dbDropDatabase()
{
    QSqlQuery query = sqlQuery(database());
    if (!query.exec(QStringLiteral("DROP DATABASE ") + quotedIdentifier(dbName)))
        qCritical() << objectName() << "Error executing query " << query.lastQuery() << query.lastError().text();
}

bool Baza::dbDrop()
{
    // Whatever route reaches it (menu, configured call, inspector), only
    // an administrator destroys the database.
    if (!AdminRight::check(objectName(), QStringLiteral("dbDrop")))
        return false;
    if (dbType == QLatin1String("QSQLITE")) {
        // The write-ahead log goes with the file: left behind, its frames
        // would be read into the next database made at the same path.
        QFile::remove(dbName);
        QFile::remove(dbName + QLatin1String("-wal"));
        QFile::remove(dbName + QLatin1String("-shm"));
        QCoreApplication::exit(0);
        return false;
    }
    if (!dbConnectRoot())
        return false;
    const QString own = connectionName();
    const QStringList names = connectionNames();
    for (const QString &name : names) {
        if (name != own)
            QSqlDatabase::removeDatabase(name);
    }
    dbDropUser();
    dbDropDatabase();
    QCoreApplication::exit(0);
    return false;
}

bool Baza::importDatabase()
{
    QFile file(dbName + QLatin1String(".sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCritical() << objectName() << "greska prilikom importa baze" << file.errorString();
        setLastError(file.errorString());
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QSqlDatabase db = database();
    int done = 0;
    int failed = 0;
    QString statement;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        // Keep the line break: a statement's lines may not begin with blanks.
        if (!statement.isEmpty())
            statement += QLatin1Char('\n');
        statement += line;
        if (!line.trimmed().endsWith(QLatin1Char(';')))
            continue;
        QSqlQuery query = sqlQuery(db);
        if (query.exec(statement)) {
            ++done;
        } else {
            ++failed;
            setLastError(query.lastError().text());
            qCritical().noquote() << objectName() << " Greska izvrsavanja upita \r\n" << statement << "\r\n"
                                  << db.lastError().text() << query.lastError().text();
        }
        statement.clear();
    }
    if (!statement.trimmed().isEmpty()) {
        ++failed;
        setLastError(QStringLiteral("Nezavrsen upit na kraju fajla"));
        qCritical().noquote() << objectName() << "Nezavrsen upit na kraju fajla, nije izvrsen:" << statement;
    }
    qDebug() << objectName() << "izvseni upiti (uspjeli/neuspjeli) " << done << "/" << failed;
    return failed == 0;
}

void Baza::migrate()
{
    QSqlQuery query = sqlQuery(database());
    if (!query.exec(QStringLiteral("select * from migration"))) {
        qCritical() << objectName() << query.lastError().text();
        setLastError(query.lastError().text());
        return;
    }
    const int column = query.record().indexOf(QStringLiteral("version"));
    while (query.next()) {
        if (query.value(column).toString() == QLatin1String("init"))
            return;
    }
    const QString schema = QStringLiteral(":/sql/schema.sql");
    if (QFile::exists(schema))
        dbExecFile(schema);
    // Seconds since 1970, bound, so both engines take the same statement.
    query.prepare(QStringLiteral("insert into migration (version, apply_time) VALUES ('init', ?)"));
    query.addBindValue(TimeSource::now().toSecsSinceEpoch());
    if (!execQuery(query))
        qCritical() << objectName() << query.lastError().text();
}

QString Baza::trTableName(QString table)
{
    return DisplayNames::tableName(table);
}

QString Baza::trFieldName(QString table, QString field)
{
    return DisplayNames::fieldName(table, field);
}

QString Baza::trFieldValue(QString table, QString field, QString value)
{
    return DisplayNames::fieldValue(table, field, value);
}

void Baza::translateFieldColumn(QAbstractItemModel *model, const QString &table)
{
    DisplayNames::translateColumns(model, table);
}

QSqlRelationalTableModel *Baza::relationalTableModel(QString table)
{
    return relationalTableModel(table,
                                [](const QSqlDatabase &db) { return new PagedRelationalTableModel(nullptr, db); });
}

QSqlRelationalTableModel *Baza::relationalTableModel(
    const QString &table, const std::function<QSqlRelationalTableModel *(const QSqlDatabase &)> &make)
{
    if (QSqlRelationalTableModel *model = relationalModels.value(table))
        return model;
    if (!onOwnThread())
        qWarning() << objectName() << "relationalTableModel called off the main thread" << table;
    QSqlDatabase db = onOwnThread() ? database() : QSqlDatabase::database();
    QSqlRelationalTableModel *model = make(db);
    model->setTable(table);
    // Rows whose key is empty or dangling stay visible.
    model->setJoinMode(QSqlRelationalTableModel::LeftJoin);
    const QSqlRecord columns = model->record();
    for (int column = 0; column < columns.count(); ++column)
        model->setHeaderData(column, Qt::Horizontal, trFieldName(table, columns.fieldName(column)), Qt::EditRole);
    detectRelations(model);
    model->select();
    relationalModels.insert(table, model);
    return model;
}

void Baza::dropRelationalTableModel(const QString &table)
{
    // Its rows go with it; the next view of the table makes a new one. Its
    // pages and its relations' pages are freed only as its destruction ends.
    if (QSqlRelationalTableModel *model = relationalModels.take(table)) {
        QObject::connect(model, &QObject::destroyed, [] { FreedMemory::giveBackLater(); });
        model->deleteLater();
    }
}

namespace {

// A relation shows the referenced row's "name": a table without one would
// make the whole select fail and the administration show no rows at all
// (item.fiscal_id is the printer's article number, not a fiscal row).
bool hasNameColumn(const QSqlDatabase &db, const QString &table)
{
    return db.record(table).contains(QStringLiteral("name"));
}

} // namespace

void Baza::detectRelations(QSqlRelationalTableModel *m_table)
{
    if (!m_table)
        return;
    QSqlDatabase db = database();
    const QString table = m_table->tableName();
    if (db.driverName() == QLatin1String("QMYSQL")) {
        QSqlQuery query = sqlQuery(db);
        query.prepare(QStringLiteral(
            "SELECT COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME"
            " FROM information_schema.KEY_COLUMN_USAGE"
            " WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? AND REFERENCED_TABLE_SCHEMA = ?"));
        query.addBindValue(dbName);
        query.addBindValue(table);
        query.addBindValue(dbName);
        if (!execQuery(query)) {
            qCritical() << "detect relations error " << query.lastError().text();
            return;
        }
        while (query.next()) {
            const int column = m_table->fieldIndex(query.value(0).toString());
            if (column < 0 || !hasNameColumn(db, query.value(1).toString()))
                continue;
            const QSqlRelation relation(query.value(1).toString(), query.value(2).toString(), QStringLiteral("name"));
            m_table->setRelation(column, relation);
            qDebug() << column << relation.tableName() << relation.indexColumn()
                     << (relation.isValid() ? "true" : "false");
        }
        return;
    }
    const QStringList tables = db.tables();
    const QSqlRecord columns = m_table->record();
    for (int column = 0; column < columns.count(); ++column) {
        const QString field = columns.fieldName(column);
        if (!field.endsWith(QLatin1String("_id")))
            continue;
        const QString referenced = field.left(field.size() - 3);
        if (!tables.contains(referenced) || !hasNameColumn(db, referenced))
            continue;
        qDebug() << " Podesavam relaciju za polje " << table + QLatin1Char('.') + field;
        const QSqlRelation relation(referenced, QStringLiteral("id"), QStringLiteral("name"));
        m_table->setRelation(column, relation);
        qDebug() << (relation.isValid() ? "true" : "false");
    }
}
