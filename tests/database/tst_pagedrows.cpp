// Lists read a page at a time: scrolled to their end they list every row
// once, in the order the query sorts them over the whole table; no statement
// is left reading after a page; a write from another connection between two
// pages neither locks the list's connection out nor shows a row twice.
#include "Baza.h"
#include "DbFixture.h"
#include "PagedQueryModel.h"
#include "PagedRelationalTableModel.h"
#include "PagedTable.h"
#include "SqlQuery.h"
#include "SqliteClient.h"
#include "TestEnv.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const int rowCount = 700; // close to three pages

QStringList ids(const QString &statement)
{
    QStringList found;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    if (!query.exec(statement))
        return {query.lastError().text()};
    while (query.next())
        found << query.value(0).toString();
    return found;
}

QStringList reading()
{
    return SqliteClient::activeStatements(Baza::instance()->database());
}

// The rows a view reaches by scrolling to the end, page by page; each page
// must leave nothing reading.
QStringList scrolledIds(QAbstractItemModel *model, int column, QString *left)
{
    while (model->canFetchMore(QModelIndex())) {
        const int before = model->rowCount();
        model->fetchMore(QModelIndex());
        if (left->isEmpty() && !reading().isEmpty())
            *left = reading().join(QStringLiteral(" | "));
        if (model->rowCount() == before)
            break;
    }
    QStringList found;
    for (int row = 0; row < model->rowCount(); ++row)
        found << model->index(row, column).data().toString();
    return found;
}

} // namespace

class TestPagedRows : public QObject
{
    Q_OBJECT

