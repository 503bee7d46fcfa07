// The receipt's line table: a scan that appends a line repaints only that
// line, and the figure columns widen to their texts while the name column
// takes the rest.
#include "LineTableView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The shape of a document's lines: seven columns, two text lines a cell.
QList<QStandardItem *> line(int number, const QString &quantity)
{
    QList<QStandardItem *> cells;
    cells << new QStandardItem(QString("%1. 1001\nKafa espresso sa mlijekom").arg(number))
          << new QStandardItem(quantity + "\nkom") << new QStandardItem("1.24\n1.50") << new QStandardItem("0.00\n0.00")
          << new QStandardItem("21%\n0.26") << new QStandardItem("1.50") << new QStandardItem("0.000\nkom");
    return cells;
}

// Collects the area the viewport paints.
class PaintedArea : public QObject
{
public:
    QRegion area;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            area += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

class TestLineTable : public QObject
{
    Q_OBJECT

private slots:
    void appendingRepaintsOnlyTheNewLine()
    {
        QStandardItemModel lines(0, 7);
        for (int i = 1; i <= 40; ++i)
            lines.appendRow(line(i, "1.000"));
        LineTableView view;
        view.setModel(&lines);
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollToBottom();
        QCoreApplication::processEvents();

        PaintedArea painted;
        view.viewport()->installEventFilter(&painted);
        // As a scan does: a line at the end, then the view follows it.
        lines.appendRow(line(41, "1.000"));
        view.selectRow(40);
        QTRY_VERIFY(!painted.area.isEmpty());
        // Whatever the delayed layout still does comes within this wait.
        QTest::qWait(100);
        const int rowHeight = view.rowHeight(40);
        // The new line and the line that lost the selection at most; the
        // rows between moved by scrolling.
        QVERIFY2(painted.area.boundingRect().height() <= 2 * rowHeight + 2,
                 qPrintable(QString("%1 > 2 x %2").arg(painted.area.boundingRect().height()).arg(rowHeight)));

        // Any other change of shape repaints the whole table.
        painted.area = QRegion();
        lines.removeRow(0);
        QTRY_VERIFY(painted.area.boundingRect().height() > 3 * rowHeight);
    }

    void columnsFitTheirTexts()
    {
        QStandardItemModel lines(0, 7);
        lines.appendRow(line(1, "1.000"));
        LineTableView view;
        view.setModel(&lines);
        view.resize(700, 300);
        view.show();
        QHeaderView *header = view.horizontalHeader();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        QVERIFY(view.isColumnHidden(6));
        QVERIFY(view.rowHeight(0) >= 2 * view.fontMetrics().lineSpacing());

        // A longer quantity widens its column when it comes, appended or
        // changed, and a reset keeps what the rows need.
        const QFontMetrics metrics(view.font(), &view);
        const int before = view.columnWidth(1);
        lines.appendRow(line(2, "1234567.000"));
        QVERIFY(view.columnWidth(1) > before);
        QVERIFY(view.columnWidth(1) >= metrics.horizontalAdvance("1234567.000"));
        lines.item(0, 1)->setText("987654321.000\nkom");
        QVERIFY(view.columnWidth(1) >= metrics.horizontalAdvance("987654321.000"));
        lines.setItem(0, 1, new QStandardItem("1.000\nkom"));
        lines.removeRow(0);
        QStandardItemModel fresh(0, 7);
        fresh.appendRow(line(1, "1.000"));
        view.setModel(&fresh);
        QCOMPARE(view.columnWidth(1), before);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
    }
};

QTEST_MAIN(TestLineTable)
#include "tst_linetable.moc"
