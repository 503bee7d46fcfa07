// Rows, schema cache and model merges on the SQLite file.
#include "RecordDbSuite.h"

#include <QtTest>

class TstSqlite : public RecordDbSuite
{
    Q_OBJECT

public:
    TstSqlite()
        : RecordDbSuite(DbFixture::Sqlite)
    {
    }
};

QTEST_MAIN(TstSqlite)
#include "tst_sqlite.moc"
