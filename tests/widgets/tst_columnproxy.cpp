/*
 * Checks a proxy that shows several source columns as one and filters on a chosen set of source
 * columns. Each test builds the same small table of three rows and eleven columns, makes it the
 * proxy's source, sets the public fields columnMap and filterColumns, and reads the result back
 * through the ordinary model interface. The map works on visible columns, while filterColumns
 * holds source column numbers. The tests also fix how often the proxy resets when the filter text
 * changes.
 */
#include "SortFilterProxyModel.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

class TestColumnProxy : public QObject
{
    Q_OBJECT

private:
    // Rows of eleven columns like the stock search: "r<row>c<column>", with
    // column 4 holding a number for sorting.
    static QStandardItemModel *stockModel(QObject *parent)
    {
        // The parent owns the model. The tests pass the proxy itself, so the source is deleted
        // together with it.
        auto *model = new QStandardItemModel(3, 11, parent);
        const QList<int> quantities = {5, 30, 12};
        const QStringList names = {"jabuka", "kruška", "šljiva"};
        QStringList headers;
        for (int c = 0; c < 11; ++c)
            headers << QStringLiteral("H%1").arg(c);
        model->setHorizontalHeaderLabels(headers);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 11; ++c) {
                auto *item = new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c));
                if (c == 1)
                    item->setText(names.at(r));
                // QStandardItem keeps one value for the display and edit roles, so a role well
                // away from both is needed to hold something different from the shown text.
                if (c == 2)
                    item->setData(QStringLiteral("edit%1").arg(r), Qt::EditRole + 100);
                // The quantity is stored as an int so that sorting gives 5, 12, 30. As text the
                // order would be 12, 30, 5.
                if (c == 4)
                    item->setData(quantities.at(r), Qt::DisplayRole);
                model->setItem(r, c, item);
            }
        }
        return model;
    }