    // Rows of several pages, with scores that tie and scores that are NULL.
    static bool fill()
    {
        QSqlQuery query = sqlQuery(Baza::instance()->database());
        if (!query.exec(QStringLiteral("CREATE TABLE paged_row (id INT NOT NULL PRIMARY KEY, name VARCHAR(40), "
                                       "score INT NULL, subject_id INT NULL)")))
            return false;
        QSqlDatabase db = Baza::instance()->database();
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO paged_row (id, name, score, subject_id) VALUES (?, ?, ?, ?)"));
        for (int id = 1; id <= rowCount; ++id) {
            query.addBindValue(id);
            query.addBindValue(QStringLiteral("r%1").arg(id * 37 % 1000, 3, 10, QLatin1Char('0')));
            query.addBindValue(id % 13 == 0 ? QVariant(QVariant::Int) : QVariant(id * 7 % 50));
            query.addBindValue(id % 3 == 0 ? QVariant(QVariant::Int) : QVariant(id % 2 + 1));
            if (!query.exec())
                return false;
        }
        return db.commit()
            && query.exec(QStringLiteral("INSERT INTO subject (id, name) VALUES (1, 'Prvi'), (2, 'Drugi'), (3, 'Treci')"));
    }

private slots:
    // Scrolled to its end, a list shows every row once, in the query's order
    // over all rows: the last row by a column comes first when the list is
    // sorted by it descending.
    void everyRowInOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("order");
        for (const char *engine : {"sqlite", "mysql"}) {
            for (const char *kind : {"query", "table", "relational"}) {
                const auto row = [&](const char *what, const char *column, Qt::SortOrder order) {
                    QTest::addRow("%s %s %s", engine, kind, what)
                        << QString::fromLatin1(kind) << QString::fromLatin1(column) << int(order);
                };
                row("by key", "", Qt::AscendingOrder);
                row("by score", "score", Qt::AscendingOrder);
                row("by score descending", "score", Qt::DescendingOrder);
                row("by name descending", "name", Qt::DescendingOrder);
            }
        }
    }
    void everyRowInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(int, order);
        const bool mysql = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("mysql"));
        if (mysql)
            REQUIRE_MYSQL();
        DbFixture db(mysql ? DbFixture::Mysql : DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill());

        const QString direction = order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
        const QString expectedOrder = column.isEmpty() ? QStringLiteral("id") : column + direction + QStringLiteral(", id") + direction;
        const QStringList expected = ids(QStringLiteral("SELECT id FROM paged_row ORDER BY ") + expectedOrder);
        QCOMPARE(expected.size(), rowCount);

        std::unique_ptr<QSqlQueryModel> model;
        if (kind == QLatin1String("query")) {
            auto *query = new PagedQueryModel;
            query->setSource(QStringLiteral("SELECT id, name, score FROM paged_row WHERE id > :none"), {QStringLiteral("id")});
            QVERIFY2(query->select({{QStringLiteral(":none"), 0}}), qPrintable(query->lastError().text()));
            if (!column.isEmpty())
                query->sort(query->record().indexOf(column), Qt::SortOrder(order));
            model.reset(query);
        } else {
            QSqlTableModel *table = kind == QLatin1String("table")
                ? static_cast<QSqlTableModel *>(new PagedTable<QSqlTableModel>(nullptr, Baza::instance()->database()))
                : new PagedRelationalTableModel(nullptr, Baza::instance()->database());
            table->setTable(QStringLiteral("paged_row"));
            if (auto *relational = qobject_cast<QSqlRelationalTableModel *>(table)) {
                relational->setJoinMode(QSqlRelationalTableModel::LeftJoin);
                relational->setRelation(3, QSqlRelation(QStringLiteral("subject"), QStringLiteral("id"),
                                                        QStringLiteral("name")));
            }
            if (!column.isEmpty())
                table->setSort(table->fieldIndex(column), Qt::SortOrder(order));
            QVERIFY2(table->select(), qPrintable(table->lastError().text()));
            model.reset(table);
        }
        // One page was read, and nothing reads on.
        QVERIFY(model->rowCount() < rowCount);
        QVERIFY2(reading().isEmpty(), qPrintable(reading().join(QStringLiteral(" | "))));
        QString left;
        QCOMPARE(scrolledIds(model.get(), 0, &left), expected);
        QVERIFY2(left.isEmpty(), qPrintable(left));
        if (kind == QLatin1String("relational")) {
            // The relation shows the related row's name, or nothing.
            QCOMPARE(model->index(0, 3).data().toString(), expected.first().toInt() % 3 == 0 ? QString()
                     : expected.first().toInt() % 2 ? QStringLiteral("Drugi") : QStringLiteral("Prvi"));
        }
    }

    // Another program writes rows before and after the list's last row and
    // changes a row already shown, between two pages: the list's connection can
    // still write, the next pages show no row twice, and a row written after
    // the last one read is listed.
    void outsideWriteBetweenPages_data() { DbFixture::addEngineRows(); }
    void outsideWriteBetweenPages()
    {
        ENGINE_FIXTURE(db);
        QVERIFY(fill());
        PagedQueryModel model;
        // Its first source's values are bound in the form of its engine
        // (dates on SQLite as the stored text): known before that source.
        QCOMPARE(model.database().driver()->dbmsType(), Baza::instance()->database().driver()->dbmsType());
        model.setSource(QStringLiteral("SELECT id, name, score FROM paged_row"), {QStringLiteral("id")});
        model.setDefaultOrder(QStringLiteral("name"), Qt::AscendingOrder);
        QVERIFY2(model.select({}), qPrintable(model.lastError().text()));
        const int firstPage = model.rowCount();
        QVERIFY(firstPage < rowCount);
        const QString lastShown = model.index(firstPage - 1, 1).data().toString();

        QCOMPARE(db.clientRows(QStringLiteral("INSERT INTO paged_row (id, name) VALUES (9001, 'a-before'), (9002, 'z-after'); "
                                              "UPDATE paged_row SET score = 1 WHERE name = '%1';")
                                   .arg(lastShown)),
                 QStringList());
        {
            // The list's own connection writes as the till would.
            QSqlQuery write = sqlQuery(Baza::instance()->database());
            QVERIFY2(Baza::instance()->database().transaction(), qPrintable(Baza::instance()->database().lastError().text()));
            QVERIFY2(write.exec(QStringLiteral("INSERT INTO paged_row (id, name) VALUES (9003, 'zzz-own')")),
                     qPrintable(write.lastError().text()));
            QVERIFY2(Baza::instance()->database().commit(), qPrintable(Baza::instance()->database().lastError().text()));
        }

        QString left;
        const QStringList listed = scrolledIds(&model, 0, &left);
        QVERIFY2(left.isEmpty(), qPrintable(left));
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), listed.size());
        QVERIFY(listed.contains(QStringLiteral("9002")));
        QVERIFY(listed.contains(QStringLiteral("9003")));
        QVERIFY(!listed.mid(firstPage).contains(QStringLiteral("9001")));
        // Every row but the one written before the pages read is listed once.
        QCOMPARE(listed.size(), rowCount + 2);
    }

    // The relational model reads no related table whole: a key written is
    // taken when the related table holds it, an edited cell shows the related
    // row's name, and the relation's own model reads in pages too, only the
    // columns that pick a row.
    void relationsWithoutWholeReads()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill());
        QSqlQuery more = sqlQuery(Baza::instance()->database());
        QVERIFY(more.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                         "INSERT INTO subject (id, name) SELECT i, 'S' || i FROM n")));
        PagedRelationalTableModel model(nullptr, Baza::instance()->database());
        model.setTable(QStringLiteral("paged_row"));
        model.setJoinMode(QSqlRelationalTableModel::LeftJoin);
        model.setRelation(3, QSqlRelation(QStringLiteral("subject"), QStringLiteral("id"), QStringLiteral("name")));
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        QVERIFY(model.select());

        QSqlTableModel *subjects = model.relationModel(3);
        QVERIFY(subjects);
        QVERIFY(subjects->rowCount() < 600);
        // Of each related row only what picks it: its key and its name.
        QCOMPARE(subjects->record().count(), 2);
        QCOMPARE(subjects->record().fieldName(subjects->fieldIndex(QStringLiteral("name"))), QStringLiteral("name"));
        QCOMPARE(subjects->index(0, subjects->fieldIndex(QStringLiteral("id"))).data().toInt(), 1);
        QVERIFY(subjects->canFetchMore());
        QVERIFY2(reading().isEmpty(), qPrintable(reading().join(QStringLiteral(" | "))));

        const QModelIndex cell = model.index(0, 3);
        QVERIFY(!model.setData(cell, 100000));
        QVERIFY(model.setData(cell, 599));
        QCOMPARE(cell.data().toString(), QStringLiteral("S599"));
        QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
        QCOMPARE(ids(QStringLiteral("SELECT subject_id FROM paged_row WHERE id = 1")), QStringList{QStringLiteral("599")});
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("S599"));
        QVERIFY2(reading().isEmpty(), qPrintable(reading().join(QStringLiteral(" | "))));
    }
};

QTEST_GUILESS_MAIN(TestPagedRows)
#include "tst_pagedrows.moc"
