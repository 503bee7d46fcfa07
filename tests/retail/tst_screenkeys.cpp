// Where the keyboard is when the cashier types next, and what the sales
// screen's keys say when they cannot act: the payments tab takes the amount
// (or a card's reference) by F6, F7, F12 and a click; F2 and F4 without a
// line, F5 in the stock window without an item. Also the fields' own
// actions (the description's save, the pictures beside the company and the
// store), a typed description on a closed document, and the page that a
// left-button drag moves.
#include "ActionLineEdit.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "ItemStockForm.h"
#include "NumpadLineEdit.h"
#include "PaymentTypeModel.h"
#include "PaymentsForm.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SaleFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

QLineEdit *paymentField(Retail *screen, const char *name)
{
    return screen->form()->paymentsForm->findChild<QLineEdit *>(QLatin1String(name));
}

// The field's actions at one side, with their tool tips.
QStringList tips(QLineEdit *field, QLineEdit::ActionPosition position)
{
    QStringList found;
    for (QAction *action : field->actions()) {
        // A line edit keeps its own side of each action on the button it
        // draws for it.
        QWidget *button = nullptr;
        for (QWidget *w : action->associatedWidgets()) {
            if (w != field && w->parentWidget() == field)
                button = w;
        }
        const bool leading = button && button->x() < field->width() / 2;
        if (leading == (position == QLineEdit::LeadingPosition))
            found << action->toolTip();
    }
    return found;
}

void showTab(RetailForm *form, const char *page)
{
    form->documentTab->setCurrentWidget(form->documentTab->findChild<QWidget *>(QLatin1String(page)));
    QCoreApplication::processEvents();
}

ItemStockForm *stockWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<ItemStockForm *>(window); form && form->isVisible())
            return form;
    }
    return nullptr;
}

QString stockMessage(ItemStockForm *form)
{
    auto *label = form->findChild<QLabel *>(QStringLiteral("message"));
    return label && label->isVisibleTo(form) ? label->text() : QString();
}

void mouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestScreenKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }

    // The payments tab takes the keyboard into the amount, its text chosen
    // so that what the cashier types replaces the unpaid amount; a kind
    // that asks for a reference (a card's last digits) takes it there
    // first, as the panel itself does when the kind is chosen.
    void paymentsTabTakesTheKeyboard()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        // The third kind (F6) asks for a card's last four digits.
        QVERIFY(sale.db().exec("UPDATE payment_type SET reference = 1, fiscal_id = 3 WHERE id = 3"));
        PaymentTypeModel::instance()->load();
        Retail *screen = sale.screen();
        if (!QTest::qWaitForWindowActive(screen))
            QSKIP("the window system made the sales screen no active window");
        RetailForm *form = screen->form();
        sale.scan("K1");
        QLineEdit *received = paymentField(screen, "received");
        QLineEdit *reference = paymentField(screen, "reference");

        QTest::keyClick(screen, Qt::Key_F12);
        QCOMPARE(form->documentTab->currentWidget(), form->paymentPage);
        QCOMPARE(QApplication::focusWidget(), received);
        QCOMPARE(received->selectedText(), QStringLiteral("12.10"));
        screen->defaultFocus();

        QTest::keyClick(screen, Qt::Key_F7);
        QCOMPARE(form->documentTab->currentWidget(), form->paymentPage);
        QCOMPARE(QApplication::focusWidget(), received);
        QCOMPARE(received->selectedText(), QStringLiteral("12.10"));
        // F7 again, the kind already chosen: the amount still.
        reference->setFocus();
        QTest::keyClick(screen, Qt::Key_F7);
        QCOMPARE(QApplication::focusWidget(), received);

        QTest::keyClick(screen, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), reference);
        QTest::keyClicks(reference, "1234");
        QTest::keyClick(reference, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), received);
        // With the reference there, F6 leads to the amount.
        screen->defaultFocus();
        QTest::keyClick(screen, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), received);

        // A click on the tab, from the basket.
        screen->form()->paymentsForm->reset();
        screen->defaultFocus();
        QTabBar *bar = form->documentTab->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->tabRect(form->documentTab->indexOf(form->paymentPage)).center());
        QCOMPARE(form->documentTab->currentWidget(), form->paymentPage);
        QCOMPARE(QApplication::focusWidget(), received);
        QTest::keyClicks(received, "20");
        QCOMPARE(received->text(), QStringLiteral("20"));
    }

    // F2 and F4 with no line chosen say so under the search line; F4 opens
    // the stock window all the same, where F3 chooses the item, and that
    // window's F5 without an item says in the window why it fetched
    // nothing. With one line chosen neither says anything.
    void keysWithoutALineSayWhy()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        sale.scan("K1");
        sale.scan("H2");
        form->itemsTable->clearSelection();

        QTest::keyClick(screen, Qt::Key_F2);
        QCOMPARE(screen->lastError(), QStringLiteral("Nije odabrana stavka za izmjenu količine"));
        QVERIFY(form->lastError->isVisible());

        // The stock window is no dialog to refuse: the cashier works it.
        DialogAnswerer::instance()->setRejectUnanswered(false);
        const auto refuseAgain = qScopeGuard([] { DialogAnswerer::instance()->setRejectUnanswered(true); });
        screen->setLastError(QString());
        QTest::keyClick(screen, Qt::Key_F4);
        QCOMPARE(screen->lastError(),
                 QStringLiteral("Nije odabrana stavka za pregled zaliha: artikal odaberite u pregledu zaliha"));
        QPointer<ItemStockForm> stock = stockWindow();
        QVERIFY(stock);
        QApplication::setActiveWindow(stock);
        QVERIFY(QTest::qWaitForWindowActive(stock));
        QCOMPARE(stockMessage(stock), QStringLiteral("Nije odabran artikal za provjeru zaliha, odaberite ga sa [F3]"));
        stock->findChild<QLabel *>(QStringLiteral("message"))->clear();
        QTest::keyClick(stock, Qt::Key_F5);
        QTRY_COMPARE(stockMessage(stock), QStringLiteral("Nije odabran artikal za provjeru zaliha, odaberite ga sa [F3]"));
        stock->close();

        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
        form->itemsTable->selectAll();
        QTest::keyClick(screen, Qt::Key_F4);
        QCOMPARE(screen->lastError(),
                 QStringLiteral("Za pregled zaliha odabrano je više stavki: artikal odaberite u pregledu zaliha"));
        QTRY_VERIFY(stockWindow());
        stockWindow()->close();

        screen->setLastError(QString());
        form->itemsTable->selectRow(1);
        QTest::keyClick(screen, Qt::Key_F4);
        QCOMPARE(screen->lastError(), QString());
        QTRY_VERIFY(stockWindow());
        QCOMPARE(stockWindow()->findChild<QLabel *>(QStringLiteral("code"))->text(), QStringLiteral("H2"));
        QCOMPARE(stockMessage(stockWindow()), QString());
        stockWindow()->close();
        QTRY_VERIFY(!stockWindow());
    }

    // The description saves the document from its trailing action and
    // carries the note picture in front; the company and the store carry a
    // picture each and do nothing more. On a closed document a typed
    // description is refused once and the stored text comes back.
    void fieldActionsAndClosedDescription()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        // Each tab shown, so that every picture has its place at its side.
        showTab(form, "subjects");
        QCOMPARE(tips(form->company, QLineEdit::LeadingPosition), QStringList{"Preduzeće"});
        QCOMPARE(tips(form->company, QLineEdit::TrailingPosition), QStringList());
        QCOMPARE(tips(form->store, QLineEdit::LeadingPosition), QStringList{"Odaberi magacin/loakciju"});
        showTab(form, "note");
        QCOMPARE(tips(form->description, QLineEdit::TrailingPosition), QStringList{"Sačuvaj dokument"});
        QCOMPARE(tips(form->description, QLineEdit::LeadingPosition), QStringList{"Opis dokumenta\n(interna upotreba)"});

        sale.scan("K1");
        const QString id = QString::number(screen->document()->id());
        form->description->setFocus();
        QTest::keyClicks(form->description, "za Marka");
        const QString storedText = "SELECT COUNT(*) FROM document WHERE description = 'za Marka' AND id = " + id;
        QCOMPARE(sale.db().cli(storedText), QStringList{"0"});
        form->saveDescription->trigger();
        QCOMPARE(sale.db().cli(storedText), QStringList{"1"});

        // The picture actions change nothing.
        const QString company = form->company->text();
        for (QLineEdit *field : {static_cast<QLineEdit *>(form->company), static_cast<QLineEdit *>(form->store)}) {
            for (QAction *action : field->actions())
                action->trigger();
        }
        QCOMPARE(form->company->text(), company);
        QCOMPARE(screen->lastError(), QString());

        screen->document()->setValue("status", "ok");
        screen->repaintDocument();
        QSignalSpy messages(screen, &Retail::lastErrorChanged);
        QTest::keyClick(form->description, Qt::Key_X);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(),
                 "Dokument je zaključen i ne može se mijenjati (dokument " + id + ")");
        QCOMPARE(form->description->text(), QStringLiteral("za Marka"));
        QCOMPARE(screen->document()->description(), QStringLiteral("za Marka"));
        screen->document()->setValue("status", "open");
    }

    // A line of an item sold out of stock without a stock row carries a
    // mark beside its quantity: the column makes room for both when the
    // sale is taken up again from the database and when its type changes,
    // so the cashier reads the whole quantity.
    void quantityStaysWholeBesideItsMark()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        sale.scan("3*K1");
        Document *current = screen->document();
        QVERIFY(current && current->documentItemModel()->rowCount() == 1);
        const QModelIndex quantity = current->documentItemModel()->index(0, 1);
        QVERIFY(!quantity.data(Qt::DecorationRole).isNull());
        const auto room = [form](const QModelIndex &cell) {
            const QFontMetrics metrics(form->itemsTable->font(), form->itemsTable);
            int text = 0;
            for (const QString &part : cell.data(Qt::DisplayRole).toString().split('\n'))
                text = qMax(text, metrics.horizontalAdvance(part));
            return text + form->itemsTable->iconSize().width();
        };

        // Taken up again as the program reads it at a start.
        Document loaded;
        loaded.dbLoad(current->id());
        screen->setDocument(&loaded);
        const QModelIndex again = loaded.documentItemModel()->index(0, 1);
        QVERIFY(!again.data(Qt::DecorationRole).isNull());
        QVERIFY2(form->itemsTable->columnWidth(1) >= room(again),
                 qPrintable(QString("%1 < %2").arg(form->itemsTable->columnWidth(1)).arg(room(again))));

        // A type that moves no stock shows no mark; back on the sale the
        // mark comes again and the column with it.
        screen->changeDocumentType(4);
        loaded.isValid();
        QVERIFY(again.data(Qt::DecorationRole).isNull());
        screen->changeDocumentType(1);
        loaded.isValid();
        QVERIFY(!again.data(Qt::DecorationRole).isNull());
        QVERIFY(form->itemsTable->columnWidth(1) >= room(again));
        screen->setDocument(current);
    }

    // On a window smaller than the screen's least size a drag with the left
    // button moves the page, as a finger does on a touch till; the filter
    // of the lines is a slot too.
    void leftButtonDragMovesThePage()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        QVERIFY(screen->metaObject()->indexOfSlot("eventFilter(QObject*,QEvent*)") >= 0);
        screen->resize(400, 300);
        QTRY_VERIFY(screen->form()->scrollArea->verticalScrollBar()->maximum() > 0);
        QWidget *viewport = screen->form()->scrollArea->viewport();
        QScrollBar *bar = screen->form()->scrollArea->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        const QPoint start(viewport->width() / 2, viewport->height() - 10);
        mouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int step = 1; step <= 10; ++step) {
            QTest::qWait(10);
            mouse(viewport, QEvent::MouseMove, start - QPoint(0, step * 20), Qt::LeftButton);
        }
        mouse(viewport, QEvent::MouseButtonRelease, start - QPoint(0, 200), Qt::NoButton);
        QTRY_VERIFY(bar->value() > 0);
    }
};

QTEST_MAIN(TestScreenKeys)
#include "tst_screenkeys.moc"
