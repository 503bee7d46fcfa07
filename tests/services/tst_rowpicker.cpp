/*
 * Drives the JSONSelector dialog over a table model made from a JSON array: selecting rows, the
 * running sum, the filter line, OK and Cancel. Rows are addressed as the view shows them, through
 * the proxy model, while the dialog hands back elements of the source array in its selected
 * member. The model is rebuilt before a test runs, so no test sees another's changes. Dialogs are
 * either shown and clicked directly or run with exec() and an answer prepared beforehand.
 */
#include "DialogAnswerer.h"
#include "JSONArrayTableModel.h"
#include "JSONSelector.h"
#include "LogCapture.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

// The filter line here is the plain line edit the picker falls back to
// below the widgets; the program's own filter line, made by class name, is
// tested with the program's registry (tests/app).
class TestRowPicker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void summaryFollowsSelection();
    void okReturnsSelectedElements();
    void okWithoutSelectionStaysOpen();
    void filterOnSixthColumn();
    void narrowModelIsNotFiltered();
    void selectionModes();

private:
    // The default flag toggles, so repeated calls add rows to the selection as clicks do in
    // multiple selection.
    void select(JSONSelector &dialog, int row, QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Toggle);
    void click(JSONSelector &dialog, int row);

    // Replaced by init(); the test object is its parent, so the last one goes with it.
    JSONArrayTableModel *model = nullptr;
    QJsonArray documents;
};

// Qt Test calls this before each test function. The four elements differ where the tests need it:
// amounts as number, as text and absent, and two buyers starting with "pekara" in different case.
// The buyer is the sixth column, index 5.
void TestRowPicker::init()
{
    documents = QJsonDocument::fromJson(R"([
        {"id":1,"datum":"2026-01-10","broj":"1/2026","tip":"racun","pib":"02345678","kupac":"Mesara Kod Brke","iznos":10},
        {"id":2,"datum":"2026-01-11","broj":"2/2026","tip":"racun","pib":"02345679","kupac":"Pekara Zora","iznos":2.5},
        {"id":3,"datum":"2026-01-12","broj":"3/2026","tip":"racun","pib":"02345670","kupac":"pekara Mak","iznos":"7.25"},
        {"id":4,"datum":"2026-01-13","broj":"4/2026","tip":"racun","pib":"02345671","kupac":"Bez iznosa"}
    ])").array();
    delete model;
    model = new JSONArrayTableModel(this);
    model->setJsonArray(documents);
    model->setColumns({"id", "datum", "broj", "tip", "pib", "kupac", "iznos"});
    model->setLabels({"ID", "Datum", "Broj", "Tip", "PIB", "Kupac", "Iznos"});
    // The answerer is a shared instance, so an answer left over by an earlier test must not reach
    // the next dialog.
    DialogAnswerer::instance()->clear();
}

// The row counts visible rows, because the index comes from the view's own model. The Rows flag
// widens the one cell to its whole row.
void TestRowPicker::select(JSONSelector &dialog, int row, QItemSelectionModel::SelectionFlags flags)
{
    QAbstractItemModel *proxy = dialog.tableView()->model();
    dialog.tableView()->selectionModel()->select(proxy->index(row, 0), flags | QItemSelectionModel::Rows);
}

// Mouse events of a table view are handled by its viewport, and visualRect() is in viewport
// coordinates, so the click goes there. The dialog has to be shown for the row to have a place.
void TestRowPicker::click(JSONSelector &dialog, int row)
{
    QTableView *view = dialog.tableView();
    const QRect rect = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestRowPicker::summaryFollowsSelection()
{
    JSONSelector dialog;
    dialog.setModel(model);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.summary()->text(), QString());

    click(dialog, 0);
    // 10 and 2.5 make 12.50; the text "7.25" then brings it to 19.75.
    click(dialog, 1);
    QCOMPARE(dialog.summary()->text(), QString("Ukupno odabrano: 12.50"));
    click(dialog, 2);  // amount given as text
    QCOMPARE(dialog.summary()->text(), QString("Ukupno odabrano: 19.75"));
    click(dialog, 2);  // a second click deselects in multiple selection
    QCOMPARE(dialog.summary()->text(), QString("Ukupno odabrano: 12.50"));

    LogCapture log;
    log.setQuiet(true);
    // Rows 0 and 1 are still selected, yet one amount that cannot be converted blanks the whole
    // sum instead of showing 12.50. An empty selection, by contrast, reads 0.00.
    select(dialog, 3);  // no amount at all
    QCOMPARE(dialog.summary()->text(), QString());
    QVERIFY(log.contains(QtDebugMsg, "Error converting"));

    dialog.tableView()->clearSelection();
    QCOMPARE(dialog.summary()->text(), QString("Ukupno odabrano: 0.00"));
}

