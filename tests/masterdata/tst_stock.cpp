// Stock rows and their model: loading by store, item and exclusion mask,
// one item by store, the remote list, the server's rows merged with their
// own ids, and what the columns show.
#include "ItemModel.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"

#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

namespace {

const char *masterRows = "INSERT INTO item (id, code, name, price) VALUES (1, 'G1', 'Guma', 80), (2, 'F2', 'Felna', 45);"
                         "INSERT INTO subject (id, name) VALUES (10, 'Magacin A'), (11, 'Magacin B'), (12, 'Regal 3')";

// Ids 5 twice (two sizes): a table without a key may hold that.
const char *stockRows =
    "INSERT INTO item_stock (id, type_flag, subject_id, location_id, item_id, size, color, quantity, batch, dot) VALUES "
    "(1, NULL, 10, 12, 1, '205', 'crna', 4, 'B1', '1021'), (2, 1, 10, NULL, 1, '195', NULL, 2, NULL, NULL), "
    "(3, 0, 11, NULL, 1, '205', NULL, 0, NULL, NULL), (4, NULL, 11, NULL, 2, NULL, NULL, 7, NULL, NULL), "
    "(5, NULL, 11, NULL, 2, 'M', NULL, 1, NULL, NULL)";

QList<int> ids(const ItemStockModel *model)
{
    QList<int> list;
    for (const Record *row : model->rows)
        list.append(row->id());
    return list;
}

QList<int> ids(const QList<ItemStock *> &rows)
{
    QList<int> list;
    for (const ItemStock *row : rows)
        list.append(row->id());
    return list;
}

QImage imageOf(const QVariant &icon)
{
    return icon.value<QIcon>().pixmap(16, 16).toImage();
}

QImage resource(const char *path)
{
    return QIcon(QLatin1String(path)).pixmap(16, 16).toImage();
}

} // namespace

