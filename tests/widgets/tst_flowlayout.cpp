/*
 * Checks where FlowLayout puts fixed-size widgets and which sizes it reports. The tests call
 * setGeometry() on the layout directly, so no window has to be shown, and compare the result with
 * positions worked out from margin, spacing and item size. The constructor takes margin,
 * horizontal and vertical spacing in that order, with or without a parent widget in front.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <QtTest>

class TestFlowLayout : public QObject
{
    Q_OBJECT

private:
    // Declared outside the private slots, so QtTest does not run it as a test.
    static QWidget *box(QWidget *parent, int w, int h)
    {
        auto *widget = new QWidget(parent);
        widget->setFixedSize(w, h);
        return widget;
    }

private slots:
    void wrapsAtTheRightEdge()
    {
        QWidget host;
        auto *flow = new FlowLayout(&host, 0, 10, 5);
        QList<QWidget *> items;
        for (int i = 0; i < 3; ++i) {
            items.append(box(&host, 40, 20));
            flow->addWidget(items.last());
        }
        // Two items and a gap take 40 + 10 + 40 = 90 of 100. A third would end at 140, so it
        // starts a new row at y = 20 + 5 = 25.
        flow->setGeometry(QRect(0, 0, 100, 200));
        QCOMPARE(items.at(0)->geometry(), QRect(0, 0, 40, 20));
        QCOMPARE(items.at(1)->geometry(), QRect(50, 0, 40, 20));
        QCOMPARE(items.at(2)->geometry(), QRect(0, 25, 40, 20));
        QCOMPARE(flow->heightForWidth(100), 45);
        // One row is enough here: 3 * 40 + 2 * 10 = 140.
        QCOMPARE(flow->heightForWidth(200), 20);
        QVERIFY(flow->hasHeightForWidth());
        QCOMPARE(flow->expandingDirections(), Qt::Orientations());
    }

    void wideItemKeepsARowOfItsOwn()
    {
        QWidget host;
        auto *flow = new FlowLayout(&host, 2, 4, 4);
        QWidget *wide = box(&host, 300, 10);
        QWidget *small = box(&host, 20, 10);
        flow->addWidget(wide);
        flow->addWidget(small);
        // The wide item exceeds the 96 between the margins but still stays in the first row, with
        // no empty row above it. The small one follows at y = 2 + 10 + 4 = 16.
        flow->setGeometry(QRect(0, 0, 100, 100));
        QCOMPARE(wide->geometry().topLeft(), QPoint(2, 2));
        QCOMPARE(small->geometry().topLeft(), QPoint(2, 16));
        // The largest item plus both margins, 300 + 4 by 10 + 4, however many rows there are.
        QCOMPARE(flow->minimumSize(), QSize(304, 14));
        QCOMPARE(flow->sizeHint(), flow->minimumSize());
    }

    void emptyAndOutOfRange()
    {
        FlowLayout flow(3, 5, 5);
        // An empty layout is just its margins, 3 + 3.
        QCOMPARE(flow.heightForWidth(50), 6);
        QCOMPARE(flow.minimumSize(), QSize(6, 6));
        QVERIFY(!flow.itemAt(-1));
        QVERIFY(!flow.takeAt(flow.count()));
        // The layout takes ownership of the spacer.
        flow.addItem(new QSpacerItem(10, 10));
        QCOMPARE(flow.count(), 1);
        QVERIFY(!flow.itemAt(1));
        QVERIFY(flow.itemAt(0));
    }

    void spacingFromStyleWhenNegative()
    {
        QWidget host;
        auto *flow = new FlowLayout(&host);
        QCOMPARE(flow->horizontalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));
        FlowLayout orphan;
        // Without a parent widget there is no style to ask.
        QCOMPARE(orphan.horizontalSpacing(), -1);
    }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