private slots:
    void joinsMappedColumns()
    {
        SortFilterProxyModel proxy;
        QCOMPARE(proxy.columnCount(), 0); // no source
        QCOMPARE(proxy.columnSeparator, QStringLiteral("\n"));
        QStandardItemModel *source = stockModel(&proxy);
        proxy.setSourceModel(source);
        // The position in the outer list is the visible column and the inner list names its source
        // columns, so visible column 2 joins source columns 2 and 3.
        proxy.columnMap = {{0}, {1}, {2, 3}, {4, 5, 6, 7, 8}, {9}, {10}};
        proxy.filterColumns = {1};
        proxy.invalidate();
        QCOMPARE(proxy.columnCount(), 6);
        QCOMPARE(proxy.index(0, 2).data().toString(), QStringLiteral("r0c2\nr0c3"));
        QCOMPARE(proxy.index(0, 3).data().toString(), QStringLiteral("5\nr0c5\nr0c6\nr0c7\nr0c8"));
        // other roles come from the first column alone
        QCOMPARE(proxy.index(0, 2).data(Qt::EditRole + 100).toString(), QStringLiteral("edit0"));
        QCOMPARE(proxy.headerData(2, Qt::Horizontal).toString(), QStringLiteral("H2\nH3"));
        // The map has six entries, 0 to 5, so section 6 is one past the end and has no header.
        QCOMPARE(proxy.headerData(6, Qt::Horizontal), QVariant());
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("jabuka"));

        // Sorting the fourth visible column sorts by source column 4.
        proxy.sort(3, Qt::DescendingOrder);
        // Descending quantities are 30, 12, 5, which puts kruška first and jabuka last. Sorting by
        // source column 3 instead would put šljiva first, so this catches a visible number used as
        // a source number.
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("kruška"));
        QCOMPARE(proxy.index(2, 1).data().toString(), QStringLiteral("jabuka"));
        proxy.sort(-1); // outside the map: back to the source order
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("jabuka"));

        // A visible column with no source columns has nothing to join and gives an invalid value.
        proxy.columnMap = {{}};
        QCOMPARE(proxy.index(0, 0).data(), QVariant());
    }

    void filtersOnChosenColumns_data()
    {
        QTest::addColumn<QList<int>>("filterColumns");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty text matches all") << QList<int>{1} << QString() << 3;
        // An empty set of filter columns hides every row even for an empty text, unlike an empty
        // columnMap, which passes the columns through.
        QTest::newRow("no filter columns: nothing") << QList<int>{} << QString() << 0;
        QTest::newRow("anywhere in the text") << QList<int>{1} << QStringLiteral("ru") << 1;
        QTest::newRow("non-ASCII") << QList<int>{1} << QStringLiteral("šlj") << 1;
        // The text r1c3 stands in column 3 of the second row, so a search limited to column 1 must
        // miss it, and the next case finds it by adding column 3.
        QTest::newRow("only chosen columns") << QList<int>{1} << QStringLiteral("r1c3") << 0;
        QTest::newRow("any chosen column") << QList<int>{1, 3} << QStringLiteral("r1c3") << 1;
    }

    void filtersOnChosenColumns()
    {
        QFETCH(QList<int>, filterColumns);
        QFETCH(QString, filter);
        QFETCH(int, rows);
        SortFilterProxyModel proxy;
        proxy.setSourceModel(stockModel(&proxy));
        proxy.filterColumns = filterColumns;
        // If column 5 were used, the search for "ru" would find nothing, because its cells read
        // r0c5, r1c5 and r2c5.
        proxy.setFilterKeyColumn(5); // ignored
        proxy.setFilterFixedString(filter);
        QCOMPARE(proxy.rowCount(), rows);
        // the same through the regular-expression setter
        proxy.setFilterRegularExpression(QRegularExpression(QRegularExpression::escape(filter)));
        QCOMPARE(proxy.rowCount(), rows);
    }

    // A new filter text resets the proxy once instead of removing rows range
    // by range (which made a view crawl on large tables).
    void newFilterResetsOnce()
    {
        SortFilterProxyModel proxy;
        proxy.setSourceModel(stockModel(&proxy));
        proxy.filterColumns = {1};
        proxy.setFilterFixedString(QString());
        QCOMPARE(proxy.rowCount(), 3);
        // The spies are attached after the first filter call, so their counts start with the next
        // change.
        QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
        // All three names contain an "a", so no row drops out, yet the reset is still expected.
        proxy.setFilterFixedString(QStringLiteral("a"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(proxy.rowCount(), 3);
        proxy.setFilterRegExp(QStringLiteral("^š"));
        QCOMPARE(proxy.rowCount(), 1);
        // Only šljiva starts with š. It is the third source row, hence r2c0.
        QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("r2c0"));
        proxy.setFilterWildcard(QStringLiteral("*ušk*"));
        QCOMPARE(proxy.rowCount(), 1);
        // One reset for each of the three setters: fixed string, regular expression and wildcard.
        QCOMPARE(reset.count(), 3);
        QCOMPARE(removed.count(), 0);
        // through the base class the filter still works
        static_cast<QSortFilterProxyModel &>(proxy).setFilterFixedString(QStringLiteral("jab"));
        // The base class setter is not virtual, so that call goes past the proxy's own version. It
        // comes after the counts because only its result is checked, not the number of resets.
        QCOMPARE(proxy.rowCount(), 1);
    }

    void emptyMapPassesThrough()
    {
        SortFilterProxyModel proxy;
        QStandardItemModel *source = stockModel(&proxy);
        proxy.setSourceModel(source);
        proxy.filterColumns = {0};
        proxy.invalidate();
        QCOMPARE(proxy.columnCount(), 11);
        QCOMPARE(proxy.index(1, 3).data().toString(), QStringLiteral("r1c3"));
        QCOMPARE(proxy.headerData(3, Qt::Horizontal).toString(), QStringLiteral("H3"));
        proxy.sort(4, Qt::AscendingOrder);
        QCOMPARE(proxy.index(0, 4).data().toInt(), 5);
        // With no map the sort column is the source column itself, and 5, 12, 30 leaves the
        // largest quantity in the last row.
        QCOMPARE(proxy.index(2, 4).data().toInt(), 30);
        proxy.setFilterFixedString(QStringLiteral("r2c0"));
        QCOMPARE(proxy.rowCount(), 1);
    }
};

QTEST_MAIN(TestColumnProxy)
#include "tst_columnproxy.moc"