void TestRowPicker::okReturnsSelectedElements()
{
    JSONSelector dialog;
    dialog.setModel(model);
    select(dialog, 2);
    select(dialog, 0);
    // The answer is set before exec(), which does not return until the dialog is closed.
    DialogAnswerer::instance()->answer("JSONSelector", "Ok");
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected.size(), 2);
    // Compared as a set, so the order of the returned elements is left open.
    QSet<int> ids;
    for (const QJsonValue &value : dialog.selected)
        ids.insert(value.toObject().value("id").toInt());
    QCOMPARE(ids, QSet<int>({1, 3}));
    QCOMPARE(dialog.selected.at(0).toObject().value("kupac").isString(), true);

    JSONSelector cancelled;
    cancelled.setModel(model);
    // A row is selected on purpose: Cancel must leave the result empty even then.
    select(cancelled, 1);
    DialogAnswerer::instance()->answer("JSONSelector", "Cancel");
    QCOMPARE(cancelled.exec(), int(QDialog::Rejected));
    QVERIFY(cancelled.selected.isEmpty());
}

void TestRowPicker::okWithoutSelectionStaysOpen()
{
    JSONSelector dialog;
    dialog.setModel(model);
    dialog.show();
    LogCapture log;
    log.setQuiet(true);
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(log.contains(QtCriticalMsg, "Odaberite jedan zapis"));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.selected.isEmpty());
    // 0 is also the value of Rejected, so only the visibility check above shows that the dialog
    // was not closed.
    QCOMPARE(dialog.result(), 0);

    select(dialog, 1);
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected.size(), 1);
}

void TestRowPicker::filterOnSixthColumn()
{
    JSONSelector dialog;
    dialog.setModel(model);
    dialog.show();
    QAbstractItemModel *proxy = dialog.tableView()->model();
    QCOMPARE(proxy->rowCount(), 4);

    // Typed here, set by code further down: the filter has to follow both, and a connection to
    // textEdited alone would miss clear() and setText().
    QTest::keyClicks(dialog.filterEdit(), "PEKARA");
    QCOMPARE(proxy->rowCount(), 2);  // fixed text, any case
    QCOMPARE(dialog.tableView()->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QCOMPARE(dialog.tableView()->textElideMode(), Qt::ElideMiddle);

    // The second visible row is the third element of the array.
    select(dialog, 1);
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.selected.size(), 1);
    QCOMPARE(dialog.selected.at(0).toObject().value("id").toInt(), 3);

    dialog.filterEdit()->clear();
    QCOMPARE(proxy->rowCount(), 4);
    dialog.filterEdit()->setText("2026");  // only in other columns
    QCOMPARE(proxy->rowCount(), 0);
}

void TestRowPicker::narrowModelIsNotFiltered()
{
    // Declared before the dialog, so it is destroyed after the dialog that uses it.
    JSONArrayTableModel narrow;
    narrow.setJsonArray(documents);
    narrow.setColumns({"id", "kupac", "iznos"});
    JSONSelector dialog;
    dialog.setModel(&narrow);
    // The filter goes by position, not by name: "kupac" is here, but as the third column. With no
    // sixth column the four rows stay, where the wide model would show none.
    dialog.filterEdit()->setText("nema takvog");
    QCOMPARE(dialog.tableView()->model()->rowCount(), 4);
}

void TestRowPicker::selectionModes()
{
    JSONSelector dialog;
    dialog.setModel(model);
    dialog.show();
    QCOMPARE(dialog.selectionMode(), int(QAbstractItemView::MultiSelection));
    QSignalSpy changed(&dialog, &JSONSelector::selectionModeChanged);
    // Setting the mode it already has must not emit the change signal.
    dialog.setSelectionMode(QAbstractItemView::MultiSelection);
    QCOMPARE(changed.count(), 0);
    dialog.setSelectionMode(QAbstractItemView::SingleSelection);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dialog.property("selectionMode").toInt(), int(QAbstractItemView::SingleSelection));

    click(dialog, 0);
    // In single selection the second click replaces the first, so OK returns one element, the one
    // with id 2; multiple selection would return two.
    click(dialog, 1);
    dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.selected.size(), 1);
    QCOMPARE(dialog.selected.at(0).toObject().value("id").toInt(), 2);
}

QTEST_MAIN(TestRowPicker)
#include "tst_rowpicker.moc"
