/*
 * Sets up a small database for the admin tests on SQLite or MySQL and reads it back for them.
 * Schema and rows go in through the engine's command line client, and the static settings of Baza
 * are pointed at the result only after that has worked. Shared models and the column cache can
 * outlive a fixture, so both constructor and destructor clear them along with the connections.
 * m_valid is set as the last step, so an early return leaves it untouched.
 */
#include "AdminDbFixture.h"

#include "Baza.h"
#include "Record.h"

#include <QSqlDatabase>
#include <QSqlRelationalTableModel>
#include <QtTest>

namespace {

// The tables item, subject and tax have companions named after them, in differing sets.
// TAX_PROPERTY is in capitals, and tax_graph is a view in which a tax is its own parent and child:
// tax 1 shows as layer PDV 21, parent 1, child 1.
const char *sqliteSchema = R"(
CREATE TABLE collection (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);
CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, collection_id INTEGER, price REAL);
CREATE TABLE item_property (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER NOT NULL, name TEXT, value TEXT, note TEXT);
CREATE TABLE item_graph (id INTEGER PRIMARY KEY AUTOINCREMENT, layer TEXT, parent_id INTEGER, child_id INTEGER, name TEXT, weight INTEGER);
CREATE TABLE item_history (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER, changed TEXT);
CREATE TABLE item_translation (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER, text TEXT);
CREATE TABLE subject (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);
CREATE TABLE subject_history (id INTEGER PRIMARY KEY AUTOINCREMENT, subject_id INTEGER);
CREATE TABLE subject_translation (id INTEGER PRIMARY KEY AUTOINCREMENT, subject_id INTEGER);
CREATE TABLE tax (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, percent REAL);
CREATE TABLE TAX_PROPERTY (id INTEGER PRIMARY KEY AUTOINCREMENT, tax_id INTEGER, name TEXT, value TEXT);
CREATE VIEW tax_graph AS SELECT id, name AS layer, id AS parent_id, id AS child_id FROM tax;
)";

// Tables are created in the order their foreign keys need: collection before item, item before
// item_property. With these keys, which the SQLite schema does not have, a collection in use
// cannot be deleted, while deleting an item removes its properties too.
const char *mysqlSchema = R"(
CREATE TABLE collection (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100)) ENGINE=InnoDB;
CREATE TABLE item (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), collection_id INT NULL, price DOUBLE,
  FOREIGN KEY (collection_id) REFERENCES collection(id)) ENGINE=InnoDB;
CREATE TABLE item_property (id INT AUTO_INCREMENT PRIMARY KEY, item_id INT NOT NULL, name VARCHAR(100), value VARCHAR(100), note VARCHAR(100),
  FOREIGN KEY (item_id) REFERENCES item(id) ON DELETE CASCADE) ENGINE=InnoDB;
CREATE TABLE item_graph (id INT AUTO_INCREMENT PRIMARY KEY, layer VARCHAR(100), parent_id INT NULL, child_id INT NULL, name VARCHAR(100), weight INT) ENGINE=InnoDB;
CREATE TABLE item_history (id INT AUTO_INCREMENT PRIMARY KEY, item_id INT, changed VARCHAR(100)) ENGINE=InnoDB;
CREATE TABLE item_translation (id INT AUTO_INCREMENT PRIMARY KEY, item_id INT, text VARCHAR(100)) ENGINE=InnoDB;
CREATE TABLE subject (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100)) ENGINE=InnoDB;
CREATE TABLE subject_history (id INT AUTO_INCREMENT PRIMARY KEY, subject_id INT) ENGINE=InnoDB;
CREATE TABLE subject_translation (id INT AUTO_INCREMENT PRIMARY KEY, subject_id INT) ENGINE=InnoDB;
CREATE TABLE tax (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100) NOT NULL, percent DOUBLE) ENGINE=InnoDB;
CREATE TABLE TAX_PROPERTY (id INT AUTO_INCREMENT PRIMARY KEY, tax_id INT, name VARCHAR(100), value VARCHAR(100)) ENGINE=InnoDB;
CREATE VIEW tax_graph AS SELECT id, name AS layer, id AS parent_id, id AS child_id FROM tax;
)";

