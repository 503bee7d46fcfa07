// The sales review menu and the sales screen's document commands: the menu's
// entries open the review windows made by class name (one sales review per
// menu, brought to the front when asked again), the screen's own view slots
// open a new window at every call, Ctrl+N saves before moving on, the open
// documents are chosen from their list, and the document menu follows the
// application's locale.
#include "BackofficeClasses.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "LogCapture.h"
#include "NumpadLineEdit.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "RetailMenu.h"
#include "ReviewWindow.h"
#include "SaleFixture.h"
#include "ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList reviewClasses()
{
    return {"SalesForShiftForm", "StoreStockForm", "ItemStockForm", "ItemHistoryForm", "DocumentForm",
            "DocumentSearchForm"};
}

QList<QWidget *> windowsOf(const QString &className)
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && QLatin1String(widget->metaObject()->className()) == className)
            found << widget;
    }
    return found;
}

// The review windows a test opened are closed (they delete themselves).
void closeReviewWindows()
{
    for (const QString &name : reviewClasses()) {
        for (QWidget *window : windowsOf(name))
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestSalesMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DialogAnswerer::instance()->setRejectUnanswered(true);
        BackofficeClasses::registerAll();
    }

    void cleanup() { closeReviewWindows(); }

    void menuLayoutAndStore()
    {
        RetailMenu menu;
        QCOMPARE(menu.objectName(), QStringLiteral("menuProdaja"));
        QStringList shown;
        for (QAction *action : menu.actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isVisible() ? "" : "*"));
        QCOMPARE(shown, QStringList({"Izlaz robe*", "-", "Pregled prodaje", "Pretraga dokumenata", "-",
                                     "Stanje magacina", "Stanje artikla", "Kartica artikla"}));
        QToolBar *bar = menu.toolBar();
        QCOMPARE(bar->actions().size(), 1);
        QCOMPARE(bar->actions().first()->text(), QStringLiteral("Pregled prodaje"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("menuProdaja"));

        QSignalSpy changed(&menu, &RetailMenu::retailIdChanged);
        menu.setRetailId(0);
        menu.setRetailId(1);
        menu.setRetailId(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(menu.property("retailId").toInt(), 1);
    }

    void menuOpensItsWindows()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        RetailMenu menu;
        const QList<QPair<QString, QString>> entries = {
            {"Pretraga dokumenata", "DocumentSearchForm"}, {"Stanje magacina", "StoreStockForm"},
            {"Stanje artikla", "ItemStockForm"},          {"Kartica artikla", "ItemHistoryForm"},
            {"Izlaz robe", "DocumentForm"},
        };
        for (const auto &entry : entries) {
            QAction *action = actionNamed(&menu, entry.first);
            QVERIFY2(action, qPrintable(entry.first));
            action->trigger();
            QCOMPARE(windowsOf(entry.second).size(), 1);
            QWidget *window = windowsOf(entry.second).first();
            QVERIFY(!window->parent());
            // Inside the screen's work area, whatever size it was made at,
            // as far as its minimum size allows (the test screen is 800×600);
            // that minimum fits the work area of a 1366×768 till.
            const QRect area = ScreenFit::availableGeometry(window);
            const QRect frame = window->frameGeometry();
            QVERIFY2(area.contains(frame.topLeft()), qPrintable(entry.second));
            // Placed by the program, not left to a window manager that may
            // put it across the bottom edge.
            QVERIFY2(window->testAttribute(Qt::WA_Moved), qPrintable(entry.second));
            QVERIFY2(frame.width() <= area.width() || window->width() == window->minimumWidth(), qPrintable(entry.second));
            QVERIFY2(frame.height() <= area.height() || window->height() == window->minimumHeight(), qPrintable(entry.second));
            const QSize till(1366, 768 - 40 - 30);
            QVERIFY2(window->minimumSize().boundedTo(till) == window->minimumSize(), qPrintable(entry.second));
        }

        // One sales review per menu: asked again, the same window comes up;
        // once the user closed it, a new one opens.
        QAction *sales = actionNamed(&menu, "Pregled prodaje");
        sales->trigger();
        QWidget *first = menu.salesView();
        QVERIFY(first);
        QVERIFY(first->testAttribute(Qt::WA_Moved));
        QVERIFY(ScreenFit::availableGeometry(first).contains(first->frameGeometry().topLeft()));
        sales->trigger();
        QCOMPARE(windowsOf("SalesForShiftForm").size(), 1);
        QCOMPARE(menu.salesView(), first);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!menu.salesView());
        sales->trigger();
        QVERIFY(menu.salesView());
        QCOMPARE(windowsOf("SalesForShiftForm").size(), 1);
    }

    void unknownWindowIsReported()
    {
        LogCapture log;
        QVERIFY(!ReviewWindow::open("NemaTakvogProzora"));
        QVERIFY(!ReviewWindow::open("NemaTakvogProzora", 1));
        QVERIFY(log.contains(QtWarningMsg, "NemaTakvogProzora"));
    }

    void screenViewsOpenNewWindows()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        screen->showSalesView();
        screen->showSalesView();
        QCOMPARE(windowsOf("SalesForShiftForm").size(), 2);
        screen->showItemsStock();
        screen->showItemHistory();
        screen->showSalesDocument();
        screen->showDocumentSearch();
        for (const char *name : {"StoreStockForm", "ItemHistoryForm", "DocumentForm", "DocumentSearchForm"})
            QVERIFY2(windowsOf(name).size() == 1, name);
    }

    void newAndOpenDocuments()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        sale.scan("K1");
        Document *first = screen->document();
        const int firstId = first->id();
        first->setNote("sačuvaj me");

        // New document (the button carries Ctrl+N): the document is saved
        // before the next one is shown.
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
        screen->form()->insert->click();
        QVERIFY(screen->document() != first);
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT note FROM document WHERE id = %1").arg(firstId)),
                 QStringList({"sačuvaj me"}));

        // The open-documents page: without a choice a message; a double
        // click on a row takes that document and returns to the sale.
        screen->form()->tab0to1->click();
        QTableView *table = screen->form()->documentTable;
        table->clearSelection();
        screen->form()->printOpenDocument->click();
        QCOMPARE(screen->lastError(), QStringLiteral("Niste odabrali dokument"));
        screen->setLastError(QString());
        screen->form()->selectDocument->click();
        QCOMPARE(screen->lastError(), QStringLiteral("Niste odabrali dokument"));

        OpenDocumentModel *open = sale.core()->openDocumentModel();
        int row = -1;
        for (int i = 0; i < open->rowCount(); ++i) {
            if (open->at(i)->id() == firstId)
                row = i;
        }
        QVERIFY(row >= 0);
        table->selectRow(row);
        screen->setLastError(QString());
        screen->form()->printOpenDocument->click();
        QVERIFY(screen->lastError().isEmpty());
        emit table->doubleClicked(table->model()->index(row, 0));
        QCOMPARE(screen->document()->id(), firstId);
        QCOMPARE(screen->form()->stackedWidget->currentIndex(), 0);
    }

    // After a restart the till's open sales wait on the open-documents
    // page, where the cashier takes one up again.
    void openDocumentsWaitAfterRestart()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QTest::qWait(0);
        QCOMPARE(sale.screen()->form()->stackedWidget->currentIndex(), 0);
        sale.scan("K1");
        const int openId = sale.screen()->document()->id();
        QVERIFY(openId > 0);

        sale.restart();
        Retail *screen = sale.screen();
        QVERIFY(screen->document()->id() != openId);
        QTRY_COMPARE(screen->form()->stackedWidget->currentIndex(), 2);
        QTableView *table = screen->form()->documentTable;
        const QModelIndexList chosen = table->selectionModel()->selectedRows();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(sale.core()->openDocumentModel()->at(chosen.first().row())->id(), openId);
        emit table->doubleClicked(chosen.first());
        QCOMPARE(screen->document()->id(), openId);
        QCOMPARE(screen->form()->stackedWidget->currentIndex(), 0);
    }

    void documentMenuFollowsLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("exemptActions");
        QTest::newRow("Montenegro") << "sr-Latn-ME" << 3 << 2;
        QTest::newRow("Serbia") << "sr-Cyrl-RS" << 2 << 1;
    }

    void documentMenuFollowsLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, entries);
        QFETCH(int, exemptActions);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        SaleFixture sale;
        QLocale::setDefault(before);
        QVERIFY(sale.isValid());
        QMenu *menu = sale.screen()->form()->debug->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), entries);
        QCOMPARE(sale.screen()->form()->exempt->actions().size(), exemptActions);
    }
};

QTEST_MAIN(TestSalesMenu)
#include "tst_salesmenu.moc"
