// The till's window as a cashier meets it under a window manager on a
// 1366×768 screen: the "pos" installation composed by the main window after
// the login, first without items (the README's first start, where a code
// finds nothing), then with the README's rows. The keyboard reaches the search line, the open
// documents and the item search; the totals, F10 and the receipt's line
// names stay in view.
#include "ActionLineEdit.h"
#include "AppResources.h"
#include "AppStyle.h"
#include "AppTranslation.h"
#include "Baza.h"
#include "CompositionWalk.h"
#include "DateTimeText.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "InstalledTill.h"
#include "ItemModel.h"
#include "ItemStockModel.h"
#include "LineTableView.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "MainWindow.h"
#include "ModalHelper.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "ScreenFit.h"
#include "TaxModel.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The README's first rows, with a name as long as names at a till get,
// and the item on stock in the scenario's store, as at a shop that keeps
// stock (the sale's type moves it; a line without its stock row carries a
// mark that takes room of its own).
QByteArray firstItem()
{
    return QByteArray(InstalledTill::readmeRows).replace("'Kafa'", "'Kafa espresso sa mlijekom'")
           + "INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES (1, -1, 1, 5000);\n";
}

// What a window manager leaves of 1366×768 for the window's content: the
// window opens at its designed width of 1200, less its frame, the task bar
// and the title bar in height.
const QSize managedRoom(1200, 735);

// Whether the widget is shown whole: inside the window and not cut by a
// scroll area or another parent that is smaller than it.
bool inView(QWidget *widget, QWidget *window)
{
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return widget->isVisible() && !widget->size().isEmpty() && window->rect().contains(inWindow)
           && widget->visibleRegion().boundingRect() == widget->rect();
}

// Keys as the keyboard gives them: to the window that has the focus, not to
// a widget the test picks.
void typeIntoWindow(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

bool picture(const QIcon &icon)
{
    return !icon.isNull() && !icon.availableSizes().isEmpty();
}

} // namespace

class TestTillScreen : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;
    QString m_file;
    MainWindow *m_window = nullptr;
    Retail *m_screen = nullptr;

    void showManaged(const QSize &size)
    {
        m_window->resize(size);
        m_window->show();
        QTRY_COMPARE(m_window->size(), size);
        // The layouts take the last change in before anything is measured.
        QTest::qWait(100);
    }

