// One keystroke in a search line: the column proxy re-filters 100 000 rows
// shown in a table view.

#include "SortFilterProxyModel.h"
#include "TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>

// Builds the model and shows the view before any timing, then sets one filter text after another
// on the same proxy, so each figure depends on the rows the previous text left shown.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = 100000;
    const QStringList words = {"jabuka", "kruška", "šljiva", "čokolada", "hljeb", "mlijeko", "sok", "kafa"};
    QStandardItemModel model(rows, 4);
    for (int r = 0; r < rows; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(100000 + r)));
        // Eight words taken in turn put each word on 12500 rows, and the row number makes every
        // text different.
        model.setItem(r, 1, new QStandardItem(words.at(r % words.size()) + QStringLiteral(" %1").arg(r)));
        model.setItem(r, 2, new QStandardItem(QString::number(3850000000000LL + r)));
        model.setItem(r, 3, new QStandardItem(QString::number(r % 97)));
    }
    SortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.columnMap = {{0}, {1}, {2, 3}};
    proxy.filterColumns = {1, 2};
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    TableView view;
    view.setModel(&proxy);
    view.resize(800, 600);
    view.show();
    // Lets the first layout and paint finish, so that they do not count towards the first
    // keystroke.
    app.processEvents();

    // The digits 3850000001 occur in source column 2 for r = 1000 to 1999, a thousand rows.
    const QStringList keystrokes = {"k", "kr", "kru", "kruš", "kruška 1", "kruška 12", "3850000001", ""};
    std::printf("re-filter of %d rows through the column proxy, one keystroke each\n", rows);
    qint64 worst = 0;
    for (const QString &text : keystrokes) {
        QElapsedTimer timer;
        timer.start();
        proxy.setFilterFixedString(text);
        const int shown = proxy.rowCount();
        // The timer is read only after this, so the figure includes the view's answer to the
        // change and not just the filtering.
        app.processEvents();
        const qint64 ms = timer.elapsed();
        worst = std::max(worst, ms);
        std::printf("  %-14s %7d rows %6lld ms\n", qPrintable('"' + text + '"'), shown, static_cast<long long>(ms));
    }
    std::printf("  slowest keystroke: %lld ms\n", static_cast<long long>(worst));
    return 0;
}