// The same rows for both engines. Names with quotes, percent signs and
// underscores check that filters search literally.
const char *rows = R"(
INSERT INTO collection (id, name) VALUES (1, 'Pića'), (2, 'Hrana');
INSERT INTO item (id, name, collection_id, price) VALUES
  (1, 'Kafa', 1, 1.5), (2, 'Čaj', 1, 1.2), (3, 'Sendvič', 2, 3.0),
  (4, '50% popust', NULL, 0), (5, 'Rock''n''roll', 2, 2.0), (6, '50 popust', NULL, 0),
  (7, 'O''Brien 10%', NULL, 1.0), (8, NULL, NULL, 0.5), (9, 'a_b', NULL, 1.0), (10, 'axb', NULL, 1.0);
INSERT INTO item_property (id, item_id, name, value, note) VALUES
  (1, 1, 'boja', 'crna', 'x'), (2, 1, 'aroma', 'jaka', 'y'), (3, 2, 'boja', 'zelena', 'z');
INSERT INTO item_graph (layer, parent_id, child_id, name, weight) VALUES
  ('grupe', NULL, 1, 'e1', 1), ('grupe', 1, 2, 'e2', 1), ('grupe', 1, 3, 'e3', 1), ('grupe', 99, 5, 'e4', 1),
  ('pristup', NULL, 3, 'e5', 1),
  ('50%''x', NULL, 6, 'e6', 1), ('50x', NULL, 4, 'e7', 1),
  ('ciklus', 1, 2, 'e8', 1), ('ciklus', 2, 1, 'e9', 1),
  ('grupe', 3, 77, 'dangling', 1);
INSERT INTO subject (id, name) VALUES (1, 'Kupac d.o.o.');
INSERT INTO tax (id, name, percent) VALUES (1, 'PDV 21', 21), (2, 'PDV 7', 7);
)";

} // namespace

AdminDbFixture::AdminDbFixture(Engine engine)
    : m_engine(engine)
{
    forgetConnections();
    Baza::instance();
    Baza::sqlVariables.clear();
    if (engine == Sqlite) {
        m_sqliteFile = m_dir.filePath(QStringLiteral("admin.db"));
        // The tables have to exist before the rows go in, and the first failure stops the setup.
        // Returning here leaves dbType and dbName as they were. fromUtf8() keeps names such as Čaj
        // intact.
        if (!clientExec(QString::fromUtf8(sqliteSchema)) || !clientExec(QString::fromUtf8(rows)))
            return;
        Baza::dbType = QStringLiteral("QSQLITE");
        Baza::dbName = m_sqliteFile;
    } else {
        m_mysql.reset(new TestEnv::MysqlDatabase(QStringLiteral("admin")));
        if (!m_mysql->isValid())
            return;
        if (!clientExec(QString::fromUtf8(mysqlSchema)) || !clientExec(QString::fromUtf8(rows)))
            return;
        DbFixture::useMysqlServer(m_mysql->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
    }
    m_valid = Baza::instance()->database().isOpen();
}

AdminDbFixture::~AdminDbFixture()
{
    // Runs before the members are destroyed, so the connections are dropped before m_dir and
    // m_mysql go.
    forgetConnections();
}

// Returns one string per output line, with columns split by tabs. The SQLite options make NULL and
// the separator look like the output of the mariadb client, so one expected list can serve both
// engines: item 8, which has no name, reads 8, a tab and NULL.
QStringList AdminDbFixture::clientRows(const QString &sql) const
{
    int code = -1;
    QByteArray out;
    if (m_engine == Sqlite)
        out = TestEnv::runSqlite({QStringLiteral("-separator"), QStringLiteral("\t"), QStringLiteral("-nullvalue"),
                                  QStringLiteral("NULL"), m_sqliteFile, sql},
                                 {}, &code);
    else
        out = TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_mysql->name()), sql.toUtf8(), &code);
    if (code != 0)
        qWarning() << "client failed" << code << sql;
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // The output ends in a newline, which split() turns into an empty last element: two rows give
    // three parts, and the third is removed here.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool AdminDbFixture::clientExec(const QString &sql) const
{
    int code = -1;
    QByteArray out;
    if (m_engine == Sqlite)
        out = TestEnv::runSqlite({m_sqliteFile}, sql.toUtf8(), &code);
    else
        out = TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_mysql->name()), sql.toUtf8(), &code);
    if (code != 0)
        qWarning() << "client failed" << code << out;
    return code == 0;
}

// Shared models and cached columns belong to the connection they were made
// on; each fixture starts without them.
void AdminDbFixture::forgetConnections()
{
    // The models are deleted before dropConnections(), because Qt warns when a connection is
    // removed while still in use. clear() then takes the dangling pointers out of the container.
    qDeleteAll(Baza::relationalModels);
    Baza::relationalModels.clear();
    Record::clearColumnCache();
    DbFixture::dropConnections();
}
