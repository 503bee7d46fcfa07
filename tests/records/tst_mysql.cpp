// Rows, schema cache and model merges on the test MariaDB server.
#include "RecordDbSuite.h"

#include <QtTest>

class TstMysql : public RecordDbSuite
{
    Q_OBJECT

public:
    TstMysql()
        : RecordDbSuite(DbFixture::Mysql)
    {
    }
};

QTEST_MAIN(TstMysql)
#include "tst_mysql.moc"
