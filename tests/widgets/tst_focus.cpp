/*
 * Covers two pieces of state shared by the whole process: the responsive mode with its list of
 * live ResponsiveWidget instances, and the FocusManager singleton. The counts checked here hold
 * only if nothing else in the process has registered with either one before.
 */
#include "FocusManager.h"
#include "ResponsiveWidget.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// Calls responsive() from its own constructor, where the override is already in place; a base
// class constructor could not reach it. The initialiser of compact runs before the constructor
// body, so it does not undo the result.
class CompactForm : public QWidget, public ResponsiveWidget
{
public:
    CompactForm()
    {
        // Forms look at the mode when they are built.
        if (ResponsiveWidget::responsiveMode())
            responsive();
    }
    void responsive() override { compact = true; }
    bool compact = false;
};

class TestFocus : public QObject
{
    Q_OBJECT

private slots:
    void responsiveModeIsProcessWide()
    {
        // Has to be built before the mode is set, because the mode stays on for whatever is built
        // afterwards.
        CompactForm before;
        QVERIFY(!before.compact);
        QVERIFY(ResponsiveWidget::instances().contains(&before));
        ResponsiveWidget::setResponsiveMode();
        ResponsiveWidget::setResponsiveMode();
        QVERIFY(ResponsiveWidget::responsiveMode());
        CompactForm after;
        QVERIFY(after.compact);
        // Setting the mode does not call responsive() on forms that already exist.
        QVERIFY(!before.compact);
        {
            CompactForm gone;
            QCOMPARE(ResponsiveWidget::instances().count(&gone), 1);
        }
        // Only before and after are left: a destroyed form takes itself off the list.
        QCOMPARE(ResponsiveWidget::instances().size(), 2);
        // The interface's own meta-object offers responsive() by name.
        QVERIFY(ResponsiveWidget::staticMetaObject.indexOfMethod("responsive()") >= 0);
    }

    void focusGoesBackToTheNewestLiveWidget()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit;
        auto *second = new QLineEdit;
        auto *third = new QLineEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(third);
        window.show();
        // hasFocus() is true only in the active window, so the test waits for activation before it
        // checks any focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        FocusManager *manager = FocusManager::instance();
        QCOMPARE(FocusManager::instance(), manager);
        manager->push(first);
        QCOMPARE(manager->current(), first);
        manager->push(second);
        // push() on a manager that already has a current widget leaves that one current.
        QCOMPARE(manager->current(), first);
        manager->setCurrent(second);
        // second was already known, so making it current adds no duplicate; third below is new and
        // raises the size to 3.
        QCOMPARE(manager->size(), 2);
        manager->setCurrent(third);
        QCOMPARE(manager->size(), 3);

        // Focus is moved away before each restore, so the check cannot pass just because the
        // widget had it already.
        first->setFocus();
        manager->restoreFocus();
        QVERIFY(third->hasFocus());
        delete third;
        first->setFocus();
        manager->restoreFocus(); // the deleted widget gets nothing
        QVERIFY(second->hasFocus());
    }
};

QTEST_MAIN(TestFocus)
#include "tst_focus.moc"
