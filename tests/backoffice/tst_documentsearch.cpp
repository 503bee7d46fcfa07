// The document search on both engines: the list's filters, the actions
// that make new documents for the sales screen (refund, corrective, copy,
// summary), the state and right checks that refuse an action, and the
// spreadsheet listing read back by openpyxl.
#include "AdminRight.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentListing.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentSearchForm.h"
#include "FakeCore.h"
#include "Fiscal.h"
#include "LogCapture.h"
#include "OpenDocumentModel.h"
#include "PaymentTypeModel.h"
#include "StoredTime.h"
#include "TableView.h"
#include "TempWorkDir.h"
#include "XlsxCheck.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QMessageBox>
#include <QTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {
const QDateTime day(QDate(2026, 3, 1), QTime(0, 0));

// Types 12, 14 and 17 are the ones the summary, corrective and copy actions are expected to use.
// After inserting them the tests reset the models, so that the new types are known before an
// action looks for them.
const char *extraTypes =
    "INSERT INTO document_type (id, name, type, customer, item, stock, payment, code, report, fiscal, sync, active) VALUES"
    " (12, 'Sumarni', 'invoice', 0, 1, 0, 1, 12, 0, 3, 1, 1), (14, 'Korektivni', 'invoice', 0, 1, 0, 1, 14, 0, 3, 1, 1),"
    " (17, 'Kopija', 'invoice', 0, 1, 0, 1, 17, 0, 3, 1, 1)";

// A stored document of type 1 with one line per quantity, of items 2
// (2.50), 3 (5.00) and 4 (3.30) in turn, and a cash payment of the total.
int storeDocument(const QString &status, const QDateTime &issued, QList<double> quantities = {3, 1},
                  int customerId = 0, const QString &signature = QString())
{
    // Returns the new id, or 0 when the save or the later date update fails, so callers can check
    // it with QVERIFY.
    Document document;
    document.setSupplierId(1);
    document.setIssueDate(issued);
    if (customerId)
        document.setCustomerId(customerId);
    const int items[] = {2, 3, 4};
    // The default quantities {3, 1} give 3 × 2.50 + 1 × 5.00 = 12.50. A fourth quantity would go
    // to item 2 again.
    for (int i = 0; i < quantities.size(); ++i)
        document.documentItemModel()->merge(LinesFixture::line(items[i % 3], quantities.at(i)));
    auto *cash = new DocumentPayment;
    cash->setPaymentType(PaymentTypeModel::instance()->type(1));
    // The payment takes its price from the total, so it has to come after the lines.
    cash->setPrice(document.total());
    document.documentPaymentModel()->addRow(cash);
    if (!signature.isEmpty())
        document.fiscal()->setSignature(signature);
    document.setStatus(status);
    if (!document.dbSave())
        return 0;
    // The save dates a new document now; the test's period is set after.
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE document SET issue_date = ? WHERE id = ?"));
    query.addBindValue(StoredTime::bound(query.driver(), issued));
    query.addBindValue(document.id());
    return query.exec() ? document.id() : 0;
}

