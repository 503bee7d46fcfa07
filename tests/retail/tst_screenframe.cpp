// The frame of the sales screen: the document-type menu and what a type
// does to the screen (tabs, paid/change/discount, tax exemption), the tab
// keys and where the focus goes, the core's busy state, the company, the
// totals and their tool tip, a screen without a core, and the line actions
// that came last: per-line tax exemption and the touch menu.
#include "ActionLineEdit.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "NumpadLineEdit.h"
#include "PaymentsForm.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SaleFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

namespace {

QStringList pageNames(QTabWidget *tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->widget(i)->objectName();
    return names;
}

QStringList menuTexts(QToolButton *button)
{
    QStringList texts;
    if (button->menu()) {
        for (QAction *action : button->menu()->actions())
            texts << action->text();
    }
    return texts;
}

void chooseType(Retail *screen, const QString &name)
{
    for (QAction *action : screen->form()->documentType->menu()->actions()) {
        if (action->text() == name) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no type in the menu: " + name));
}

} // namespace

class TestScreenFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }

    // The menu offers the active types; a type without payments takes the
    // payments and installments tabs and the paid fields away, a type with
    // installments brings both back at their places, and the type's tax
    // exemption reaches the document and its lines, stored at once.
    void typeMenuShapesTheScreen()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(sale.db().exec("UPDATE document_type SET active = 1 WHERE id IN (1, 4, 5);"
                               "UPDATE document_type SET active = 2 WHERE id = 2;"
                               "UPDATE document_type SET exempt = 1 WHERE id = 4;"
                               "UPDATE document_type SET installment = 1 WHERE id IN (4, 5)"));
        DocumentTypeModel::instance()->load();
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        QCOMPARE(menuTexts(form->documentType), (QStringList{"Račun", "Ponuda", "Nalog"}));
        QCOMPARE(form->documentType->popupMode(), QToolButton::InstantPopup);
        const QStringList withPayments{"basket", "payment", "note", "subjects", "delivery"};
        QCOMPARE(pageNames(form->documentTab), withPayments);

        sale.scan("K1");
        Document *document = screen->document();
        chooseType(screen, "Ponuda");
        QCOMPARE(document->typeId(), 4);
        QCOMPARE(form->documentType->text(), QStringLiteral("Ponuda"));
        QCOMPARE(pageNames(form->documentTab), (QStringList{"basket", "note", "subjects", "delivery"}));
        for (QWidget *field : {static_cast<QWidget *>(form->payed), static_cast<QWidget *>(form->change),
                               static_cast<QWidget *>(form->discount)})
            QVERIFY2(field->isHidden(), qPrintable(field->objectName()));
        QCOMPARE(document->taxExemptId(), 1);
        QCOMPARE(document->documentItemModel()->at(0)->taxExemptId(), 1);
        QVERIFY(!form->exempt->isHidden());
        QCOMPARE(form->exempt->text(), QStringLiteral("PDV-O Oslobodjeno"));
        const QString id = QString::number(document->id());
        QCOMPARE(sale.db().cli("SELECT type_id, tax_exempt_id FROM document WHERE id = " + id), QStringList{"4|1"});
        QCOMPARE(sale.db().cli("SELECT tax_exempt_id FROM document_item WHERE document_id = " + id), QStringList{"1"});

        chooseType(screen, "Nalog");
        QCOMPARE(pageNames(form->documentTab),
                 (QStringList{"basket", "payment", "note", "subjects", "installment", "delivery"}));
        QCOMPARE(form->documentTab->tabToolTip(1), QStringLiteral("Plaćanja"));
        QVERIFY(!form->payed->isHidden());
        QVERIFY(!form->discount->isHidden());
        QCOMPARE(document->taxExemptId(), 0);
        QCOMPARE(document->documentItemModel()->at(0)->taxExemptId(), 0);
        QVERIFY(form->exempt->isHidden());

        chooseType(screen, "Račun");
        QCOMPARE(pageNames(form->documentTab), withPayments);

        // An id no type has changes nothing; a document without a type
        // the till knows shows "?" and keeps the tabs.
        screen->changeDocumentType(99);
        QCOMPARE(document->typeId(), 1);
        document->setValue("type_id", 4);
        screen->repaintDocument();
        QCOMPARE(form->documentType->text(), QStringLiteral("Ponuda"));
        document->setValue("type_id", 99);
        screen->repaintDocument();
        QCOMPARE(form->documentType->text(), QStringLiteral("?"));
        QCOMPARE(pageNames(form->documentTab), (QStringList{"basket", "note", "subjects", "delivery"}));
    }

    // F12 and Shift+F12 wrap around; the focus follows the page shown, also
    // when a type moved the pages; a busy core disables the screen and
    // gives the search line back when it is done.
    void tabsFocusAndBusy()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        QTabWidget *tabs = form->documentTab;
        QCOMPARE(tabs->currentIndex(), 0);
        QTest::keyClick(screen, Qt::Key_F12, Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), tabs->count() - 1);
        QTest::keyClick(screen, Qt::Key_F12);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(screen->focusWidget(), form->searchString);
        QTest::keyClick(screen, Qt::Key_F12);
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("payment"));
        QVERIFY(tabs->currentWidget()->isAncestorOf(screen->focusWidget()));
        screen->nextTab();
        QCOMPARE(screen->focusWidget(), form->description);

        // Without the payments tab the note is the second tab.
        QVERIFY(sale.db().exec("UPDATE document_type SET active = 1"));
        DocumentTypeModel::instance()->load();
        screen->changeDocumentType(4);
        screen->defaultFocus();
        screen->nextTab();
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("note"));
        QCOMPARE(screen->focusWidget(), form->description);
        screen->nextTab();
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("subjects"));
        QVERIFY(tabs->currentWidget()->isAncestorOf(screen->focusWidget()));

        sale.core()->setBusy(true);
        QVERIFY(!screen->isEnabled());
        sale.core()->setBusy(false);
        QVERIFY(screen->isEnabled());
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(screen->focusWidget(), form->searchString);
    }

    // The list pages: the buttons reach the screen's named slots, as the
    // component tables may; every way back returns to the document with
    // the search line focused, also from the page the screen itself never
    // shows (Esc). Summing the open documents and the form adjustment
    // change nothing.
    void listPages()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        QStackedWidget *pages = form->stackedWidget;
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));

        form->documentTab->setCurrentIndex(2);
        form->tab0to1->click();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("openDocuments"));
        form->tab2to0->click();
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(form->documentTab->currentIndex(), 0);
        QCOMPARE(screen->focusWidget(), form->searchString);

        QVERIFY(QMetaObject::invokeMethod(screen, "on_tab0to1_clicked"));
        QCOMPARE(pages->currentIndex(), 2);
        QVERIFY(QMetaObject::invokeMethod(screen, "on_tab2to0_clicked"));
        QCOMPARE(pages->currentIndex(), 0);

        pages->setCurrentWidget(screen->findChild<QWidget *>(QStringLiteral("nonFiscalDocuments")));
        QCOMPARE(pages->currentIndex(), 1);
        form->documentTab->setCurrentIndex(2);
        form->receiptTable->setFocus();
        QTest::keyClick(form->receiptTable, Qt::Key_Escape);
        // A button's shortcut clicks it a moment later, as a person sees it.
        QTRY_COMPARE(pages->currentIndex(), 0);
        QCOMPARE(form->documentTab->currentIndex(), 0);
        QCOMPARE(screen->focusWidget(), form->searchString);
        pages->setCurrentIndex(1);
        QVERIFY(QMetaObject::invokeMethod(screen, "on_tab1to0_clicked"));
        QCOMPARE(pages->currentIndex(), 0);

        pages->setCurrentIndex(2);
        Document *document = screen->document();
        const QString shown = form->ukupno->text();
        for (const char *slot : {"formAdjust", "on_sumOpenDocuments_clicked"})
            QVERIFY(QMetaObject::invokeMethod(screen, slot));
        form->sumOpenDocuments->click();
        QCOMPARE(pages->currentIndex(), 2);
        QCOMPARE(screen->document(), document);
        QCOMPARE(form->ukupno->text(), shown);
        QVERIFY(screen->lastError().isEmpty());
    }

    // The totals: change and discount stay empty while there is nothing to
    // show; the total's tool tip carries the tax base and the tax. The
    // company is the subject the core's company id names.
    void totalsAndCompany()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        QCOMPARE(form->company->text(), QStringLiteral("Prodavnica"));
        sale.core()->setCompanyId(3);
        QCOMPARE(form->company->text(), QStringLiteral("Firma"));
        sale.core()->setCompanyId(1);

        sale.scan("K1");
        QCOMPARE(form->ukupno->text(), QStringLiteral("12.10"));
        QCOMPARE(form->ukupno->toolTip(), QStringLiteral("Osnovica: 10.00\nPorez:    2.10"));
        QCOMPARE(form->change->text(), QString());
        QCOMPARE(form->discount->text(), QString());
        QCOMPARE(form->payed->text(), QStringLiteral("0.00"));
        form->paymentsForm->findChild<QLineEdit *>("received")->setText("12.10");
        form->paymentsForm->findChild<QToolButton *>("addPayment")->click();
        QCOMPARE(form->payed->text(), QStringLiteral("12.10"));
        QCOMPARE(form->change->text(), QString());

        Document *document = screen->document();
        screen->setDocument(nullptr);
        QCOMPARE(screen->lastError(), QStringLiteral("Nije postavljen tekuci dokument"));
        QCOMPARE(screen->document(), document);
    }

    // Without a core the screen says so, has no document, no payment or tab
    // keys, and a repaint only logs.
    void withoutCore()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(!PosCore::instance());
        Retail screen;
        QCOMPARE(screen.lastError(), QStringLiteral("PosCore mora biti prethondno definisan "));
        QVERIFY(!screen.form()->lastError->isHidden());
        QVERIFY(!screen.document());
        for (QAction *action : screen.actions())
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->shortcut().toString()));
        LogCapture log;
        screen.repaintDocument();
        QVERIFY(log.contains(QtCriticalMsg, "Zatrazen repain bez dokumenta"));
    }

    // Ctrl+T sets the chosen exemption on the selected lines and stores it;
    // the list accepted without a row or cancelled changes nothing; no
    // selection and a closed document are refused.
    void lineTaxExemption()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        const QList<QAction *> actions = form->itemsTable->actions();
        QCOMPARE(actions.size(), 9);
        QCOMPARE(actions.last()->text(), QStringLiteral("Oslobađanje od PDV-a"));
        QCOMPARE(actions.last()->shortcut(), QKeySequence("Ctrl+T"));

        sale.scan("K1");
        sale.scan("H2");
        form->itemsTable->clearSelection();
        screen->editItemTaxExempt();
        QCOMPARE(screen->lastError(), QStringLiteral("Potrebno je odabrati makar 1 zapis"));

        DocumentItemModel *lines = screen->document()->documentItemModel();
        const QString id = QString::number(screen->document()->id());
        form->itemsTable->selectRow(1);
        pickListRow(-1);
        LogCapture log;
        actions.last()->trigger();
        QVERIFY(log.contains(QtWarningMsg, "Nije odabran razlog oslobadjanja"));
        QCOMPARE(screen->lastError(),
                 QStringLiteral("Nije odabran razlog oslobađanja od PDV-a, stavke nisu izmijenjene"));
        QCOMPARE(lines->at(1)->taxExemptId(), 0);
        pickListRow(0, true);
        screen->editItemTaxExempt();
        QCOMPARE(lines->at(1)->taxExemptId(), 0);
        pickListRow(0);
        screen->editItemTaxExempt();
        QCOMPARE(lines->at(0)->taxExemptId(), 0);
        QCOMPARE(lines->at(1)->taxExemptId(), 1);
        QCOMPARE(sale.db().cli("SELECT tax_exempt_id FROM document_item WHERE item_id = 2 AND document_id = " + id),
                 QStringList{"1"});

        screen->document()->setValue("status", "ok");
        screen->repaintDocument();
        form->itemsTable->selectRow(0);
        screen->editItemTaxExempt();
        QVERIFY(screen->lastError().startsWith("Dokument je zaključen i ne može se mijenjati (dokument "));
        QCOMPARE(lines->at(0)->taxExemptId(), 0);
        screen->document()->setValue("status", "open");
    }

    // A tap and hold on the lines opens the touch menu: one button per line
    // action, in order, each carrying its action.
    void touchMenu()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        const QList<QAction *> actions = screen->form()->itemsTable->actions();
        QList<QAction *> shown;
        ModalHelper::onNextPopup([&shown](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QVERIFY(menu);
            for (QAction *entry : menu->actions()) {
                auto *widgetAction = qobject_cast<QWidgetAction *>(entry);
                QVERIFY(widgetAction);
                auto *button = qobject_cast<QToolButton *>(widgetAction->defaultWidget());
                QVERIFY(button);
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
                shown << button->defaultAction();
            }
            menu->close();
        });
        emit screen->tapAndHoldItemEvent(QPoint(10, 10));
        QCOMPARE(shown, actions);
    }
};

QTEST_MAIN(TestScreenFrame)
#include "tst_screenframe.moc"
