/*
 * Prepares the database that the record tests run on and gives them a second way to look into it.
 * open() must come first: it fixes the time zone, registers the date-time column, fills in the
 * static settings of Baza, connects, creates rt_item and loads the schema. After that exec() and
 * reset() work on Baza's main connection, while cli() starts a separate client process, so it sees
 * what the engine has committed and not what the driver or a record remembers. A failure returns
 * false with its text in m_error; success does not clear an older text.
 */
#include "DbFixture.h"

#include "Baza.h"
#include "Record.h"
#include "TestEnv.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <ctime>

void DbFixture::pinTimeZone()
{
    // POSIX zone strings count westward, so CET-1 is one hour ahead of UTC. Summer time runs from
    // the last Sunday in March to the last Sunday in October, and 14:03:11 on 1 July is 12:03:11
    // UTC. The rule is spelled out in full, so no zone database is needed for it.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Makes the C library read the changed TZ.
    tzset();
}

DbFixture::DbFixture(Engine engine)
    : m_engine(engine)
{
}

// Defined here because the header only forward-declares the classes held by the unique_ptr
// members, and deleting them needs the full types.
DbFixture::~DbFixture() = default;

bool DbFixture::open()
{
    pinTimeZone();
    // The date-time column is registered before the schema is read, as the
    // start sequence does for the documents' issue date.
    Record::registerColumnType(QStringLiteral("rt_item"), QStringLiteral("created"), QMetaType::QDateTime);

    if (m_engine == Sqlite) {
        // The directory and the database file in it are removed together with the fixture.
        m_dir.reset(new QTemporaryDir);
        m_file = m_dir->filePath(QStringLiteral("records.db"));
        Baza::dbType = QStringLiteral("QSQLITE");
        Baza::dbName = m_file;
    } else {
        if (!TestEnv::hasMysql()) {
            m_error = QStringLiteral("no MariaDB test server");
            return false;
        }
        m_mysql.reset(new TestEnv::MysqlDatabase(QStringLiteral("records")));
        if (!m_mysql->isValid()) {
            m_error = QStringLiteral("scratch database not created");
            return false;
        }
        Baza::dbType = QStringLiteral("QMYSQL");
        Baza::dbHost = TestEnv::mysqlHost();
        Baza::dbPort = QString::number(TestEnv::mysqlPort());
        Baza::dbName = m_mysql->name();
        Baza::dbUsername = TestEnv::mysqlUser();
        Baza::dbPassword = TestEnv::mysqlPassword();
    }
    // The Baza settings have to be assigned before this point, where the connection is asked for.
    QSqlDatabase db = Baza::instance()->database();
    if (!db.isOpen()) {
        m_error = db.lastError().text();
        return false;
    }
    // Both statements must keep the same columns in the same order, because the tests compare
    // column lists. Only the auto-numbering, the integer spelling and the table options differ.
    const QString item = m_engine == Sqlite
        ? QStringLiteral("CREATE TABLE rt_item (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(100), price DOUBLE, "
                         "qty INTEGER, barcode VARCHAR(50), created DATETIME, day DATE, version INTEGER, active INTEGER, "
                         "property TEXT, pin VARCHAR(20))")
        : QStringLiteral("CREATE TABLE rt_item (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), price DOUBLE, "
                         "qty INT, barcode VARCHAR(50), created DATETIME, day DATE, version INT, active INT, "
                         "property TEXT, pin VARCHAR(20)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    if (!exec(item))
        return false;
    // Runs after the CREATE so that rt_item is among the tables read.
    Record::loadSchema();
    return true;
}

bool DbFixture::exec(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    if (!query.exec(sql)) {
        m_error = query.lastError().text();
        qWarning() << "fixture statement failed:" << sql << m_error;
        return false;
    }
    return true;
}

// The result covers the DELETE alone. Numbering does not restart on either engine, so tests must
// not expect the next id to be 1.
bool DbFixture::reset()
{
    exec(QStringLiteral("DROP TRIGGER IF EXISTS rt_item_guard"));
    return exec(QStringLiteral("DELETE FROM rt_item"));
}

// Only an UPDATE that sets the name to 'fail' is refused; inserts pass. The statement fails
// without ending the surrounding transaction, so other rows of a batch can still be committed. The
// trigger stays until reset().
bool DbFixture::addFailingTrigger()
{
    if (m_engine == Sqlite)
        return exec(QStringLiteral("CREATE TRIGGER rt_item_guard BEFORE UPDATE ON rt_item WHEN NEW.name = 'fail' "
                                   "BEGIN SELECT RAISE(ABORT, 'odbijeno'); END"));
    return exec(QStringLiteral("CREATE TRIGGER rt_item_guard BEFORE UPDATE ON rt_item FOR EACH ROW BEGIN "
                               "IF NEW.name = 'fail' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'odbijeno'; "
                               "END IF; END"));
}

QStringList DbFixture::cli(const QString &sql) const
{
    QByteArray out;
    int code = -1;
    if (m_engine == Sqlite) {
        out = TestEnv::runSqlite({QStringLiteral("-batch"), QStringLiteral("-noheader"), QStringLiteral("-nullvalue"),
                                  QStringLiteral("NULL"), QStringLiteral("-separator"), QStringLiteral("|"), m_file, sql},
                                 QByteArray(), &code);
    } else {
        QStringList args = TestEnv::mariadbClientArgs(m_mysql->name());
        args << QStringLiteral("-e") << sql;
        out = TestEnv::run(QStringLiteral("mariadb"), args, QByteArray(), &code);
        out.replace('\t', '|');
    }
    // A failed client run becomes a line of its own, so a comparison shows it instead of an empty
    // result.
    if (code != 0)
        return {QStringLiteral("<client failed>")};
    // Dropping empty parts removes the one after the last newline, but also a row whose only
    // column is an empty string.
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}
