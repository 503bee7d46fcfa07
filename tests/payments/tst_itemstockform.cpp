// The remote stock window: bound and unbound, choosing the item, the busy
// state of a running request and the layout after the rows arrive.
#include "FakeStockCore.h"
#include "Item.h"
#include "ItemModel.h"
#include "ItemPicker.h"
#include "ItemStock.h"
#include "ItemStockForm.h"
#include "ItemStockModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "TableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QtTest>

namespace {

QString label(QWidget *form, const char *name)
{
    auto *found = form->findChild<QLabel *>(QLatin1String(name));
    return found ? found->text() : QStringLiteral("<none>");
}

bool enabled(QWidget *form, const char *name)
{
    return form->findChild<QToolButton *>(QLatin1String(name))->isEnabled();
}

// The search dialog answering with the given item (null: accepted with
// nothing chosen) or cancelled.
void pick(int itemId, bool accepted = true)
{
    // The values are captured by copy, because the runner is called after pick() has returned. An
    // id the model does not hold, such as 0, gives a null item.
    ItemPicker::setRunner([itemId, accepted](const QString &) {
        ItemPicker::Choice choice;
        choice.accepted = accepted;
        choice.item = static_cast<Item *>(ItemModel::instance()->rowsById.value(itemId, nullptr));
        return choice;
    });
}

ItemStock *stockRow(int store, const QString &color, double quantity)
{
    // Location, batch and DOT code are left unset, which the check for hidden columns depends on.
    // The store is one of the subjects that init() inserts.
    auto *row = new ItemStock;
    row->setItemId(1);
    row->setSubjectId(store);
    row->setColor(color);
    row->setQuantity(quantity);
    return row;
}

} // namespace

// init() and cleanup() run around every test, so each starts with a new database holding two items
// and two stores.
class TestItemStockForm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db.reset(new MasterFixture(DbFixture::Sqlite));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec("INSERT INTO item (id, code, name, price) VALUES (1, 'G1', 'Guma', 80), (2, 'F2', 'Felna', 45);"
                           "INSERT INTO subject (id, name) VALUES (10, 'Magacin A'), (11, 'Magacin B')"));
        // Comes after the inserts, so that the items are there when the model is asked for.
        ItemModel::instance();
    }
    void cleanup()
    {
        // The runner outlives the test and would otherwise answer searches in the next one.
        ItemPicker::setRunner(nullptr);
        m_db.reset();
    }

    void unboundDialogOnlyLogs()
    {
        ItemStockForm form;
        LogCapture log;
        // setPos() was not called, so there is no model. Refreshing and choosing each log the
        // error once, which makes two in the end, and the picked item is not shown.
        form.refresh();
        QVERIFY(log.contains(QtCriticalMsg, "Nije podesen model podataka"));
        pick(1);
        form.on_select_clicked();
        QCOMPARE(label(&form, "name"), QString());
        QCOMPARE(log.count(QtCriticalMsg, "Nije podesen model podataka"), 2);
    }

    void chooseFetchAndShow()
    {
        // Declared before the form, so the core and its model are destroyed after the form that
        // uses them.
        FakeStockCore core;
        ItemStockModel *model = core.remoteStockModel();
        ItemStockForm form;
        form.setPos(&core);

        // Opened with no line selected: empty labels, the core asked anyway.
        form.refresh();
        // Exactly one request: setPos() alone has not asked for the stock.
        QCOMPARE(core.refreshes, 1);
        QCOMPARE(label(&form, "id"), QString());
        QVERIFY(enabled(&form, "select") && enabled(&form, "refresh"));

        pick(1);
        form.on_select_clicked();
        // Choosing writes the item into the model and then asks the core for its stock, which
        // makes the second request.
        QCOMPARE(model->itemId(), 1);
        QCOMPARE(core.refreshes, 2);
        QCOMPARE(label(&form, "id"), QStringLiteral("1"));
        QCOMPARE(label(&form, "code"), QStringLiteral("G1"));
        QCOMPARE(label(&form, "name"), QStringLiteral("Guma"));

        // The request runs: the buttons lock until its end, either way.
        model->emitLoading();
        QVERIFY(!enabled(&form, "select") && !enabled(&form, "refresh"));
        // The core here only counts requests, so the test plays the answer itself: rows first,
        // then the success signal, since the layout is made from the rows present at that moment.
        model->setStockList({stockRow(10, QStringLiteral("plava"), 2), stockRow(11, QStringLiteral("crna"), 0)});
        model->emitSuccess();
        QVERIFY(enabled(&form, "select") && enabled(&form, "refresh"));
        model->emitLoading();
        model->emitError();
        QVERIFY(enabled(&form, "select") && enabled(&form, "refresh"));

        // Rows without location, batch or DOT code: those columns hidden;
        // the rows sorted by colour.
        auto *table = form.findChild<TableView *>(QStringLiteral("tableView"));
        for (int column : {ItemStockModel::Location, ItemStockModel::Batch, ItemStockModel::Dot})
            QVERIFY2(table->isColumnHidden(column), qPrintable(QString::number(column)));
        QVERIFY(!table->isColumnHidden(ItemStockModel::Store));
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(ItemStockModel::Color));
        const QAbstractItemModel *shown = table->model();
        // The direction is read from the header and not assumed. "crna" sorts before "plava", so
        // it comes first when ascending and last when descending. The rows are read through the
        // table's own model, which is the sorted one.
        const Qt::SortOrder order = table->horizontalHeader()->sortIndicatorOrder();
        const QString first = shown->index(0, ItemStockModel::Color).data().toString();
        QCOMPARE(first, order == Qt::AscendingOrder ? QStringLiteral("crna") : QStringLiteral("plava"));

        // A cancelled search keeps the item and fetches it again.
        LogCapture log;
        pick(0, false);
        form.on_select_clicked();
        QVERIFY(log.contains(QtWarningMsg, "Artikal nije odabran"));
        QCOMPARE(model->itemId(), 1);
        // Three requests so far: the first refresh, the choice, and this cancelled search.
        QCOMPARE(core.refreshes, 3);
        QCOMPARE(label(&form, "code"), QStringLiteral("G1"));

        // An item the item model does not hold shows nothing.
        model->setItemId(77);
        form.paintSelectedItems();
        QCOMPARE(label(&form, "code"), QString());
    }

    void requestSignalsFromAnotherThreadArriveQueued()
    {
        FakeStockCore core;
        ItemStockForm form;
        form.setPos(&core);
        // The signal is emitted in the worker thread while the form lives in the main one, so its
        // handling must be queued and not run in the worker, where widgets may not be touched.
        QThread *worker = QThread::create([&core] { core.remoteStockModel()->emitLoading(); });
        worker->start();
        // wait() blocks without running the event loop. The queued signal is therefore still
        // undelivered at the first check, and the button locks only once QTRY_VERIFY lets events
        // through.
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(enabled(&form, "refresh"));
        QTRY_VERIFY(!enabled(&form, "refresh"));
    }

private:
    QScopedPointer<MasterFixture> m_db;
};

QTEST_MAIN(TestItemStockForm)
#include "tst_itemstockform.moc"
