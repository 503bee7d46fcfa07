// Both schema scripts must describe the same tables and columns; the
// outside clients read what they really created.
#include "Baza.h"
#include "DbFixture.h"

#include <QtTest>

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Each engine's list is read inside its own scope, so the SQLite fixture is gone before the
    // MySQL one opens.
    void sameTablesAndColumns()
    {
        REQUIRE_MYSQL();
        QStringList sqlite;
        {
            DbFixture fx(DbFixture::Sqlite);
            QVERIFY(fx.isValid());
            sqlite = fx.clientRows("SELECT m.name, p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                                   "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY 1, 2;");
        }
        QStringList mysql;
        {
            DbFixture fx(DbFixture::Mysql);
            QVERIFY(fx.isValid());
            mysql = fx.clientRows("SELECT table_name, column_name FROM information_schema.columns "
                                  "WHERE table_schema = DATABASE() ORDER BY 1, 2;");
        }
        // Two empty or failed listings would compare as equal, so a plausible size is asked for
        // first.
        QVERIFY(sqlite.size() > 20);
        // The engines may differ in letter case and in how they sort it, so the rows are lowered
        // first and then sorted again in one common order.
        auto normalised = [](QStringList rows) {
            for (QString &row : rows)
                row = row.toLower();
            rows.sort();
            return rows;
        };
        QCOMPARE(normalised(sqlite), normalised(mysql));
    }
};

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
