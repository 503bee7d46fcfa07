// Windows kept inside the screen's work area before the window manager
// places them: a window never shown gets the size it will show with and,
// when it is a window of its own without a place, the middle of the area.
#include "ScreenFit.h"

#include <QDialog>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window whose contents ask for 500×300 at least.
QWidget *contentWindow(QWidget *window)
{
    auto *layout = new QVBoxLayout(window);
    auto *content = new QWidget;
    content->setMinimumSize(500, 300);
    layout->addWidget(content);
    return window;
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void unshownWindowTakesTheMiddle_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024);
        QTest::newRow("1366x768, task bar on top") << QRect(0, 40, 1366, 728);
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024);
    }
    void unshownWindowTakesTheMiddle()
    {
        QFETCH(QRect, area);
        QWidget window;
        contentWindow(&window);
        ScreenFit::fit(&window, area);
        // The size showing would give it, and a place of its own.
        QCOMPARE(window.size(), window.sizeHint());
        QVERIFY(window.testAttribute(Qt::WA_Moved));
        const QPoint middle = QRect(window.pos(), window.size()).center();
        QVERIFY2(qAbs(middle.x() - area.center().x()) <= 20 && qAbs(middle.y() - area.center().y()) <= 40,
                 qPrintable(QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y())));
        QVERIFY(area.contains(QRect(window.pos(), window.size() + QSize(20, 40))));
    }

    void tooLargeGoesToTheCorner()
    {
        const QRect area(0, 40, 1280, 984);
        QWidget window;
        window.resize(2000, 1500);
        ScreenFit::fit(&window, area);
        QVERIFY(window.width() < area.width() && window.height() < area.height());
        QCOMPARE(window.pos(), area.topLeft());
    }

    // Places that are not the middle's to take.
    void placesKept()
    {
        const QRect area(0, 0, 1280, 1024);
        QWidget placed;
        contentWindow(&placed);
        placed.move(10, 20);
        ScreenFit::fit(&placed, area);
        QCOMPARE(placed.pos(), QPoint(10, 20));

        // A dialog is centred on its parent by Qt as it shows.
        QWidget parent;
        QDialog dialog(&parent);
        contentWindow(&dialog);
        ScreenFit::fit(&dialog, area);
        QVERIFY(!dialog.testAttribute(Qt::WA_Moved));

        // A window shown before stays where it was left.
        QWidget shown;
        contentWindow(&shown);
        shown.show();
        shown.move(100, 120);
        ScreenFit::fit(&shown, area);
        QCOMPARE(shown.pos(), QPoint(100, 120));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