// Selects the rows in the order of the ids, as a user clicking them would.
void select(DocumentSearchForm *form, const QList<int> &ids)
{
    // Clears the old selection first, then adds row by row. The ids are the outer loop, so the
    // selection order follows the list given and not the order on screen. An id that is not listed
    // is skipped without notice.
    QTableView *view = form->tableView();
    view->clearSelection();
    for (int id : ids)
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, 0).data().toInt() == id)
                view->selectionModel()->select(view->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Sorted by id, so tests can name documents in the order they were stored, whatever the view's
// order.
QList<int> listed(DocumentSearchForm *form)
{
    QList<int> ids;
    for (int row = 0; row < form->tableView()->model()->rowCount(); ++row)
        ids << form->tableView()->model()->index(row, 0).data().toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The form has no parent and belongs to the caller, who deletes it. Callers hold it in a QPointer
// because an action may close and destroy the form; deleting the null pointer that remains then
// does nothing.
DocumentSearchForm *openListing(const QDateTime &start = day, const QDateTime &end = day.addDays(1))
{
    auto *form = new DocumentSearchForm(nullptr);
    form->filterDate(start, end);
    return form;
}

// Calls a slot by name through the meta-object system, which also works for private slots. QVERIFY
// here leaves only this helper, so a wrong name marks the test as failed but does not stop it.
void run(DocumentSearchForm *form, const char *slot)
{
    QVERIFY(QMetaObject::invokeMethod(form, slot));
}

// Ctrl held while an action starts: the key goes through the window
// system, so the application's modifier state follows it.
void holdCtrl(QWidget *form, bool down)
{
    // The key is sent to the window handle, which is there only once the form has been shown, so
    // the form is shown and exposed first.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    if (down)
        QTest::keyPress(form->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    else
        QTest::keyRelease(form->windowHandle(), Qt::Key_Control, Qt::NoModifier);
    // Lets the key event be handled before the caller starts the action that reads the modifiers.
    QCoreApplication::processEvents();
}
} // namespace

// Tests store documents, open the search form over the first day and start an action by its slot
// name. What the action made is then read from FakeCore, which receives the documents meant for
// the sales screen, and from the database.
class TestDocumentSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }
    // The dialog answers and the admin right outlive a single test. A right left granted would
    // turn the refusal for marking a document synchronised into a success.
    void cleanup()
    {
        DialogAnswerer::instance()->clear();
        AdminRight::setGranted(false);
    }

    void filters_data() { DbFixture::addEngineRows(); }
    void filters()
    {
        DOCUMENT_FIXTURE(db);
        const int first = storeDocument("ok", day);                        // 12.50
        // Issued exactly at the end of the period, which is not part of it.
        const int atEnd = storeDocument("ok", day.addDays(1));             // not listed
        const int open = storeDocument("open", day.addSecs(3600), {10});   // 25.00
        const int customer = storeDocument("ok", day.addSecs(7200), {1}, 2); // 2.50
        QVERIFY(first && atEnd && open && customer);
        QPointer<DocumentSearchForm> form = openListing();
        QCOMPARE(listed(form), (QList<int>{first, open, customer}));
        // Amount bounds: 0 or empty is no bound.
        form->findChild<QLineEdit *>(QStringLiteral("priceMin"))->setText(QStringLiteral("5"));
        form->filterReload();
        // The lower bound of 5 drops the document of 2.50; the upper bound of 15 then drops the
        // one of 25.00 and leaves 12.50.
        QCOMPARE(listed(form), (QList<int>{first, open}));
        form->findChild<QLineEdit *>(QStringLiteral("priceMax"))->setText(QStringLiteral("15"));
        form->filterReload();
        QCOMPARE(listed(form), QList<int>{first});
        form->findChild<QLineEdit *>(QStringLiteral("priceMin"))->clear();
        form->findChild<QLineEdit *>(QStringLiteral("priceMax"))->clear();
        // Moving the start to another date moves the end a day on and lists that day.
        form->findChild<QDateTimeEdit *>(QStringLiteral("dtStart"))->setDateTime(day.addDays(1));
        QCOMPARE(listed(form), QList<int>{atEnd});
        QCOMPARE(form->tableView()->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Ukupno"));

        // Two selected rows are no current document.
        form->filterDate(day, day.addDays(1));
        select(form, {first, open});
        LogCapture log;
        // Actions on a single document depend on this null result: with more than one row selected
        // there is no way to tell which is meant, so it is refused with a warning.
        QVERIFY(!form->currentDocument());
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Potrebno je prvo odabrati 1 dokument, odabrano  2")));
        delete form;
    }

    void refund_data() { DbFixture::addEngineRows(); }
    void refund()
    {
        DOCUMENT_FIXTURE(db);
        FakeCore core;
        // The signature is needed later, as the refund has to name the sale it refers to.
        const int source = storeDocument("ok", day.addSecs(3600), {3, 1}, 0, QStringLiteral("IKOF-1"));
        QVERIFY(source);
        QPointer<DocumentSearchForm> form = openListing();
        select(form, {source});
        run(form, "reclamation");
        // After a success the search form gets out of the way for the sales screen, either
        // destroyed or just hidden.
        QVERIFY(form.isNull() || !form->isVisible());
        Document *refund = core.open->current();
        QVERIFY(refund);
        // A refund is a new open document without number or code; the sale it came from keeps its
        // own.
        QVERIFY(refund->id() != source);
        QCOMPARE(refund->status(), QStringLiteral("open"));
        QCOMPARE(refund->number(), 0);
        QVERIFY(refund->code().isEmpty());
        QCOMPARE(refund->documentOptionId(), 1);
        QList<double> quantities;
        for (Record *row : refund->documentItemModel()->rows)
            quantities << static_cast<DocumentItem *>(row)->quantity();
        std::sort(quantities.begin(), quantities.end());
        QCOMPARE(quantities, (QList<double>{-3, -1}));
        // The payment is -12.50, so the sum is zero up to half a cent, which allows for floating
        // point.
        QVERIFY(qAbs(static_cast<DocumentPayment *>(refund->documentPaymentModel()->rows.first())->price() + 12.5) < 0.005);
        // One relation points back to the sale: the child is the original document, the weight its
        // total, the name its signature and the version its issue time in seconds.
        QCOMPARE(refund->documentGraphModel()->rowCount(), 1);
        DocumentGraph *relation = refund->documentGraphModel()->at(0);
        QCOMPARE(relation->layer(), QStringLiteral("corrective"));
        QCOMPARE(relation->childId(), source);
        QCOMPARE(relation->weight(), 12.5);
        QCOMPARE(relation->name(), QStringLiteral("IKOF-1"));
        QCOMPARE(relation->value(QStringLiteral("version")).toLongLong(), day.addSecs(3600).toSecsSinceEpoch());
        // The refund is stored with its negated lines.
        QCOMPARE(db.cli(QStringLiteral("SELECT status FROM document WHERE id = %1").arg(refund->id())),
                 QStringList{"open"});
        delete form;
    }

    void newDocuments_data() { DbFixture::addEngineRows(); }
    void newDocuments()
    {
        DOCUMENT_FIXTURE(db);
        QVERIFY(db.exec(extraTypes));
        // Without this the models could still hold the types from before the insert above.
        DocumentFixture::resetModels();
        FakeCore core;
        const int source = storeDocument("ok", day.addSecs(3600), {2}, 0, QStringLiteral("IKOF-2"));
        QVERIFY(source);
        // Both actions start from the same sale and differ only in the type they give the new
        // document and the kind of relation. Each round opens a new form, because the action may
        // have closed the one before.
        for (const auto &[slot, type, layer] : {std::make_tuple("errorCorrective", 14, "error_corrective"),
                                                std::make_tuple("documentCopy", 17, "duplicate")}) {
            QPointer<DocumentSearchForm> form = openListing();
            select(form, {source});
            run(form, slot);
            Document *made = core.open->current();
            QVERIFY2(made && made->id() != source, slot);
            QCOMPARE(made->typeId(), type);
            QCOMPARE(made->documentGraphModel()->at(0)->layer(), QString::fromLatin1(layer));
            // The total of the sale: 2 × 2.50.
            QCOMPARE(made->documentGraphModel()->at(0)->weight(), 5.0);
            delete form;
        }
        // The corrective relation is stored at once.
        QCOMPARE(db.cli("SELECT layer FROM document_graph"), QStringList{"error_corrective"});
    }

    // The column value is the SET part of an UPDATE that puts the stored document into the state
    // to be refused; empty means it stays as saved. With ctrl the "complete" slot reopens a
    // document, without it the slot closes one.
    void refusals_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("message");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QByteArray name = engine == DbFixture::Sqlite ? "sqlite " : "mysql ";
            QTest::newRow(name + "reopen fiscalized") << engine << "ok" << "fiscal_id = 7" << "complete" << true
                                                      << "Dokument je fiskalizovan, ne može se otvoriti.";
            QTest::newRow(name + "reopen synchronised") << engine << "ok" << "remote_id = 9" << "complete" << true
                                                        << "Dokument je sinhronizovan, ne može se otvoriti.";
            QTest::newRow(name + "close closed") << engine << "ok" << "" << "complete" << false
                                                 << "Dokument je već označen kao završen";
            QTest::newRow(name + "delete numbered and fiscalized")
                << engine << "ok" << "code = 'P01.1', fiscal_id = 3" << "deleteDocument" << false
                << "Dokument je iskoristio redni broj, ne može se obrisati.";
            QTest::newRow(name + "fiscalize again") << engine << "ok" << "fiscal_id = 3, number = 4"
                                                    << "on_printReceipt_clicked" << false << "Dokument je vec fiskalizovan";
            QTest::newRow(name + "fiscalize open") << engine << "open" << "" << "on_printReceipt_clicked" << false
                                                   << "Dokument je otvoren, fiskalizacija je dozvoljena samo na formi";
            QTest::newRow(name + "mark synchronised without right")
                << engine << "ok" << "" << "syncronize" << false << "oznaka sinhronizacije dokumenta";
            QTest::newRow(name + "fiscalize a type that is not fiscal")
                << engine << "ok" << "type_id = 4, number = 4" << "on_printReceipt_clicked" << false
                << "Ova vrsta dokumenta se ne fiskalizuje";
            QTest::newRow(name + "print without a document printer")
                << engine << "ok" << "" << "on_printTicket_clicked" << false
                << "Nije podešen štampač dokumenata";
            QTest::newRow(name + "preview without a report") << engine << "ok" << "" << "on_preview_clicked" << false
                                                             << "vrsta dokumenta nema izvještaj za štampu";
        }
    }
    void refusals()
    {
        QFETCH(int, engine);
        QFETCH(QString, status);
        QFETCH(QString, column);
        QFETCH(QString, slot);
        QFETCH(bool, ctrl);
        QFETCH(QString, message);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        FakeCore core;
        const int id = storeDocument(status, day.addSecs(3600));
        QVERIFY(id);
        // Written straight into the table after the save, so the state can be set without a real
        // fiscalization or synchronisation.
        if (!column.isEmpty())
            QVERIFY(db.exec(QStringLiteral("UPDATE document SET %1 WHERE id = %2").arg(column).arg(id)));
        // A copy of the decisive columns, compared after the action to prove that a refusal
        // changed nothing.
        const QStringList before = db.cli("SELECT id, status, remote_id, number FROM document ORDER BY id");
        // Opened after the update, so the list is read with the changed row.
        QPointer<DocumentSearchForm> form = openListing();
        select(form, {id});
        if (ctrl)
            holdCtrl(form, true);
        LogCapture log;
        // Every refusal is told on screen, not only in the log.
        const int answeredBefore = DialogAnswerer::instance()->answered().size();
        QString told;
        DialogAnswerer::instance()->answer(QStringLiteral("documentSearchMessage"), QStringLiteral("Ok"));
        // Armed before the action, since the message box holds up the call until it is answered.
        // The timer fires in the box's event loop and picks up the text while it is on screen.
        QTimer::singleShot(0, form, [&told] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                told = box->text();
        });
        run(form, slot.toLatin1().constData());
        // The form may be gone after the action, so it is tested before Ctrl is released on it.
        if (ctrl && form)
            holdCtrl(form, false);
        QVERIFY2(log.contains(QtCriticalMsg, message), qPrintable(log.dump()));
        QCOMPARE(db.cli("SELECT id, status, remote_id, number FROM document ORDER BY id"), before);
        // No refused document may have reached the fiscalization.
        QVERIFY(core.fiscalized.isEmpty());
        // Exactly one box was answered, and the next line makes sure the prepared answer was used
        // up.
        QCOMPARE(DialogAnswerer::instance()->answered().size() - answeredBefore, 1);
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QVERIFY2(told.contains(message), qPrintable(told));
        delete form;
    }

    void statusMarks_data() { DbFixture::addEngineRows(); }
    void statusMarks()
    {
        DOCUMENT_FIXTURE(db);
        FakeCore core;
        const int id = storeDocument("ok", day.addSecs(3600));
        QVERIFY(id);
        QPointer<DocumentSearchForm> form = openListing();
        // Counts the changes reported for all three actions below: marking, unmarking and
        // reopening.
        QSignalSpy changed(form.data(), &DocumentSearchForm::dataChanged);
        // The same action without this right is one of the refusals tested above.
        AdminRight::setGranted(true);
        select(form, {id});
        // The answer is laid down before the action runs, because the action waits inside the
        // dialog until it gets one.
        DialogAnswerer::instance()->answer(QStringLiteral("documentChangeBox"), QStringLiteral("Označi kao sihronizovan"));
        run(form, "syncronize");
        // -1 marks a document as synchronised by hand. With Ctrl held the same slot takes the mark
        // away and leaves NULL.
        QCOMPARE(db.cli(QStringLiteral("SELECT remote_id FROM document WHERE id = %1").arg(id)), QStringList{"-1"});
        // The row is selected anew before each action, so the test does not rely on the selection
        // surviving a change of the list.
        select(form, {id});
        holdCtrl(form, true);
        DialogAnswerer::instance()->answer(QStringLiteral("documentChangeBox"), QStringLiteral("Označi kao NEsihronizovan"));
        run(form, "syncronize");
        holdCtrl(form, false);
        QCOMPARE(db.cli(QStringLiteral("SELECT remote_id FROM document WHERE id = %1").arg(id)), QStringList{"NULL"});

        // Reopening a closed, unfiscalized document hands it to the sales screen.
        select(form, {id});
        holdCtrl(form, true);
        DialogAnswerer::instance()->answer(QStringLiteral("documentChangeBox"), QStringLiteral("Otvoriti dokument"));
        run(form, "complete");
        holdCtrl(form, false);
        QCOMPARE(db.cli(QStringLiteral("SELECT status FROM document WHERE id = %1").arg(id)), QStringList{"open"});
        QVERIFY(core.open->current());
        QCOMPARE(core.open->current()->id(), id);
        QCOMPARE(changed.size(), 3);

        // A closed document not yet fiscalized goes to fiscalization.
        const int other = storeDocument("ok", day.addSecs(7200));
        // The document was stored after the list had been read, so it has to be reloaded before
        // the row can be selected.
        form->filterReload();
        select(form, {other});
        run(form, "on_printReceipt_clicked");
        QCOMPARE(core.fiscalized, QList<int>{other});
        // The form loaded its own copy of the sale and releases it once the
        // fiscalization returns.
        QVERIFY(core.handed.isNull());
        delete form;
    }

    void summary_data() { DbFixture::addEngineRows(); }
    void summary()
    {
        DOCUMENT_FIXTURE(db);
        QVERIFY(db.exec(extraTypes));
        DocumentFixture::resetModels();
        FakeCore core;
        // Four candidates: a and c are signed and of customer 2, b belongs to customer 3, and the
        // last has no signature. Only a and c may enter the summary.
        const int a = storeDocument("ok", day.addSecs(3600), {1}, 2, QStringLiteral("S1"));
        const int b = storeDocument("ok", day.addSecs(7200), {2}, 3, QStringLiteral("S2"));
        const int c = storeDocument("ok", day.addSecs(10800), {4}, 2, QStringLiteral("S3"));
        const int unsigned_ = storeDocument("ok", day.addSecs(14400), {8}, 2);
        QVERIFY(a && b && c && unsigned_);
        QPointer<DocumentSearchForm> form = openListing();
        select(form, {a, b, c, unsigned_});
        run(form, "summary");
        Document *sum = core.open->current();
        QVERIFY(sum);
        QCOMPARE(sum->typeId(), 12);
        QCOMPARE(sum->customerId(), 2);
        // One relation for each accepted invoice, a and c.
        QCOMPARE(sum->documentGraphModel()->rowCount(), 2);
        // The lines of the accepted invoices merged into one line of item 2.
        QCOMPARE(sum->documentItemModel()->rowCount(), 1);
        // 1 from a plus 4 from c. Including b would give 7, and the unsigned one would add 8.
        QCOMPARE(static_cast<DocumentItem *>(sum->documentItemModel()->rows.first())->quantity(), 5.0);
        QCOMPARE(sum->documentPaymentModel()->rowCount(), 1);
        // One payment for the whole summary: 5 × 2.50 = 12.50.
        QVERIFY(qAbs(static_cast<DocumentPayment *>(sum->documentPaymentModel()->rows.first())->price() - 12.5) < 0.005);
        // The invoices themselves are unchanged.
        QCOMPARE(db.cli(QStringLiteral("SELECT count(*) FROM document_item WHERE document_id IN (%1, %2)").arg(a).arg(c)),
                 QStringList{"2"});
        delete form;

        // A selection refused as a whole makes no document at all.
        const QStringList before = db.cli("SELECT count(*) FROM document");
        QPointer<DocumentSearchForm> again = openListing();
        // The only document selected has no signature, so nothing is left to sum up.
        select(again, {unsigned_});
        run(again, "summary");
        QCOMPARE(db.cli("SELECT count(*) FROM document"), before);
        // The earlier summary is still the current document; the refused action did not replace
        // it.
        QCOMPARE(core.open->current(), sum);
        delete again;
    }

    void listing_data() { DbFixture::addEngineRows(); }
    void listing()
    {
        DOCUMENT_FIXTURE(db);
        const int id = storeDocument("ok", day.addSecs(3600), {3, 1, 2}, 2, QStringLiteral("IKOF-L"));
        const int empty = storeDocument("ok", day.addSecs(7200), {1});
        QVERIFY(id && empty);
        // Leaves a document without any line. It contributes no row to the listing, so the three
        // rows expected below all come from the other document.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM document_item WHERE document_id = %1").arg(empty)));
        QScopedPointer<QStandardItemModel> model(DocumentListing::build({id, empty}));
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->columnCount(), 16);

        TempWorkDir dir;
        // The standard download folder is derived from these variables, so both are pointed at the
        // temporary directory to keep the export out of the user's own folders. The old values are
        // kept for restoring.
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
        TableView view(nullptr);
        view.setModel(model.data());
        // The export takes its file name from this property, which results in listing.xlsx.
        view.setProperty("file", QStringLiteral("listing"));
        view.exportData();
        // The path has to be worked out before HOME is put back, or it would name the real
        // download folder.
        const QString file = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/listing.xlsx";
        qputenv("HOME", home);
        // An empty value is treated as not set, so the variable is removed rather than set to an
        // empty string.
        if (config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config);
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const QJsonArray rows = XlsxCheck::readBack(file).value(QStringLiteral("rows")).toArray();
        // The header row plus the three lines.
        QCOMPARE(rows.size(), 4);
        // Each cell read back is a pair of its type name and its value; this takes the value and
        // the kind lambda below takes the type.
        const auto cell = [&](int row, int column) {
            return rows.at(row).toArray().at(column).toArray().at(1).toVariant().toString();
        };
        QCOMPARE(cell(0, 8), QStringLiteral("Količina"));
        QCOMPARE(cell(0, 15), QStringLiteral("Fiskalni broj"));
        const auto kind = [&](int row, int column) {
            return rows.at(row).toArray().at(column).toArray().at(0).toString();
        };
        const auto number = [&](int row, int column) {
            return rows.at(row).toArray().at(column).toArray().at(1).toDouble();
        };
        QList<double> quantities;
        QList<double> prices;
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(number(row, 0), double(id));
            QCOMPARE(cell(row, 4), QStringLiteral("Kupac"));
            QCOMPARE(cell(row, 13), QStringLiteral("IKOF-L"));
            // Quantity, price, discount and total are number cells; the
            // texts around them stay text.
            for (int column : {8, 9, 10, 11})
                QVERIFY2(kind(row, column) == "float" || kind(row, column) == "int",
                         qPrintable(QStringLiteral("%1,%2: %3").arg(row).arg(column).arg(kind(row, column))));
            quantities << number(row, 8);
            prices << number(row, 9);
        }
        // Sorted, because the order of the lines within the document is not part of what is
        // checked.
        std::sort(quantities.begin(), quantities.end());
        QCOMPARE(quantities, (QList<double>{1, 2, 3}));
        std::sort(prices.begin(), prices.end());
        // The unit prices of items 2, 4 and 3. The three quantities of the stored document fell on
        // these items in turn.
        QCOMPARE(prices, (QList<double>{2.5, 3.3, 5}));
    }
};

QTEST_MAIN(TestDocumentSearch)
#include "tst_documentsearch.moc"
