/*
 * Checks the container widgets and layouts: signals fired once per real change, splitter
 * proportions given as text, and pages kept in step with their tool bar buttons. Pages reach a
 * container either directly or by a path registered with Object, and log messages captured by
 * LogCapture show which additions were refused. Icons are followed from a layout through its page
 * to the button. The last tests create the classes by name and bring a tab forward through the
 * sender of a signal.
 */
#include "HBoxLayout.h"
#include "LayoutForm.h"
#include "LogCapture.h"
#include "Object.h"
#include "Splitter.h"
#include "StackedWidget.h"
#include "TabWidget.h"
#include "VBoxLayout.h"
#include "WidgetKitClasses.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

class TestLayouts : public QObject
{
    Q_OBJECT

private:
    static QIcon colourIcon(Qt::GlobalColor colour)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    }
    // QIcon has no equality operator, so icons are compared by the colour of one pixel in the
    // middle of a 16 by 16 rendering.
    static QRgb iconColour(const QIcon &icon)
    {
        return icon.pixmap(16, 16).toImage().pixel(8, 8);
    }
    static QList<QAction *> pageActions(StackedWidget &stack)
    {
        return stack.toolBar()->actions();
    }

private slots:
    void boxIconsSignalOnceInOrder_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("hbox") << false;
        QTest::newRow("vbox") << true;
    }
    void boxIconsSignalOnceInOrder()
    {
        QFETCH(bool, vertical);
        QScopedPointer<QLayout> layout(vertical ? static_cast<QLayout *>(new VBoxLayout)
                                                : static_cast<QLayout *>(new HBoxLayout));
        QStringList order;
        // The connections are made by name because the pointer is a plain QLayout, which declares
        // neither of these signals.
        connect(layout.data(), SIGNAL(iconChanged(QString)), this, SLOT(recordIcon()));
        connect(layout.data(), SIGNAL(windowIconChanged(QIcon)), this, SLOT(recordWindowIcon()));
        m_order = &order;
        QVERIFY(layout->setProperty("icon", ":/RES/Settings.png"));
        // Setting the same path again must stay silent; otherwise the order list would hold four
        // entries instead of two.
        QVERIFY(layout->setProperty("icon", ":/RES/Settings.png"));
        QCOMPARE(order, QStringList({"icon", "windowIcon"}));
        QCOMPARE(layout->property("icon").toString(), QString(":/RES/Settings.png"));
        // The list is a local of this test, so the pointer is cleared before the list goes out of
        // scope.
        m_order = nullptr;
    }

    void vboxSeparatorStoresChanges()
    {
        VBoxLayout layout;
        QSignalSpy spy(&layout, &VBoxLayout::separatorChanged);
        layout.setSeparator(5);
        layout.setSeparator(5);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(layout.separator(), 5);
    }

    void splitterSizes()
    {
        Splitter splitter;
        splitter.addWidget(new QLabel("a"));
        splitter.addWidget(new QLabel("b"));
        splitter.resize(1000, 100);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        QSignalSpy spy(&splitter, &Splitter::sizesChanged);
        LogCapture log;
        splitter.setSizes("400,600");
        splitter.setSizes("400,600");
        QCOMPARE(spy.count(), 1);
        QVERIFY(log.contains(QtDebugMsg, "Postavljene proporcije"));
        const QList<int> sizes = splitter.sizes();
        QCOMPARE(sizes.size(), 2);
        // 400 to 600 is 2 to 3, so three times the first size should equal twice the second,
        // whatever width the handle takes: 398 and 597 both give 1194. One pixel moved between the
        // panes shifts the difference by 5, which the tolerance of 6 still accepts.
        QVERIFY(qAbs(sizes.at(0) * 3 - sizes.at(1) * 2) <= 6);

        splitter.setSizes("x,600");
        // Text that is no number counts as 0 and collapses its pane, while the property still
        // returns the string exactly as it was given.
        QCOMPARE(splitter.sizes().at(0), 0);
        QCOMPARE(splitter.property("sizes").toString(), QString("x,600"));
    }

    void stackFirstPageDefaultAndButtons()
    {
        StackedWidget stack;
        stack.setObjectName("forms");
        auto *first = new QLabel("1");
        auto *second = new QLabel("2");
        first->setObjectName("first");
        second->setObjectName("second");
        // Pages added before anybody asked for the bar: one button each.
        stack.addWidget(first);
        stack.addWidget(second);
        QToolBar *bar = stack.toolBar();
        QCOMPARE(bar->windowTitle(), QString("forms"));
        QList<QAction *> actions = bar->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(stack.currentWidget(), first);
        QVERIFY(actions.at(0)->isChecked());
        QVERIFY(!actions.at(1)->isChecked());
        // Without a window title the tooltip falls back to the page's object name; once a title is
        // set further down, the title takes over.
        QCOMPARE(actions.at(1)->toolTip(), QString("second"));

        actions.at(1)->trigger();
        QCOMPARE(stack.currentWidget(), second);
        QVERIFY(!actions.at(0)->isChecked());
        QVERIFY(actions.at(1)->isChecked());

        // Clicking the checked button keeps it checked.
        actions.at(1)->trigger();
        QVERIFY(actions.at(1)->isChecked());
        QCOMPARE(stack.currentWidget(), second);

        // The first page added is the default. The second call finds it already current and must
        // leave its button checked, not toggle it off.
        stack.selectDefault();
        QCOMPARE(stack.currentWidget(), first);
        QVERIFY(actions.at(0)->isChecked());
        QVERIFY(!actions.at(1)->isChecked());
        stack.selectDefault();
        QCOMPARE(stack.currentWidget(), first);
        QVERIFY(actions.at(0)->isChecked());

        // The button follows its page's icon and title.
        second->setWindowIcon(colourIcon(Qt::red));
        QCOMPARE(iconColour(actions.at(1)->icon()), QColor(Qt::red).rgb());
        second->setWindowTitle("Druga");
        QCOMPARE(actions.at(1)->toolTip(), QString("Druga"));

        // A deleted page takes its button along.
        delete second;
        QCOMPARE(bar->actions().size(), 1);
        auto *third = new QLabel("3");
        stack.addWidget(third);
        QCOMPARE(bar->actions().size(), 2);
        // Adding a page while another is current must not switch to it.
        QCOMPARE(stack.currentWidget(), first);
        // The test deletes the bar itself while the stack still exists.
        delete bar;
    }

    void stackDefaultGoneWithItsPage()
    {
        StackedWidget stack;
        auto *first = new QLabel("1");
        stack.addWidget(first);
        QToolBar *bar = stack.toolBar();
        delete first;
        stack.selectDefault(); // must not touch the deleted action
        auto *next = new QLabel("n");
        stack.addWidget(next);
        // With the default page gone and the stack empty, the next page added becomes current and
        // its button is checked.
        QCOMPARE(stack.currentWidget(), next);
        QVERIFY(bar->actions().first()->isChecked());
        delete bar;
    }

    void stackAddByPathAndFailures()
    {
        StackedWidget stack;
        stack.setObjectName("gate");
        QVERIFY(Object::answers(&stack, "Layout"));
        // An interface is recognised both by its full dotted name and by the part after the dot.
        QVERIFY(Object::answers(&stack, "morvanek.ToolBarInterface"));
        QVERIFY(Object::answers(&stack, "ToolBarInterface"));
        QLabel page;
        page.setObjectName("page");
        Object::registerObject("/tst/stack/page", &page);
        QObject plain;
        Object::registerObject("/tst/stack/plain", &plain);

        LogCapture log;
        // Invokable by name with the default location and stretch.
        QVERIFY(Object::invoke(&stack, "add(/tst/stack/page)"));
        QCOMPARE(stack.count(), 1);
        QVERIFY(log.contains(QtDebugMsg, "Dodavanje forme"));
        QCOMPARE(stack.toolBar()->actions().size(), 1);

        // Two kinds of bad path follow: one with no object behind it and one whose object is not a
        // widget. Each logs a critical message of its own, and the count stays at 1.
        stack.add("/tst/stack/none", 1, 2);
        QVERIFY(log.contains(QtCriticalMsg, "Dodavanje forme 0"));
        QVERIFY(log.contains("Search object error"));
        stack.add("/tst/stack/plain");
        QVERIFY(log.contains(QtCriticalMsg, "Ne nasledjuje QWidget"));
        QCOMPARE(stack.count(), 1);
        // removeWidget() takes the page out of the stack but leaves the stack as its parent.
        // Clearing the parent gives the page back to the local variable that owns it.
        stack.removeWidget(&page);
        page.setParent(nullptr);
        delete stack.toolBar();
    }

    void layoutFormColumns()
    {
        LayoutForm form;
        QCOMPARE(form.objectName(), QString("LayoutForm"));
        QVERIFY(Object::answers(&form, "Layout"));
        form.setObjectName("Rampa");
        QCOMPARE(form.windowTitle(), QString("Rampa"));

        auto *x = new QLabel("x");
        auto *y = new QLabel("y");
        Object::registerObject("/tst/form/x", x);
        Object::registerObject("/tst/form/y", y);
        form.add("/tst/form/x", 2, 1);
        auto *row = qobject_cast<QBoxLayout *>(form.layout());
        // The second argument is a column index. Asking for column 2 in an empty form creates
        // columns 0, 1 and 2, each a nested layout, and the third argument becomes the widget's
        // stretch inside its column.
        QCOMPARE(row->count(), 3);
        auto *third = qobject_cast<QBoxLayout *>(row->itemAt(2)->layout());
        QCOMPARE(third->itemAt(0)->widget(), x);
        QCOMPARE(third->stretch(0), 1);
        form.add("/tst/form/y", 0, 0);
        // Column 0 already exists, so this widget goes into it and the row does not grow.
        QCOMPARE(row->count(), 3);
        QCOMPARE(row->itemAt(0)->layout()->itemAt(0)->widget(), y);

        LogCapture log;
        form.add("/tst/form/none", 1, 0);
        QCOMPARE(row->count(), 3);
        // Unlike the stacked widget, the form logs no critical "Dodavanje" message for an unknown
        // path.
        QVERIFY(!log.contains(QtCriticalMsg, "Dodavanje"));
        form.add("/tst/form/x", -1, 0); // outside the contract: nothing added
        QCOMPARE(third->count(), 1);

        QSignalSpy icon(&form, &LayoutForm::iconChanged);
        QSignalSpy windowIcon(&form, &QWidget::windowIconChanged);
        form.setIcon(":/RES/Settings.png");
        form.setIcon(":/RES/Settings.png");
        // One change of the path fires both the form's own signal and the window icon signal
        // inherited from QWidget; repeating the path fires neither.
        QCOMPARE(icon.count(), 1);
        QCOMPARE(windowIcon.count(), 1);
    }

    void layoutIconClimbsToThePageButton()
    {
        // The main window wraps a layout in a page that follows its icon.
        StackedWidget stack;
        auto *page = new QWidget;
        auto *layout = new VBoxLayout(page);
        connect(layout, &VBoxLayout::windowIconChanged, page, &QWidget::setWindowIcon);
        stack.addWidget(page);
        // value(0) yields null for an empty list, so a missing button fails the next check instead
        // of reading out of range.
        QAction *button = stack.toolBar()->actions().value(0);
        QVERIFY(button);
        // The directory has to last until the colour is compared, since QIcon may open its file
        // only when a pixmap is requested.
        QTemporaryDir dir;
        const QString file = dir.filePath("green.png");
        QPixmap green(16, 16);
        green.fill(Qt::green);
        QVERIFY(green.save(file));
        layout->setIcon(file);
        QCOMPARE(iconColour(button->icon()), QColor(Qt::green).rgb());
        delete stack.toolBar();
    }

    void loaderCreatesEveryContainerByName()
    {
        // Registration comes first, because the lookups by name below depend on it.
        WidgetKitClasses::registerAll();
        for (const char *name : {"HBoxLayout", "VBoxLayout", "TabWidget", "Splitter", "StackedWidget",
                                 "LayoutForm", "ToolsMenu", "HelpMenu", "DigitalValueForm", "SoundEffect"}) {
            const QMetaObject *mo = Object::metaObjectOfClass(name);
            QVERIFY2(mo, name);
            // newInstance() returns null unless the class has an invokable constructor that can be
            // called without arguments. The list includes non-widgets such as SoundEffect, so the
            // result is held as a QObject.
            QScopedPointer<QObject> made(mo->newInstance());
            QVERIFY2(made, name);
            // Comparing the class name catches a name registered for the wrong class, and also a
            // subclass without Q_OBJECT, which would report its base.
            QCOMPARE(QString(made->metaObject()->className()), QString(name));
        }
    }

    void tabBroughtForwardBySender()
    {
        TabWidget tabs;
        auto *a = new QWidget;
        auto *b = new QWidget;
        tabs.addTab(a, "a");
        tabs.addTab(b, "b");
        QCOMPARE(tabs.currentWidget(), a);
        // Called directly, the slot has no sender and must leave the current tab alone.
        QMetaObject::invokeMethod(&tabs, "setSenderParentCurrentWidget");
        QCOMPARE(tabs.currentWidget(), a);
        // The action's parent is page b. When the action fires, the slot looks up the sender's
        // parent and brings that page forward.
        auto *action = new QAction(b);
        connect(action, SIGNAL(triggered()), &tabs, SLOT(setSenderParentCurrentWidget()));
        action->trigger();
        QCOMPARE(tabs.currentWidget(), b);
    }

public slots:
    // These recorders are public because QtTest runs private slots as test functions.
    void recordIcon()
    {
        if (m_order)
            m_order->append("icon");
    }
    void recordWindowIcon()
    {
        if (m_order)
            m_order->append("windowIcon");
    }

private:
    // Set only while a test is recording; the slots ignore signals when it is null.
    QStringList *m_order = nullptr;
};

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
