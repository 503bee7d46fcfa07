// The stock of one store from completed documents, on both engines: what
// counts, at which price, the total, and an error instead of a zero total.
#include "LogCapture.h"
#include "MasterFixture.h"
#include "StoreStockForm.h"

#include <QLabel>
#include <QTableView>
#include <QtTest>

namespace {

// Only the columns the view reads, whatever the documents' own schema
// holds by now.
bool documentTables(MasterFixture &db)
{
    const char *common = "DROP TABLE IF EXISTS document_item; DROP TABLE IF EXISTS document;"
                         "CREATE TABLE document (id INT NOT NULL PRIMARY KEY, status VARCHAR(10), "
                         "customer_id INT, supplier_id INT);"
                         "CREATE TABLE document_item (id INT NOT NULL PRIMARY KEY, document_id INT NOT NULL, "
                         "item_id INT NOT NULL, quantity DECIMAL(10,3) NOT NULL, price FLOAT)";
    if (db.isSqlite())
        return db.exec(common);
    return db.exec("SET FOREIGN_KEY_CHECKS = 0") && db.exec(common) && db.exec("SET FOREIGN_KEY_CHECKS = 1");
}

// Group -5 is an item row of type 0; item 5 names an ordinary item as its
// group. Store 10 is home.
const char *rows =
    "INSERT INTO item (id, type_id, collection_id, code, name, price) VALUES (-5, 0, NULL, 'Z', 'Zimske', NULL),"
    " (1, 1, -5, 'G', 'Guma', 80), (2, 1, NULL, 'F', 'Felna', 45), (3, 1, NULL, 'V', 'Ventil', 2),"
    " (4, 1, NULL, 'L', 'Lanac', 10), (5, 1, 1, 'U', 'Ulje', 7);"
    "INSERT INTO document (id, status, customer_id, supplier_id) VALUES (1, 'ok', 10, 20), (2, 'ok', 30, 10),"
    " (3, 'open', 10, 20), (4, 'deleted', 10, 20);"
    "INSERT INTO document_item (id, document_id, item_id, quantity, price) VALUES"
    " (1, 1, 1, 4, 70), (2, 1, 2, 3, 45), (3, 1, 4, 2, 10), (4, 1, 5, 1, 7),"
    " (5, 2, 1, 1, 80), (6, 2, 3, 5, 2), (7, 2, 4, 2, 10),"
    " (8, 3, 2, 100, 45), (9, 4, 1, 50, 80)";

QStringList shownRows(StoreStockForm *form)
{
    const QAbstractItemModel *model = form->findChild<QTableView *>(QStringLiteral("tableView"))->model();
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells{model->index(row, 0).data().toString(), model->index(row, 1).data().toString()};
        for (int column = 2; column < 5; ++column)
            cells << QString::number(model->index(row, column).data().toDouble());
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

QString total(StoreStockForm *form)
{
    return form->findChild<QLabel *>(QStringLiteral("ukupno"))->text();
}

} // namespace

class TestStoreStock : public QObject
{
    Q_OBJECT

private slots:
    void stockOfOneStore_data() { DbFixture::addEngineRows(); }
    void stockOfOneStore()
    {
        MASTER_FIXTURE(db);
        QVERIFY2(documentTables(db), qPrintable(db.error()));
        QVERIFY2(db.exec(rows), qPrintable(db.error()));

        StoreStockForm form(10);
        QVERIFY2(form.lastError().isEmpty(), qPrintable(form.lastError()));
        // Ventil only left the store; Lanac came and went; open and deleted
        // documents count nothing; the item's current price, not the line's.
        // Sorted by group, descending.
        QCOMPARE(shownRows(&form), (QStringList{"Zimske|Guma|80|3|240", "|Felna|45|3|135", "|Lanac|10|0|0",
                                                "|Ulje|7|1|7"}));
        QCOMPARE(total(&form), QStringLiteral("382.00  "));
        const QAbstractItemModel *model = form.findChild<QTableView *>(QStringLiteral("tableView"))->model();
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("kolicina"));

        // A store nothing came into: no rows, worth 0.
        StoreStockForm empty(99);
        QVERIFY(empty.lastError().isEmpty());
        QCOMPARE(shownRows(&empty), QStringList());
        QCOMPARE(total(&empty), QStringLiteral("0.00  "));
    }

    void failedQueryShowsError_data() { DbFixture::addEngineRows(); }
    void failedQueryShowsError()
    {
        MASTER_FIXTURE(db);
        QVERIFY(documentTables(db));
        // Other tables of the schema still point at the lines on MariaDB.
        QVERIFY(db.isSqlite() ? db.exec("DROP TABLE document_item")
                              : db.exec("SET FOREIGN_KEY_CHECKS = 0") && db.exec("DROP TABLE document_item")
                                    && db.exec("SET FOREIGN_KEY_CHECKS = 1"));
        LogCapture log;
        log.setQuiet(true);
        StoreStockForm form(10);
        QVERIFY(!form.lastError().isEmpty());
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja stanja artikala"));
        QVERIFY2(!total(&form).startsWith(QStringLiteral("0.00")), qPrintable(total(&form)));
        QCOMPARE(shownRows(&form), QStringList());
    }
};

QTEST_MAIN(TestStoreStock)
#include "tst_storestock.moc"