class TestStock : public QObject
{
    Q_OBJECT

private slots:
    void loadByStoreItemAndMask_data() { DbFixture::addEngineRows(); }
    void loadByStoreItemAndMask()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec(masterRows));
        QVERIFY(db.exec(stockRows));

        // The process-wide model: every row, NULL flags passing any mask.
        // (A stock row is found by its id: the table keeps one row per id.)
        ItemStockModel *all = ItemStockModel::instance();
        QCOMPARE(ids(all), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(static_cast<ItemStock *>(all->rowsById.value(5))->size(), QStringLiteral("M"));
        QCOMPARE(ids(all->indexedRows(2)), (QList<int>{4, 5}));

        // The rows of one item for sale: never a withheld one, in index
        // order, held by a child of the model.
        QScopedPointer<ItemStockModel> sale(all->forItem(1));
        QCOMPARE(sale->parent(), all);
        QCOMPARE(ids(sale.data()), (QList<int>{1, 3}));
        QCOMPARE(sale->rows.first(), all->rowsById.value(1));
        sale.reset();
        QVERIFY(all->rowsById.value(1)->observerCount() == 1);

        // One store, one item, withheld rows excluded.
        ItemStockModel model;
        QSignalSpy stores(&model, &ItemStockModel::stockIdChanged);
        model.setItemId(1);
        model.exclude = ItemStock::Withheld;
        LogCapture log;
        model.load(10);
        QCOMPARE(ids(&model), QList<int>{1});
        QCOMPARE(stores.count(), 1);
        QCOMPARE(model.stockId(), 10);
        QVERIFY2(log.contains(QtDebugMsg, "Učitavanje zaliha za  magacin 10 ,  artikal  1"), qPrintable(log.dump()));

        // Every store, mask 0: the withheld row is listed again.
        model.exclude = {};
        model.load(0);
        QCOMPARE(ids(&model), (QList<int>{1, 2, 3}));
        QCOMPARE(stores.count(), 2);

        // One item by store: of the two rows of store 10 the later one.
        ItemStockModel remote;
        QSignalSpy items(&remote, &ItemStockModel::itemIdChanged);
        remote.loadRemote(1);
        QCOMPARE(items.count(), 1);
        QCOMPARE(remote.rowsById.keys(), (QList<int>{10, 11}));
        QCOMPARE(ids(&remote), (QList<int>{2, 3}));
    }

    void serverRowsKeepTheirIds_data() { DbFixture::addEngineRows(); }
    void serverRowsKeepTheirIds()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec(masterRows));
        QVERIFY(db.exec(stockRows));
        ItemStockModel *model = ItemStockModel::instance();

        // A full synchronisation: 1 changed, 9001 and 9002 new (the server's
        // ids), everything else gone. "price" and "reserve" are no columns
        // here, so they arrive as no value.
        model->update(jsonArray(R"([
            {"id": 1, "type_flag": null, "subject_id": 10, "location_id": 12, "item_id": 1, "size": "205",
             "color": "bijela", "quantity": 3, "batch": "B1", "dot": "1021", "price": 99, "reserve": 1},
            {"id": 9001, "type_flag": 1, "subject_id": 11, "item_id": 2, "quantity": 5.5},
            {"id": 9002, "subject_id": 11, "item_id": 2, "quantity": 1, "produced": "2021-03-10T08:00:00+01:00"},
            {"id": 9002, "subject_id": 10, "item_id": 2, "quantity": 2, "produced": "2021-03-10T08:00:00+01:00"}
        ])"), true);
        QCOMPARE(model->commitErrors, 0);
        QCOMPARE(ids(model), (QList<int>{1, 9001, 9002}));
        QCOMPARE(db.cli("SELECT id, subject_id, item_id, color FROM item_stock ORDER BY id"),
                 (QStringList{"1|10|1|bijela", "9001|11|2|NULL", "9002|10|2|NULL"}));
        QCOMPARE(db.cli(QString("SELECT %1 FROM item_stock WHERE id = 9001").arg(db.whole("quantity * 10"))),
                 QStringList{"55"});

        // The index holds the rows of this array, as the model holds them.
        QCOMPARE(ids(model->indexedRows(2)), (QList<int>{9001, 9002}));
        QCOMPARE(model->indexedRows(2).last(), model->rowsById.value(9002));
        QCOMPARE(ids(model->indexedRows(1)), QList<int>{1});
        QScopedPointer<ItemStockModel> sale(model->forItem(2));
        QCOMPARE(ids(sale.data()), QList<int>{9002});

        auto *first = static_cast<ItemStock *>(model->rowsById.value(1));
        QVERIFY(first->contains("price"));
        QCOMPARE(first->price(), 0.0);
        QCOMPARE(first->quantity(true), 3.0);
        QCOMPARE(static_cast<ItemStock *>(model->rowsById.value(9002))->produced().date(), QDate(2021, 3, 10));

        // A partial array leaves only its rows in the index.
        model->update(jsonArray(R"([{"id": 9001, "type_flag": 1, "subject_id": 11, "item_id": 2, "quantity": 5.5}])"),
                      false);
        QCOMPARE(ids(model), (QList<int>{1, 9001, 9002}));
        QCOMPARE(ids(model->indexedRows(2)), QList<int>{9001});
        QVERIFY(model->indexedRows(1).isEmpty());
    }

    void remoteListAndSignals()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        ItemStockModel model;
        QList<ItemStock *> list;
        for (int id : {70, 0, 70}) {
            auto *row = new ItemStock;
            if (id)
                row->setId(id);
            row->setQuantity(id);
            list.append(row);
        }
        model.setStockList(list);
        QCOMPARE(model.rowsById.keys(), (QList<int>{-3, -2, -1}));
        QCOMPARE(model.rows.first(), list.at(2));
        QCOMPARE(model.rows.last(), list.at(0));
        // The same rows again: still held, not freed in between.
        model.setStockList(list);
        for (ItemStock *row : list)
            QCOMPARE(row->observerCount(), 1);
        model.setStockList({list.at(1)});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(list.at(1)->observerCount(), 1);

        QSignalSpy loading(&model, &ItemStockModel::loading);
        QSignalSpy success(&model, &ItemStockModel::success);
        QSignalSpy error(&model, &ItemStockModel::error);
        model.emitLoading();
        model.emitSuccess();
        model.emitError();
        QCOMPARE(loading.count() + success.count() + error.count(), 3);
        QVERIFY(success.count() == 1 && error.count() == 1);
    }

    void columns()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(masterRows));
        ItemModel::instance();
        ItemStockModel model;
        auto row = [](int id, double quantity) {
            auto *stock = new ItemStock;
            stock->setId(id);
            stock->setItemId(1);
            stock->setSubjectId(10);
            stock->setQuantity(quantity);
            return stock;
        };
        ItemStock *empty = row(1, 0);
        ItemStock *full = row(2, 2);
        full->setReserve(1.5);
        full->setLocationId(12);
        full->setTypeFlag(ItemStock::Withheld);
        full->setProduced(QDateTime(QDate(2021, 3, 10), QTime(9, 0)));
        full->setValue("price", 10.0);
        ItemStock *old = row(0, 1);
        old->setProduced(QDateTime(QDate(1999, 6, 1), QTime(9, 0)));
        model.setStockList({old, full, empty}); // shown: empty, full, old

        QCOMPARE(model.columnCount(), 11);
        const auto cell = [&model](int r, int c, int role = Qt::DisplayRole) { return model.index(r, c).data(role); };
        QCOMPARE(cell(0, 0), QVariant(1));
        QVERIFY(!cell(2, 0).isValid()); // id 0 shows nothing
        QCOMPARE(cell(0, 1).toString(), QStringLiteral("Guma"));
        QCOMPARE(cell(0, 2).toString(), QStringLiteral("Magacin A"));
        QCOMPARE(cell(1, 3).toString(), QStringLiteral("Regal 3"));
        QVERIFY(!cell(0, 3).isValid());

        // Quantity: 2 decimals without the reserve; icons and the store's
        // weight follow it.
        QCOMPARE(full->quantity(true), 3.5);
        QCOMPARE(cell(1, 10).toString(), QStringLiteral("2.00"));
        QCOMPARE(imageOf(cell(1, 10, Qt::DecorationRole)), resource(":/RES/Apply.png"));
        QCOMPARE(imageOf(cell(0, 10, Qt::DecorationRole)), resource(":/RES/Erase.png"));
        QVERIFY(cell(1, 2, Qt::FontRole).value<QFont>().bold());
        QVERIFY(!cell(0, 2, Qt::FontRole).isValid());
        QCOMPARE(imageOf(cell(1, 3, Qt::DecorationRole)), resource(":/RES/Settings.png"));
        QCOMPARE(imageOf(cell(0, 3, Qt::DecorationRole)), resource(":/RES/pallet.png"));
        QVERIFY(!resource(":/RES/pallet.png").isNull());

        // Price: the row's own, else the item's; the stock value counts
        // only own prices.
        QCOMPARE(cell(1, 9).toString(), QStringLiteral("10.00"));
        QCOMPARE(cell(0, 9).toString(), QStringLiteral("80.00"));
        QCOMPARE(model.stockValue(), 20.0);
        QCOMPARE(model.property("stockValue").toDouble(), 20.0);

        // Production: the short date and week with year like a DOT code.
        const QString shortDate = QLocale::system().toString(QDate(2021, 3, 10), QLocale::ShortFormat);
        QCOMPARE(cell(1, 7).toString(), shortDate + " (1021)");
        QVERIFY(cell(2, 7).toString().endsWith(" (22-1)"));
        QVERIFY(!cell(0, 7).isValid() || cell(0, 7).toString().isEmpty());

        QCOMPARE(cell(0, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(cell(0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QVERIFY(!cell(0, 1, Qt::ToolTipRole).isValid());
        const QStringList headers{"ID", "Artikal", "Magacin", "Lokacija", "Serija", "Boja", "Veličina",
                                  "Proizvodnja", "DOT", "Cijena", "Količina"};
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headers.at(c));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

        // An unknown item and store: empty names, price 0.
        auto *stray = new ItemStock;
        stray->setItemId(77);
        model.setStockList({stray});
        QVERIFY(!cell(0, 1).isValid() && !cell(0, 2).isValid());
        QCOMPARE(cell(0, 9).toString(), QStringLiteral("0.00"));
        QVERIFY(!model.index(5, 0).data().isValid());
    }

    void failedLoadKeepsRows()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(masterRows));
        QVERIFY(db.exec(stockRows));
        ItemStockModel model;
        model.load(0);
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(db.exec("DROP TABLE item_stock"));
        LogCapture log;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.load(11);
        QVERIFY(log.contains(QtCriticalMsg, "\"ItemStockModel\" Greska ucitavanja stanja artikala za magacin  11"));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(reset.count(), 0);
        QVERIFY(model.indexedRows(1).isEmpty());
        model.loadRemote(1);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja stanja artikla 1  po magacinima"));
        QCOMPARE(model.rowCount(), 5);
    }
};

QTEST_MAIN(TestStock)
#include "tst_stock.moc"
