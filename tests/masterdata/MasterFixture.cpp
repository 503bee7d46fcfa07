/*
 * Sets up and tears down the database world of one test: a scratch database, the column cache read
 * from it, and no cached models. Constructor and destructor both run resetModels, so rows held in
 * memory do not pass from one test to the next. Tests write through exec and execOne on the
 * program's own connection and read back through cli, a separate client process, so they compare
 * what was really stored. The remaining helpers even out how the two engines store and print
 * numbers and times.
 */
#include "MasterFixture.h"

#include "Baza.h"
#include "CardModel.h"
#include "CityModel.h"
#include "CollectionItemModel.h"
#include "CollectionModel.h"
#include "CountryModel.h"
#include "DeliveryTypeModel.h"
#include "DiscountModel.h"
#include "FileModel.h"
#include "IdentityTypeModel.h"
#include "ItemBarcodeModel.h"
#include "ItemGraphModel.h"
#include "ItemImageModel.h"
#include "ItemModel.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "Record.h"
#include "ReportModel.h"
#include "StoredTime.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TaxExemptModel.h"
#include "TaxModel.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

MasterFixture::MasterFixture(DbFixture::Engine engine)
{
    resetModels();
    m_db.reset(new DbFixture(engine));
    if (!m_db->isValid()) {
        m_error = QStringLiteral("database not opened");
        return;
    }
    // The cache is shared by the whole process and may describe an earlier database, so it is
    // emptied before loadSchema fills it.
    Record::clearColumnCache();
    // As the program's start does.
    ItemStock::registerColumnTypes();
    Record::loadSchema();
    // Reached only when the database opened; MASTER_FIXTURE stops the test otherwise and prints
    // m_error.
    m_valid = true;
}

MasterFixture::~MasterFixture()
{
    // Models go while their database is still open. The explicit reset closes the database before
    // the cache is cleared; left to the member's destructor, it would close afterwards.
    resetModels();
    m_db.reset();
    Record::clearColumnCache();
}

bool MasterFixture::exec(const QString &sql)
{
    // A plain split: a semicolon inside a literal or a trigger body would cut the statement in
    // two.
    const QStringList statements = sql.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &statement : statements) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(Baza::instance()->database());
        if (!query.exec(statement)) {
            m_error = query.lastError().text();
            qWarning() << "fixture statement failed:" << statement << m_error;
            // Statements before the failed one stay executed, as no transaction is opened here.
            return false;
        }
    }
    return true;
}

bool MasterFixture::execOne(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    if (query.exec(sql))
        return true;
    m_error = query.lastError().text();
    qWarning() << "fixture statement failed:" << sql << m_error;
    return false;
}

QStringList MasterFixture::cli(const QString &sql) const
{
    QByteArray out;
    int code = -1;
    if (isSqlite()) {
        out = TestEnv::runSqlite({QStringLiteral("-batch"), QStringLiteral("-noheader"), QStringLiteral("-nullvalue"),
                                  QStringLiteral("NULL"), QStringLiteral("-separator"), QStringLiteral("|"), m_db->name(), sql},
                                 QByteArray(), &code);
    } else {
        QStringList args = TestEnv::mariadbClientArgs(m_db->name());
        args << QStringLiteral("-e") << sql;
        out = TestEnv::run(QStringLiteral("mariadb"), args, QByteArray(), &code);
        // Tabs become bars so that both engines give rows of one form.
        out.replace('\t', '|');
    }
    // A marker row instead of an empty list, so that a failed client cannot pass for a query
    // without rows.
    if (code != 0)
        return {QStringLiteral("<client failed>")};
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString MasterFixture::whole(const QString &expression) const
{
    // ROUND comes first because SQLite's cast cuts off the fraction: 149.9999 gives 150, not 149.
    return QStringLiteral("CAST(ROUND(%1) AS %2)").arg(expression, isSqlite() ? QStringLiteral("INTEGER")
                                                                              : QStringLiteral("SIGNED"));
}

QString MasterFixture::stored(const QDateTime &local) const
{
    return isSqlite() ? StoredTime::text(local) : local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString MasterFixture::storedLiteral(const QDateTime &local) const
{
    return QLatin1Char('\'') + stored(local) + QLatin1Char('\'');
}

void MasterFixture::resetModels()
{
    // The group model first: it empties the tree lists that point at
    // items.
    delete CollectionModel::existing();
    delete ItemModel::existing();
    delete CollectionItemModel::existing();
    delete ItemBarcodeModel::existing();
    delete ItemGraphModel::existing();
    delete ItemImageModel::existing();
    delete FileModel::existing();
    delete TaxModel::existing();
    delete TaxExemptModel::existing();
    delete IdentityTypeModel::existing();
    delete CardModel::existing();
    delete SubjectGraphModel::existing();
    delete SubjectModel::existing();
    delete DiscountModel::existing();
    delete ReportModel::existing();
    delete CityModel::existing();
    delete CountryModel::existing();
    delete DeliveryTypeModel::existing();
    delete ItemStockModel::existing();
}

QJsonArray jsonArray(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "test JSON:" << error.errorString() << json;
    // After a parse error this is an empty array, so the caller goes on with no objects.
    return document.array();
}