private slots:
    void initTestCase()
    {
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        // The program's own look and language, as every start sets them.
        initAppResources();
        QVERIFY(applyAppStyle(qApp, ":/style/pos.qss"));
        QLocale::setDefault(QLocale("sr-Latn-ME"));
        QVERIFY(installAppTranslation(qApp, "sr-Latn-ME"));
        m_file = m_dir.filePath("pelkari.sqlite");
        QVERIFY(InstalledTill::install(m_file, "pos", InstalledTill::offline()));
        LoginAnswer::login("admin", "vretz");
        auto *app = new MainApp;
        app->init();
        QVERIFY2(!app->property("error").isValid(), qPrintable(app->property("error").toString()));
        m_window = qobject_cast<MainWindow *>(Object::findObject("/gui"));
        m_screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(m_window && m_screen);
    }

    // A code scanned or typed as soon as the window shows after the login
    // lands in the search line.
    void codesTypedAfterLoginReachTheSearchLine()
    {
        QVERIFY(m_window->isVisible());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        typeIntoWindow(m_window, "1001");
        QCOMPARE(m_screen->form()->searchString->text(), QString("1001"));
        m_screen->form()->searchString->clear();
    }

    // The first start: the scenario's document types are there, the items
    // not yet, and the red line under the search line says that a code
    // found nothing; the totals and F10 stay whole below it.
    void firstStartKeepsTotalsAndCloseInView()
    {
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(m_screen->form()->documentType->text(), QString::fromUtf8("RAČUN"));
        m_screen->form()->searchString->setText("1001");
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        QVERIFY2(m_screen->lastError().contains("Artikal nije pronadjen"), qPrintable(m_screen->lastError()));
        const QSize least = m_window->minimumSizeHint();
        QVERIFY2(least.boundedTo(managedRoom) == least, qPrintable(QString("%1x%2").arg(least.width()).arg(least.height())));
        showManaged(managedRoom);
        QVERIFY(m_screen->form()->lastError->isVisible());
        for (QWidget *widget : {static_cast<QWidget *>(m_screen->form()->ukupno), static_cast<QWidget *>(m_screen->form()->printDocument),
                                static_cast<QWidget *>(m_screen->form()->searchString), static_cast<QWidget *>(m_screen->form()->lastError)})
            QVERIFY2(inView(widget, m_window), qPrintable(widget->objectName()));
        auto *vostrana = m_window->findChild<QToolButton *>("Vostrana");
        QVERIFY(vostrana);
        QCOMPARE(vostrana->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QVERIFY(inView(vostrana, m_window));
    }

    // The README's rows, read by the running program as at its next start.
    void readmeRows()
    {
        QVERIFY(InstalledTill::addRows(m_file, firstItem()));
        TaxModel::instance()->load();
        ItemModel::instance()->load();
        ItemStockModel::instance()->load(0);
        m_screen->form()->searchString->setText("1001");
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(m_screen->form()->itemsTable->model()->rowCount(), 1);
        showManaged(managedRoom);
        QVERIFY(inView(m_screen->form()->ukupno, m_window));
        QVERIFY(inView(m_screen->form()->printDocument, m_window));
    }

    // Tool buttons and the sales screen's tabs show a picture or words,
    // and say what they are in a tool tip or their text, also while a
    // picture is missing from the program's resources.
    void everyControlSaysSomething()
    {
        m_window->show();
        for (QToolButton *button : m_window->findChildren<QToolButton *>()) {
            // Arrows (a tab bar's scroll buttons) are pictures of their own,
            // and a field's action picture goes with the field's own words.
            if (!button->isVisibleTo(m_window) || button->arrowType() != Qt::NoArrow
                || qobject_cast<QLineEdit *>(button->parentWidget()))
                continue;
            const bool words = !button->text().trimmed().isEmpty() && button->toolButtonStyle() != Qt::ToolButtonIconOnly;
            QVERIFY2(picture(button->icon()) || words, qPrintable(button->objectName() + " " + button->text() + " in "
                                + (button->parentWidget() ? button->parentWidget()->objectName() + " "
                                                                + button->parentWidget()->metaObject()->className()
                                                          : QString())));
        }
        QTabWidget *tabs = m_screen->form()->documentTab;
        for (int i = 0; i < tabs->count(); ++i) {
            QVERIFY2(picture(tabs->tabIcon(i)) || !tabs->tabText(i).isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(!tabs->tabToolTip(i).isEmpty() || !tabs->tabText(i).isEmpty(), qPrintable(QString::number(i)));
        }
        auto *users = m_window->findChild<QToolButton *>("Korisnici / Smjene");
        QVERIFY(users);
        QCOMPARE(users->text(), QString("Korisnici / Smjene"));
    }

    // The page buttons of the central stack: "Prodaja" says what it is
    // after a switch to the messages and back, as before it.
    void pageButtonsKeepTheirWords()
    {
        auto *stack = qobject_cast<QStackedWidget *>(Object::findObject("/gui/tab"));
        QVERIFY(stack);
        QToolButton *sales = nullptr;
        QToolButton *messages = nullptr;
        for (QToolBar *bar : m_window->findChildren<QToolBar *>()) {
            for (QAction *action : bar->actions()) {
                auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
                if (!button || !action->parent())
                    continue;
                if (action->parent()->objectName() == "Prodaja")
                    sales = button;
                else if (action->parent() == Object::findObject("/gui/tab/2log"))
                    messages = button;
            }
        }
        QVERIFY(sales && messages);
        const auto says = [](QToolButton *button, const QString &words) {
            return picture(button->icon()) || (button->text() == words && button->toolButtonStyle() != Qt::ToolButtonIconOnly);
        };
        QVERIFY2(says(sales, "Prodaja"), qPrintable(sales->text()));
        messages->click();
        QCOMPARE(stack->currentWidget(), Object::findObject("/gui/tab/2log"));
        sales->click();
        QVERIFY(stack->currentWidget()->isAncestorOf(m_screen));
        QVERIFY2(says(sales, "Prodaja"), qPrintable(sales->text()));
    }

    // A line shows its item's name and its figures uncut, also after a
    // quantity of four digits.
    void lineShowsNameAndFigures()
    {
        showManaged(QSize(1366, 698));
        for (const char *typed : {"1001", "1000*1001"}) {
            m_screen->form()->searchString->setText(typed);
            QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        }
        LineTableView *table = m_screen->form()->itemsTable;
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCoreApplication::processEvents();
        const QFontMetrics metrics(table->font(), table);
        // Room for the text inside a cell: the delegate's margins off.
        const auto fits = [&](int column, const QString &text) {
            const int room = table->columnWidth(column) - 8;
            return metrics.horizontalAdvance(text) <= room;
        };
        const QStringList name = table->model()->index(0, 0).data().toString().split('\n');
        QCOMPARE(name.value(1), QString("Kafa espresso sa mlijekom"));
        QVERIFY2(fits(0, name.value(1)), qPrintable(QString::number(table->columnWidth(0))));
        for (int column = 1; column <= 5; ++column) {
            for (const QString &part : table->model()->index(0, column).data().toString().split('\n'))
                QVERIFY2(fits(column, part), qPrintable(QString("%1: %2").arg(column).arg(part)));
        }
        // Two text lines a row.
        QVERIFY(table->rowHeight(0) >= 2 * metrics.lineSpacing());
    }

    // Ctrl+O: the list takes the keyboard with the document on screen
    // chosen; the arrows move, Enter picks, Esc goes back.
    void openDocumentsFromTheKeyboard()
    {
        showManaged(managedRoom);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        RetailForm *form = m_screen->form();
        Document *sale = m_screen->document();
        QVERIFY(sale);
        // A button's key clicks it a moment later, as a click shows.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(m_screen->document() && m_screen->document() != sale);

        QTest::keyClick(m_window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(form->stackedWidget->currentIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), form->documentTable);
        const QModelIndexList chosen = form->documentTable->selectionModel()->selectedRows();
        QCOMPARE(chosen.size(), 1);
        const int nextRow = chosen.first().row();
        // The date in the locale's form, not cut.
        const QModelIndex date = form->documentTable->model()->index(nextRow, 2);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(form->documentTable->itemDelegate(date));
        QVERIFY(delegate);
        const QString shown = delegate->displayText(date.data(), form->documentTable->locale());
        QCOMPARE(shown, DateTimeText::display(date.data(), QLocale()));
        QVERIFY(form->documentTable->columnWidth(2) > form->documentTable->fontMetrics().horizontalAdvance(shown));
        const int saleRow = nextRow == 0 ? 1 : 0;
        const Qt::Key toSale = saleRow < nextRow ? Qt::Key_Up : Qt::Key_Down;
        QTest::keyClick(m_window->windowHandle(), toSale);
        QCOMPARE(form->documentTable->selectionModel()->selectedRows().value(0).row(), saleRow);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
        QCOMPARE(m_screen->document(), sale);
        QCOMPARE(form->stackedWidget->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), form->searchString);

        QTest::keyClick(m_window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), form->documentTable);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        QCOMPARE(form->stackedWidget->currentIndex(), 0);
        QCOMPARE(m_screen->document(), sale);
        QCOMPARE(QApplication::focusWidget(), form->searchString);
    }

    // F3: the item search opens inside the work area with the keyboard in
    // its name field.
    void itemSearchOpensWholeWithTheNameField()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        bool seen = false;
        ModalHelper::onNextModal([&seen](QWidget *dialog) {
            seen = dialog->inherits("ItemSearchForm");
            QVERIFY2(ScreenFit::availableGeometry(dialog).contains(dialog->frameGeometry()),
                     qPrintable(QString("%1,%2 %3x%4").arg(dialog->frameGeometry().x()).arg(dialog->frameGeometry().y())
                                    .arg(dialog->frameGeometry().width()).arg(dialog->frameGeometry().height())));
            QWidget *name = dialog->findChild<QLineEdit *>("name");
            QVERIFY(name);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QCOMPARE(QApplication::focusWidget(), name);
            // Typed at once, the name searches.
            typeIntoWindow(dialog, "kafa");
            QCOMPARE(static_cast<QLineEdit *>(name)->text(), QString("kafa"));
            static_cast<QDialog *>(dialog)->reject();
        });
        QTest::keyClick(m_window->windowHandle(), Qt::Key_F3);
        QVERIFY(seen);
    }

    // Every window the screen's own actions open (its menus, line and
    // payment actions, search line actions) says what it is: no empty
    // title, which shows the program's file name, and no form's
    // placeholder. Last: the walk leaves the document as it finds it only
    // as far as refused dialogs allow.
    void windowsSayWhatTheyAre()
    {
        DialogAnswerer::instance()->setRejectUnanswered(true);
        WindowRecorder recorder;
        for (QAction *action : m_screen->findChildren<QAction *>()) {
            if (action->menu() || action->isSeparator() || !action->isEnabled())
                continue;
            action->trigger();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        QStringList untitled;
        for (int i = 0; i < recorder.classes().size(); ++i) {
            const QString title = recorder.titles().at(i);
            if (title.trimmed().isEmpty() || title == "Dialog" || title == "Form")
                untitled << recorder.classes().at(i) + ": \"" + title + "\"";
        }
        QVERIFY(!recorder.classes().isEmpty());
        recorder.closeAll();
        DialogAnswerer::instance()->setRejectUnanswered(false);
        QVERIFY2(untitled.isEmpty(), qPrintable(untitled.join(", ")));
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

QTEST_MAIN(TestTillScreen)
#include "tst_tillscreen.moc"
