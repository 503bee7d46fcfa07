// The sales screen over a real point-of-sale core: scanning adds and
// merges lines, bundles expand (and a bundle inside itself is refused),
// lines are edited and deleted, a payment gives change, and a sale closes
// headless through a test fiscalizer into an "ok" document; after that
// every path that would change the closed document refuses. A screenshot
// of a demo sale is kept under the build's Testing folder.
#include "ActionLineEdit.h"
#include "DeliveryAddressForm.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "NumpadForm.h"
#include "NumpadLineEdit.h"
#include "OpenDocumentModel.h"
#include "PaymentsForm.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SaleFixture.h"
#include "TimeSource.h"

#include <QAbstractButton>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

DocumentItemModel *lines(SaleFixture &sale)
{
    return sale.screen()->document()->documentItemModel();
}

// Answers the next keypad with this text.
void typeOnKeypad(const QString &text)
{
    ModalHelper::onNextModal([text](QWidget *dialog) {
        auto *numpad = qobject_cast<NumpadForm *>(dialog);
        QVERIFY(numpad);
        numpad->setNumber(text);
        numpad->findChild<QAbstractButton *>(QStringLiteral("enter"))->click();
    });
}

int storedLines(SaleFixture &sale, int documentId)
{
    return sale.db().cli(QStringLiteral("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(documentId))
        .value(0)
        .toInt();
}

} // namespace

class TestSaleScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }

    void scanningAddsAndMerges()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(sale.screen()->document());
        sale.scan("2*K1");
        QCOMPARE(lines(sale)->rowCount(), 1);
        QCOMPARE(lines(sale)->at(0)->quantity(), 2.0);
        sale.scan("K1");
        QCOMPARE(lines(sale)->rowCount(), 1);
        QCOMPARE(lines(sale)->at(0)->quantity(), 3.0);
        sale.scan("3870000000021");
        QCOMPARE(lines(sale)->rowCount(), 2);
        QCOMPARE(lines(sale)->at(1)->itemId(), 2);
        QCOMPARE(sale.screen()->form()->itemsTable->currentIndex().row(), 1);
        QVERIFY(sale.screen()->form()->searchString->text().isEmpty());
        QCOMPARE(storedLines(sale, sale.screen()->document()->id()), 2);
        QCOMPARE(sale.screen()->form()->ukupno->text(), QStringLiteral("38.80"));

        sale.scan("NEMA");
        QCOMPARE(sale.screen()->lastError(), QStringLiteral("NEMA; Artikal nije pronadjen"));
        QCOMPARE(lines(sale)->rowCount(), 2);

        // A reader's code joins a quantity typed into the line first.
        sale.screen()->form()->searchString->setText("2*");
        QMetaObject::invokeMethod(sale.screen(), "searchItem", Q_ARG(QString, "H2"));
        QCOMPARE(lines(sale)->at(1)->quantity(), 3.0);
        QVERIFY(sale.screen()->form()->searchString->text().isEmpty());
    }

    // A quantity that is no number, out of range or nothing at three
    // decimals is refused and adds no line, on screen or in the table.
    void unusableQuantitiesAddNoLine()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        sale.scan("K1");
        QCOMPARE(lines(sale)->rowCount(), 1);
        for (const QString q : {"nan", "inf", "1e309", "1e-10", "0.0004", "10000000"}) {
            sale.scan(q + "*K1");
            QCOMPARE(sale.screen()->lastError(), "Nepravilan unos kolicine " + q);
            QCOMPARE(lines(sale)->rowCount(), 1);
            QCOMPARE(lines(sale)->at(0)->quantity(), 1.0);
        }
        QCOMPARE(storedLines(sale, sale.screen()->document()->id()), 1);
    }

    void itemRefusalsAndBundles()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        sale.scan("Z8");
        QCOMPARE(sale.screen()->lastError(), QStringLiteral("Nije dozvoljena bespatan artikal - Bez cijene"));
        QCOMPARE(lines(sale)->rowCount(), 0);
        sale.screen()->setPrintFreeItem(true);
        sale.scan("Z8");
        QCOMPARE(lines(sale)->rowCount(), 1);
        QVERIFY(sale.screen()->lastError().isEmpty());

        // Bundle 11: item 7 twice and item 3 once per bundle.
        sale.scan("2*B11");
        QCOMPARE(lines(sale)->rowCount(), 3);
        QCOMPARE(lines(sale)->at(1)->itemId(), 3);
        QCOMPARE(lines(sale)->at(1)->quantity(), 2.0);
        QCOMPARE(lines(sale)->at(2)->itemId(), 7);
        QCOMPARE(lines(sale)->at(2)->quantity(), 4.0);

        // Bundles 12 and 13 hold each other: refused, not endless.
        sale.scan("B12");
        QVERIFY2(sale.screen()->lastError().contains("preduboko"), qPrintable(sale.screen()->lastError()));
        QCOMPARE(lines(sale)->rowCount(), 3);
    }

    void editingLines()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        sale.scan("K1");
        sale.scan("H2");
        sale.scan("S4");
        typeOnKeypad("5");
        sale.screen()->editItemQuantity(1);
        QCOMPARE(lines(sale)->at(1)->quantity(), 5.0);
        QCOMPARE(lines(sale)->at(0)->quantity(), 1.0);

        // A slip on the keypad changes nothing.
        typeOnKeypad("5x");
        sale.screen()->editItemQuantity(0);
        QCOMPARE(lines(sale)->at(0)->quantity(), 1.0);

        sale.screen()->setPriceEditable(true);
        typeOnKeypad("3,50");
        sale.screen()->editItemPrice(1);
        QVERIFY2(qAbs(lines(sale)->at(1)->priceWithTax() - 3.5) < 0.005,
                 qPrintable(QString::number(lines(sale)->at(1)->priceWithTax())));

        typeOnKeypad("24.20");
        sale.screen()->editItemTotal(0);
        QCOMPARE(lines(sale)->at(0)->quantity(), 2.0);

        QTableView *table = sale.screen()->form()->itemsTable;
        table->clearSelection();
        sale.screen()->deleteItem();
        QCOMPARE(lines(sale)->rowCount(), 3);
        QCOMPARE(sale.screen()->lastError(), QStringLiteral("Nije odabran artikal za brisanje"));
        table->selectRow(0);
        table->selectionModel()->select(table->model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sale.screen()->deleteItem();
        QCOMPARE(lines(sale)->rowCount(), 1);
        QCOMPARE(lines(sale)->at(0)->itemId(), 2);
        QCOMPARE(storedLines(sale, sale.screen()->document()->id()), 1);

        sale.screen()->on_clear_clicked();
        QCOMPARE(lines(sale)->rowCount(), 0);
        QCOMPARE(storedLines(sale, sale.screen()->document()->id()), 0);
    }

    void payAndCloseThenClosedDocumentRefuses()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        sale.scan("K1");
        sale.scan("2*H2");
        PaymentsForm *payments = screen->form()->paymentsForm;
        payments->findChild<QLineEdit *>("received")->setText("20");
        payments->findChild<QToolButton *>("addPayment")->click();
        QCOMPARE(screen->form()->change->text(), QStringLiteral("2.90"));
        QCOMPARE(screen->form()->payed->text(), QStringLiteral("17.10"));

        const int closedId = screen->document()->id();
        QVERIFY(closedId > 0);
        screen->form()->printDocument->click();
        QCOMPARE(sale.fiscalizer()->fiscalized, 1);
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT status, fiscal_id FROM document WHERE id = %1").arg(closedId)),
                 QStringList({"ok|1001"}));
        QVERIFY(screen->document());
        QVERIFY(screen->document()->id() != closedId);
        QCOMPARE(lines(sale)->rowCount(), 0);
        QVERIFY(screen->isEnabled());

        // The closed document back on screen: every changing path refuses.
        QVERIFY(sale.db().exec(QStringLiteral("INSERT INTO document_graph (parent_id, layer, name, weight, version) "
                                              "VALUES (%1, 'refund', 'Račun', 1, 1)")
                                   .arg(closedId)));
        QScopedPointer<Document> closed(new Document);
        closed->dbLoad(closedId);
        QCOMPARE(closed->documentItemModel()->rowCount(), 2);
        screen->setDocument(closed.data());
        QVERIFY(screen->readOnly());
        screen->form()->itemsTable->selectRow(0);
        QCOMPARE(screen->form()->graphTable->model()->rowCount(), 1);
        screen->form()->graphTable->selectionModel()->select(screen->form()->graphTable->model()->index(0, 0),
                                                             QItemSelectionModel::Select);
        const QList<QPair<QString, std::function<void()>>> paths = {
            {"searchItem", [&] { sale.scan("K1"); }},
            {"addItem", [&] { screen->addItem(nullptr); }},
            {"editQuantity", [&] { screen->editQuantity(); }},
            {"editItemPrice", [&] { screen->editItemPrice(0); }},
            {"editItemTotal", [&] { screen->editItemTotal(0); }},
            {"selectDiscount", [&] { screen->selectDiscount(); }},
            {"editItemSeller", [&] { screen->editItemSeller(); }},
            {"selectSizeColorStock", [&] { screen->selectSizeColorStock(); }},
            {"deleteItem", [&] { screen->deleteItem(); }},
            {"on_clear_clicked", [&] { screen->on_clear_clicked(); }},
            {"payCash", [&] { QTest::keyClick(screen, Qt::Key_F8); }},
            {"payCash", [&] { QTest::keyClick(screen, Qt::Key_F9); }},
            {"editDocumentOption", [&] { screen->editDocumentOption(); }},
            {"clearDocumentOption", [&] { screen->clearDocumentOption(); }},
            {"editDocumentTaxExempt", [&] { screen->editDocumentTaxExempt(); }},
            {"clearDocumentTaxExempt", [&] { screen->clearDocumentTaxExempt(); }},
            {"searchCustomer", [&] { screen->searchCustomer(); }},
            {"clearCustomer", [&] { screen->clearCustomer(); }},
            {"editContact", [&] { screen->editContact(); }},
            {"clearContact", [&] { screen->clearContact(); }},
            {"rfidContact", [&] { screen->rfidContact(); }},
            {"saveNote", [&] { screen->saveNote(); }},
            {"insertDocumentGraph", [&] { screen->form()->documentGraphInsert->click(); }},
            {"editDocumentGraph", [&] { screen->form()->documentGraphUpdate->click(); }},
            {"deleteDocumentGraph", [&] { screen->deleteDocumentGraph(); }},
            {"acceptDelivery", [&] { emit screen->form()->deliveryForm->accept(); }},
            {"on_noteText_textChanged", [&] { screen->form()->noteText->setPlainText("nova napomena"); }},
        };
        // The cashier reads why; the log names the operation refused.
        const QString told = QString::fromUtf8("Dokument je zaključen i ne može se mijenjati (dokument %1)").arg(closedId);
        for (const auto &path : paths) {
            screen->setLastError(QString());
            LogCapture log;
            path.second();
            QVERIFY2(screen->lastError() == told, qPrintable(path.first + ": " + screen->lastError()));
            QVERIFY2(log.contains(path.first + QString::fromUtf8(" Dokument je zaključen i ne može se mijenjati")),
                     qPrintable(path.first + ": " + log.dump()));
        }
        QCOMPARE(closed->documentItemModel()->rowCount(), 2);
        QCOMPARE(closed->documentItemModel()->at(0)->quantity(), 1.0);
        QCOMPARE(closed->documentPaymentModel()->rowCount(), 1);
        QCOMPARE(closed->status(), QStringLiteral("ok"));
        QCOMPARE(screen->form()->noteText->toPlainText(), closed->note());
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT COUNT(*) FROM document_graph WHERE parent_id = %1").arg(closedId)),
                 QStringList({"1"}));
        QVERIFY(!closed->isModified());
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT COUNT(*) FROM payment WHERE document_id = %1").arg(closedId)),
                 QStringList({"1"}));
        screen->setDocument(sale.core()->currentDocument());
    }

    // The red line speaks of the sale it was shown for: the screen showing
    // another document takes it away, whether a new one (Ctrl+N), one
    // picked from the open documents or the next sale after F10.
    void redLineLeavesWithItsSale()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        QLabel *line = screen->form()->lastError;
        const QString notFound = QStringLiteral("NEMA; Artikal nije pronadjen");
        sale.scan("K1");
        const int first = screen->document()->id();
        sale.scan("NEMA");
        QCOMPARE(screen->lastError(), notFound);

        screen->on_insert_clicked();
        QVERIFY(screen->document()->id() != first);
        QCOMPARE(screen->lastError(), QString());
        QVERIFY(line->isHidden());

        sale.scan("NEMA");
        QCOMPARE(screen->lastError(), notFound);
        OpenDocumentModel *open = sale.core()->openDocumentModel();
        screen->form()->documentTable->selectRow(open->rows.indexOf(open->rowsById.value(first)));
        screen->on_selectDocument_clicked();
        QCOMPARE(screen->document()->id(), first);
        QCOMPARE(screen->lastError(), QString());
        QVERIFY(line->isHidden());

        screen->payCash();
        sale.scan("NEMA");
        screen->on_printDocument_clicked();
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT status FROM document WHERE id = %1").arg(first)),
                 QStringList({"ok"}));
        QVERIFY(screen->document()->id() != first);
        QCOMPARE(screen->lastError(), QString());
        QVERIFY(line->isHidden());
    }

    // The new-document button goes on with the empty document on screen
    // only while it is what a new document would be. One given a note, a
    // reason, a tax exemption or a delivery, with no line yet, is a
    // document of its own: it stays among the open documents as it is, and
    // the next sale starts without it (its lines take no exemption).
    void newDocumentIsNew_data() { DbFixture::addEngineRows(); }
    void newDocumentIsNew()
    {
        ENGINE_SALE_FIXTURE(sale);
        Retail *screen = sale.screen();
        OpenDocumentModel *open = sale.core()->openDocumentModel();
        const auto isSet = [&sale](int id, const QString &column) {
            return sale.db().cli(QStringLiteral("SELECT COUNT(*) FROM document WHERE id = %1 AND %2 IS NOT NULL")
                                     .arg(id)
                                     .arg(column))
                   == QStringList{QStringLiteral("1")};
        };
        const int plain = screen->document()->id();
        screen->on_insert_clicked();
        QCOMPARE(screen->document()->id(), plain);

        const struct
        {
            const char *column;
            std::function<void(Document *)> give;
        } cases[] = {
            {"note", [](Document *d) { d->setNote(QStringLiteral("Poklon, zapakovati")); }},
            {"document_option_id", [](Document *d) { d->setDocumentOptionId(1); }},
            {"delivery_type_id", [](Document *d) { d->setDeliveryTypeId(1); }},
            {"delivery_date", [](Document *d) { d->setDeliveryDate(QDate(2026, 3, 5)); }},
            {"tax_exempt_id", [](Document *d) { d->setTaxExemptId(1); }},
        };
        for (const auto &c : cases) {
            const QString column = QLatin1String(c.column);
            Document *given = screen->document();
            const int id = given->id();
            QVERIFY2(!isSet(id, column), c.column);
            c.give(given);
            screen->on_insert_clicked();
            Document *next = screen->document();
            QVERIFY2(next != given && next->id() != 0 && next->id() != id, c.column);
            QVERIFY2(isSet(id, column), c.column);
            QVERIFY2(!isSet(next->id(), column), c.column);
            QVERIFY2(open->rowsById.value(id) == given, c.column);
            // The new one is the empty document from now on.
            screen->on_insert_clicked();
            QCOMPARE(screen->document(), next);
        }
        sale.scan("K1");
        QCOMPARE(lines(sale)->rowCount(), 1);
        QCOMPARE(lines(sale)->at(0)->taxExemptId(), 0);
    }

    // What tells where the sale went is read on the sale that follows: the
    // close's outcome (closed without the device's receipt), a sale left
    // waiting for its device, a sale closed by another program. It goes
    // along once: the screen moving on again takes it away.
    void movingOnIsToldOnTheNextSale_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("told");
        QTest::newRow("refused") << "refused" << QString::fromUtf8("nije fiskalizovan, fiskalizujte ga naknadno");
        QTest::newRow("silent") << "silent" << QString::fromUtf8("čeka provjeru");
        QTest::newRow("closed elsewhere")
            << "elsewhere" << QString::fromUtf8("Dokument je u međuvremenu zaključen i nije izmijenjen");
    }
    void movingOnIsToldOnTheNextSale()
    {
        QFETCH(QString, way);
        QFETCH(QString, told);
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        sale.scan("K1");
        screen->payCash();
        const int id = screen->document()->id();
        if (way == QLatin1String("elsewhere")) {
            QVERIFY(sale.db().exec(QStringLiteral("UPDATE document SET status = 'ok', number = 999 WHERE id = %1").arg(id)));
            sale.scan("K1");
        } else {
            sale.fiscalizer()->device = way == QLatin1String("silent") ? TestFiscalizer::Silent : TestFiscalizer::Refuses;
            screen->on_printDocument_clicked();
        }
        QTRY_VERIFY(screen->document() && screen->document()->id() != id);
        QVERIFY2(screen->lastError().contains(told), qPrintable(screen->lastError()));
        QVERIFY(!screen->form()->lastError->isHidden());

        const QString shown = screen->lastError();
        screen->on_insert_clicked();
        QVERIFY2(screen->lastError() != shown, qPrintable(screen->lastError()));
    }

    // F10 on a sale that cannot close says why, so do a typing slip in the
    // amount and a completion the core refuses; the change follows a later
    // change of the lines.
    void closeTellsWhy()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        RetailForm *form = screen->form();
        QLineEdit *received = form->paymentsForm->findChild<QLineEdit *>("received");
        QToolButton *add = form->paymentsForm->findChild<QToolButton *>("addPayment");
        sale.scan("K1");
        QVERIFY(!form->printDocument->isEnabled());
        QTest::keyClick(screen, Qt::Key_F10);
        QCOMPARE(screen->lastError(), QStringLiteral("Nije uplaćen cijeli iznos, preostalo je 12.10"));
        received->setText("5");
        add->click();
        QTest::keyClick(screen, Qt::Key_F10);
        QCOMPARE(screen->lastError(), QStringLiteral("Nije uplaćen cijeli iznos, preostalo je 7.10"));
        received->setText("5,x");
        add->click();
        QCOMPARE(screen->lastError(), QStringLiteral("Neispravan iznos plaćanja 5,x"));

        // Two coffees paid with 55 in all, then one taken off: the change grows.
        sale.scan("K1");
        received->setText("50");
        add->click();
        QCOMPARE(form->change->text(), QStringLiteral("30.80"));
        form->itemsTable->selectRow(0);
        typeOnKeypad("1");
        screen->editQuantity();
        QCOMPARE(form->ukupno->text(), QStringLiteral("12.10"));
        QCOMPARE(form->payed->text(), QStringLiteral("12.10"));
        QCOMPARE(form->change->text(), QStringLiteral("42.90"));
        QCOMPARE(received->text(), QStringLiteral("0.00"));
        QVERIFY(form->printDocument->isEnabled());

        // The core refuses the close on the next day: its reason is shown.
        TimeSource::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        form->printDocument->click();
        QCOMPARE(screen->lastError(), QStringLiteral("Nije započet fiskalni period"));
        QCOMPARE(screen->document()->status(), QStringLiteral("open"));
        QCOMPARE(sale.fiscalizer()->fiscalized, 0);
    }

    void closeGuards()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        sale.scan("K1");
        sale.screen()->setUserConfirm(true);
        DialogAnswerer::instance()->answer("Prodaja", "Odustani");
        sale.screen()->on_printDocument_clicked();
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(sale.fiscalizer()->fiscalized, 0);
        QCOMPARE(sale.screen()->document()->status(), QStringLiteral("open"));
        QVERIFY(sale.screen()->isEnabled());
    }

    // A document keeps the type it carries: one this till does not know
    // sells nothing and does not close under the first type's rules; one
    // without any type takes the first type when it comes on screen.
    void documentType()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        Document *document = screen->document();
        // As stored by a till that knows the type, or received from the server.
        document->setValue("type_id", 99);
        screen->repaintDocument();
        QCOMPARE(screen->form()->documentType->text(), QStringLiteral("?"));
        sale.scan("K1");
        QCOMPARE(screen->lastError(), QStringLiteral("Vrsta dokumenta 99 nije definisana na ovoj kasi, prodaja nije moguća"));
        QCOMPARE(lines(sale)->rowCount(), 0);
        QCOMPARE(document->typeId(), 99);
        QVERIFY(!document->isValid());
        QVERIFY(!screen->form()->printDocument->isEnabled());
        QTest::keyClick(screen, Qt::Key_F10);
        QCOMPARE(screen->lastError(), QStringLiteral("Vrsta dokumenta 99 nije definisana; Dokument nema stavki"));
        QCOMPARE(document->status(), QStringLiteral("open"));

        document->setValue("type_id", QVariant());
        screen->setDocument(nullptr);
        screen->setDocument(document);
        QCOMPARE(document->typeId(), DocumentTypeModel::instance()->defaultType()->id());
        QCOMPARE(screen->form()->documentType->text(), DocumentTypeModel::instance()->defaultType()->name());
        sale.scan("K1");
        QCOMPARE(lines(sale)->rowCount(), 1);
        QVERIFY(screen->lastError().isEmpty());
    }

    // The touch layout: icons only, captions and change/discount hidden,
    // and closing asks even when the configuration said not to.
    void compactLayout()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        RetailForm *form = sale.screen()->form();
        sale.screen()->setUserConfirm(false);
        QSignalSpy confirmChanged(sale.screen(), &Retail::userConfirmChanged);
        sale.screen()->responsive();
        QVERIFY(sale.screen()->userConfirm());
        QCOMPARE(confirmChanged.count(), 1);
        QCOMPARE(form->itemsTable->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form->itemsTable->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        for (QToolButton *button : {form->clear, form->insert, form->save, form->tab0to1, form->printDocument,
                                    form->tab2to0, form->selectDocument, form->printOpenDocument})
            // Pictures only, or words where the picture is missing.
            QCOMPARE(button->toolButtonStyle(), button->icon().availableSizes().isEmpty() ? Qt::ToolButtonTextOnly
                                                                                          : Qt::ToolButtonIconOnly);
        const QList<QWidget *> hiddenOnes{form->customerLabel, form->contactLabel, form->storeLabel,
                                          form->companyLabel, form->change, form->discount};
        for (QWidget *hidden : hiddenOnes)
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        QVERIFY(!form->payed->isHidden());
        QCOMPARE(form->summary->columnStretch(0), 0);

        sale.scan("K1");
        DialogAnswerer::instance()->answer("Prodaja", "Odustani");
        sale.screen()->on_printDocument_clicked();
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(sale.screen()->document()->status(), QStringLiteral("open"));
    }

    void screenshot()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        sale.scan("K1");
        sale.scan("3*H2");
        sale.scan("0.75*S4");
        QVERIFY(sale.screen()->form()->paymentsForm->findChild<QLineEdit *>("received"));
        const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/Testing");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/retail-sales-screen.png");
        const QImage image = sale.screen()->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(file));
        QVERIFY(QImage(file).size() == image.size());
    }
};

QTEST_MAIN(TestSaleScreen)
#include "tst_salescreen.moc"
