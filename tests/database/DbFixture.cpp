/*
 * Points Baza's static settings at a new database, opens it through Baza's own connection, and
 * records in one flag whether all of that worked. Both constructors keep the same order: old
 * connections go, the settings are assigned, and only then is Baza asked for a connection. Because
 * those settings are shared by the whole process, two fixtures cannot be in use side by side.
 * Queries for checking results can bypass Baza and go through the engine's command line client.
 */
#include "DbFixture.h"

#include "Baza.h"

#include <QFile>
#include <QtTest>

DbFixture::DbFixture(Engine engine)
    : m_engine(engine)
{
    dropConnections();
    // Called before the settings are assigned, so that anything a first call sets up cannot
    // overwrite them.
    Baza::instance();
    Baza::sqlVariables.clear();
    if (engine == Sqlite) {
        m_sqliteFile = m_dir.filePath(QStringLiteral("test.db"));
        Baza::dbType = QStringLiteral("QSQLITE");
        Baza::dbName = m_sqliteFile;
        // The file does not exist yet, and Baza gives a new SQLite file its schema while opening
        // it.
        m_valid = Baza::instance()->database().isOpen();
        return;
    }
    m_mysql.reset(new TestEnv::MysqlDatabase(QStringLiteral("baza")));
    // The fixture is left invalid here, since m_valid starts as false.
    if (!m_mysql->isValid())
        return;
    useMysqlServer(m_mysql->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
    QFile schema(QStringLiteral(":/sql/sql/QMYSQL.sql"));
    // The terms run in order: the schema script is read and run only on an open connection, and
    // one failed statement leaves the fixture invalid.
    m_valid = Baza::instance()->database().isOpen() && schema.open(QIODevice::ReadOnly)
        && Baza::instance()->runScript(QString::fromUtf8(schema.readAll())).clean();
}

DbFixture::DbFixture(Engine engine, const QByteArray &script)
    : m_engine(engine)
{
    dropConnections();
    Baza::instance();
    Baza::sqlVariables.clear();
    // Stays 0 when the script is empty and no client runs, which counts as success.
    int code = 0;
    if (engine == Sqlite) {
        m_sqliteFile = m_dir.filePath(QStringLiteral("script.db"));
        // An existing file gets no schema from Baza, even when it is empty.
        QFile file(m_sqliteFile);
        // Opening for writing is enough to create the file with no bytes in it.
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.close();
        if (!script.isEmpty())
            TestEnv::runSqlite({m_sqliteFile}, script, &code);
        Baza::dbType = QStringLiteral("QSQLITE");
        Baza::dbName = m_sqliteFile;
    } else {
        m_mysql.reset(new TestEnv::MysqlDatabase(QStringLiteral("skripta")));
        if (!m_mysql->isValid())
            return;
        if (!script.isEmpty())
            TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_mysql->name()), script, &code);
        useMysqlServer(m_mysql->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
    }
    if (code != 0)
        qWarning() << "script failed" << code;
    // After a failed script Baza is not asked to open the database at all.
    m_valid = code == 0 && Baza::instance()->database().isOpen();
}

DbFixture::~DbFixture()
{
    // Runs before the members are destroyed, so no connection is still open when the scratch
    // database and the temporary folder go.
    dropConnections();
    Baza::sqlVariables.clear();
}

QString DbFixture::name() const
{
    return m_engine == Sqlite ? m_sqliteFile : m_mysql->name();
}

QSqlDatabase DbFixture::db() const
{
    return Baza::instance()->database();
}

QStringList DbFixture::clientRows(const QString &sql) const
{
    int code = -1;
    QByteArray out;
    if (m_engine == Sqlite)
        out = TestEnv::runSqlite({QStringLiteral("-separator"), QStringLiteral("\t"), m_sqliteFile, sql}, {}, &code);
    else
        out = TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_mysql->name()), sql.toUtf8(), &code);
    if (code != 0)
        qWarning() << "client failed" << code << sql;
    QStringList rows = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // Output "a\nb\n" splits into "a", "b" and "", and the last is dropped; no output gives an
    // empty list. Empty rows at the end of a result are lost the same way.
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

void DbFixture::useMysqlServer(const QString &database, const QString &user, const QString &password)
{
    Baza::dbType = QStringLiteral("QMYSQL");
    Baza::dbHost = TestEnv::mysqlHost();
    Baza::dbPort = QString::number(TestEnv::mysqlPort());
    Baza::dbName = database;
    Baza::dbUsername = user;
    Baza::dbPassword = password;
}

void DbFixture::dropConnections()
{
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        {
            // The handle lives in a block of its own because Qt wants no QSqlDatabase copy left
            // when removeDatabase() is called. The false argument keeps the lookup from opening a
            // closed connection.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void DbFixture::addEngineRows()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("sqlite") << int(Sqlite);
    QTest::newRow("mysql") << int(Mysql);
}

DbFixture::Engine DbFixture::engineOfRow()
{
    // Reads the cell as QFETCH would, so the running test needs the int column that
    // addEngineRows() declares.
    return Engine(*static_cast<int *>(QTest::qData("engine", qMetaTypeId<int>())));
}
