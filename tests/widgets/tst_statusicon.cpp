/*
 * Checks how a base icon gets a badge, how the badge blinks, and when iconChanged is emitted. Most
 * tests call onTimer() by hand: without a running event loop the real timer cannot fire, so each
 * step is counted exactly. The emitted icons are turned into images and compared pixel by pixel
 * against a plain blue base. The last test lets the real timer run and compares two icons on it.
 */
#include "ActiveIcon.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestStatusIcon : public QObject
{
    Q_OBJECT

private:
    static QIcon base(int size = 25)
    {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::blue);
        return QIcon(pixmap);
    }
    // Takes the first size the icon offers and falls back to 25 x 25 when it lists none.
    static QImage image(const QVariant &icon)
    {
        const QIcon i = icon.value<QIcon>();
        const QSize size = i.availableSizes().value(0, QSize(25, 25));
        return i.pixmap(size).toImage();
    }
    // The match is exact, so a pixel where a badge is blended into the blue counts as not base.
    static bool isBase(const QImage &img, int x, int y)
    {
        return img.pixel(x, y) == QColor(Qt::blue).rgb();
    }

private slots:
    void setIconEmitsTheIconItself()
    {
        ActiveIcon icon;
        QSignalSpy spy(&icon, &ActiveIcon::iconChanged);
        const QIcon b = base();
        icon.setIcon(b);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QIcon>().cacheKey(), b.cacheKey());
        QVERIFY(!icon.isBlinking());
    }

    void badgeCornersOfA25PixelIcon()
    {
        ActiveIcon icon;
        icon.setIcon(base(25));
        // The spy starts after setIcon(), so index 0 is the first composite and not the plain
        // icon.
        QSignalSpy spy(&icon, &ActiveIcon::iconChanged);
        icon.clock();
        QCOMPARE(spy.count(), 1);
        const QImage first = image(spy.at(0).at(0));
        QCOMPARE(first.size(), QSize(25, 25));
        // Badge in the 12 x 12 rectangle at x 13: the middle is the badge's white.
        QVERIFY(!isBase(first, 19, 6));
        // The badge covers x 13 to 24 and y 0 to 11. Pixel (12, 6) lies just left of it and (19,
        // 12) just below, so a rectangle one pixel too large would fail here.
        QVERIFY(isBase(first, 6, 6));
        QVERIFY(isBase(first, 12, 6));
        QVERIFY(isBase(first, 19, 12));

        // One tick moves the badge to the left corner, the next brings back the first image
        // exactly.
        icon.onTimer();
        const QImage second = image(spy.at(1).at(0));
        QVERIFY(!isBase(second, 6, 6));
        QVERIFY(isBase(second, 19, 6));
        icon.onTimer();
        QCOMPARE(image(spy.at(2).at(0)), first);
        // The property reads the top-right composite whatever the phase.
        icon.onTimer();
        QCOMPARE(image(icon.property("icon")), first);
    }

    void steadyBadgeStopsBlinking()
    {
        ActiveIcon icon;
        icon.setIcon(base());
        icon.clock();
        // The icon is already blinking here; the single signal belongs to success(), and the two
        // ticks after it must add none.
        QSignalSpy spy(&icon, &ActiveIcon::iconChanged);
        icon.success();
        QCOMPARE(spy.count(), 1);
        icon.onTimer();
        icon.onTimer();
        QCOMPARE(spy.count(), 1);
    }

    void enableAndSuccessLookTheSame()
    {
        ActiveIcon a, b;
        a.setIcon(base());
        b.setIcon(base());
        a.enable();
        b.success();
        QCOMPARE(image(QVariant::fromValue(a.icon())), image(QVariant::fromValue(b.icon())));
        ActiveIcon c;
        c.setIcon(base());
        c.search();
        // A different badge must give a different image, otherwise the equality above would prove
        // little.
        QVERIFY(image(QVariant::fromValue(c.icon())) != image(QVariant::fromValue(a.icon())));
    }

    void notBlinkingTickEmitsNothing()
    {
        ActiveIcon icon;
        icon.setIcon(base());
        QSignalSpy spy(&icon, &ActiveIcon::iconChanged);
        icon.onTimer();
        QCOMPARE(spy.count(), 0);
    }

    void emptyBaseIconComposesNothing()
    {
        ActiveIcon icon;
        QSignalSpy spy(&icon, &ActiveIcon::iconChanged);
        icon.error();
        // With no base there is nothing to emit, yet the blinking state is still switched on.
        QCOMPARE(spy.count(), 0);
        QVERIFY(icon.isBlinking());
        icon.onTimer(); // blinking an empty icon still emits the (empty) icon
        QCOMPARE(spy.count(), 1);
    }

    void blinkingIconsShareOneTick()
    {
        ActiveIcon a, b;
        a.setIcon(base());
        b.setIcon(base());
        a.clock();
        b.error();
        // Both spies start after clock() and error(), so they count ticks alone.
        QSignalSpy spyA(&a, &ActiveIcon::iconChanged);
        QSignalSpy spyB(&b, &ActiveIcon::iconChanged);
        QTimer *timer = ActiveIcon::blinkTimer();
        QCOMPARE(timer->interval(), 300);
        QVERIFY(timer->isActive());
        QSignalSpy tick(timer, &QTimer::timeout);
        // The wait ends at the first tick; 2000 ms leaves room for six ticks of 300 ms.
        QVERIFY(tick.wait(2000));
        QCOMPARE(spyA.count(), spyB.count());
        QVERIFY(spyA.count() >= 1);
    }
};

QTEST_MAIN(TestStatusIcon)
#include "tst_statusicon.moc"
