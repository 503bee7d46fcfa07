// The administrator gate: guarded actions and widgets follow the right.
#include "AdminRight.h"
#include "LogCapture.h"

#include <QAction>
#include <QPointer>
#include <QStackedWidget>
#include <QtTest>

// An administration tool as the tools declare themselves.
class Tool : public QWidget
{
public:
    explicit Tool(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        AdminRight::guard(this);
    }
    void setVisible(bool visible) override { QWidget::setVisible(AdminRight::visibleAllowed(this, visible)); }
};

class TestAdminRight : public QObject
{
    Q_OBJECT

private slots:
    void init() { AdminRight::setGranted(false); }

    void checkAndActions()
    {
        LogCapture log;
        QVERIFY(!AdminRight::check("Meni", "Brisanje baze"));
        QVERIFY(log.contains(QtCriticalMsg, "Meni Brisanje baze : potrebna su administratorska prava"));
        QAction action(nullptr);
        AdminRight::guard(&action);
        QVERIFY(AdminRight::isGuarded(&action));
        QVERIFY(!action.isVisible() && !action.isEnabled());
        AdminRight::setGranted(true);
        QVERIFY(AdminRight::check("Meni", "Brisanje baze"));
        QVERIFY(action.isVisible() && action.isEnabled());
    }

    void windowsAndPages()
    {
        // Made without the right: a window refuses to show.
        Tool window;
        window.show();
        QVERIFY(!window.isVisible());
        AdminRight::setGranted(true);
        QVERIFY(!window.isVisible()); // nobody asked for it again
        window.show();
        QVERIFY(window.isVisible());

        // Pages of a stack come back, but only the current one shows.
        QStackedWidget stack;
        auto *first = new Tool;
        auto *second = new Tool;
        stack.addWidget(first);
        stack.addWidget(second);
        stack.show();
        QVERIFY(first->isVisible() && !second->isVisible());

        QPointer<QWidget> closing(new Tool);
        closing->setAttribute(Qt::WA_DeleteOnClose);
        closing->show();

        AdminRight::setGranted(false);
        QVERIFY(!window.isVisible() && !first->isVisible() && !first->isEnabled());
        QTRY_VERIFY(!closing);
        stack.setCurrentWidget(second);
        QVERIFY(!second->isVisible());

        AdminRight::setGranted(true);
        QVERIFY(second->isVisible() && !first->isVisible());
        QVERIFY(first->isEnabled());
    }
};

QTEST_MAIN(TestAdminRight)
#include "tst_adminright.moc"
