/*
 * Drives the tax form through its views, buttons and save slot, and checks what reaches the
 * database, the message line and the fiscalizer. The device side shows the shared FiscalTaxModel
 * until the form is given a fiscalizer, then that fiscalizer's groups. The database side is
 * TaxModel over a fixture that each test needing one makes for itself. The shared rates are set
 * once at the start and cleared by controllerRatesAreShown(), so the slots that use them have to
 * be declared before it.
 */
#include "FiscalPrinterTaxForm.h"
#include "FailureBox.h"
#include "FiscalTaxModel.h"
#include "MessageLine.h"
#include "ImitatedPrinter.h"
#include "RSFiscalizer.h"
#include "SdcImitation.h"
#include "TaxRateTable.h"
#include "TempWorkDir.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "TaxModel.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// Leaves exactly the given row selected, or none for a negative row, such as the -1 that
// rowOfTax() returns for a missing id.
void selectRow(QTableView *view, int row)
{
    view->selectionModel()->clearSelection();
    if (row >= 0)
        view->selectRow(row);
}

// Looks the row up by id, so the tests need not know the order in which the model lists the taxes.
int rowOfTax(int id)
{
    TaxModel *taxes = TaxModel::instance();
    for (int row = 0; row < taxes->rowCount(); ++row) {
        if (taxes->at(row)->id() == id)
            return row;
    }
    return -1;
}

} // namespace

// The device's tax groups beside the database's taxes: a group is stored
// in a tax row only where both carry the same percent.
class TestTaxMapping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void mapping_data();
    void mapping();
    void nothingSelected();
    void sendingRatesNeedsConsistentGroups();
    void printerGroupsAreShown();
    void controllerRatesAreShown();
    void controllerFailureShownEachTime();

private:
    QScopedPointer<MasterFixture> m_db;
};

void TestTaxMapping::initTestCase()
{
    // Makes device groups 0, 1 and 2 with 21, 7 and 0 percent. Group number and view row are the
    // same here, which the row numbers in the tests build on.
    FiscalTaxModel::instance()->setTaxList({21, 7, 0});
}

void TestTaxMapping::cleanup()
{
    // Runs after each test and each data row, also after a failed one. reset(new ...) builds the
    // new fixture before it deletes the old one, so without this two of them would be alive at the
    // same time.
    m_db.reset();
}

void TestTaxMapping::mapping_data()
{
    DbFixture::addEngineRows();
}

void TestTaxMapping::mapping()
{
    if (DbFixture::engineOfRow() == DbFixture::Mysql)
        REQUIRE_MYSQL();
    m_db.reset(new MasterFixture(DbFixture::engineOfRow()));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // The starting groups 5, 6 and 7 do not exist on the device, so a stored group 0 or 2 can only
    // come from dbTaxSave().
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'Opsta', 21, 5);"
                                      "INSERT INTO tax (id, name, percent, tax_group) VALUES (2, 'Niza', 20, 6);"
                                      "INSERT INTO tax (id, name, percent, tax_group) VALUES (3, 'Oslobodjeno', 0, 7)")));
    FiscalPrinterTaxForm form;
    QTableView *device = form.fpTaxView();
    QTableView *db = form.dbTaxView();
    QCOMPARE(db->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("grupa"));
    QVERIFY(db->isColumnHidden(4));

    LogCapture log;
    selectRow(device, 0); // 21 %
    selectRow(db, rowOfTax(2)); // 20 %
    form.dbTaxSave();
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Odabrane poreske stope se ne poklapaju FP:  21  DB:  20")));
    // The refused save must leave the old group in place. The value is read from the database
    // itself, not from the model.
    QCOMPARE(m_db->cli(QStringLiteral("SELECT tax_group FROM tax WHERE id = 2")), QStringList{QStringLiteral("6")});

    // Only the database side moves; the device row with 21 % is still selected and now meets a tax
    // of 21 %, so group 0 is stored.
    selectRow(db, rowOfTax(1));
    form.dbTaxSave();
    QCOMPARE(m_db->cli(QStringLiteral("SELECT tax_group FROM tax WHERE id = 1")), QStringList{QStringLiteral("0")});
    // The loaded model has to follow the database, or the form would go on showing group 5.
    QCOMPARE(TaxModel::instance()->at(rowOfTax(1))->taxGroup(), 0);

    // A rate of 0 is a real match and must not be taken for a missing one; the group stored is 2,
    // the device row.
    selectRow(device, 2); // 0 % maps onto 0 %
    selectRow(db, rowOfTax(3));
    form.dbTaxSave();
    QCOMPARE(m_db->cli(QStringLiteral("SELECT tax_group FROM tax WHERE id = 3")), QStringList{QStringLiteral("2")});
}

void TestTaxMapping::nothingSelected()
{
    m_db.reset(new MasterFixture(DbFixture::Sqlite));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'Opsta', 21, 5)")));
    FiscalPrinterTaxForm form;
    LogCapture log;
    // With nothing selected on either side, the device side is the one reported; the database side
    // is named only once a device row is selected.
    form.dbTaxSave();
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Nije odabran zapis poreza sa fiskalnog uređaja")));
    // Said on the form too, where the operator looks.
    QCOMPARE(form.messageLabel()->text(), QStringLiteral("Nije odabran zapis poreza sa fiskalnog uređaja"));
    // The form itself is never shown, so isVisible() would be false; isVisibleTo() tells whether
    // the label would appear along with the form.
    QVERIFY(form.messageLabel()->isVisibleTo(&form));
    selectRow(form.fpTaxView(), 0);
    form.dbTaxSave();
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Nije odabran zapis poreza iz baze podataka")));
    QCOMPARE(form.messageLabel()->text(), QStringLiteral("Nije odabran zapis poreza iz baze podataka"));
    // Neither refused save may touch the stored group.
    QCOMPARE(m_db->cli(QStringLiteral("SELECT tax_group FROM tax")), QStringList{QStringLiteral("5")});
}

void TestTaxMapping::sendingRatesNeedsConsistentGroups()
{
    m_db.reset(new MasterFixture(DbFixture::Sqlite));
    // Both taxes claim group 4 with different rates, 21 and 20, so there is no single rate to send
    // for that group.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'Opsta', 21, 4);"
                                      "INSERT INTO tax (id, name, percent, tax_group) VALUES (2, 'Niza', 20, 4)")));
    ImitatedPrinter fp;
    FiscalPrinterTaxForm form;
    form.setFiscalizer(&fp);
    QSignalSpy sent(&form, &FiscalPrinterTaxForm::setTaxRates);
    LogCapture log;
    form.findChild<QAbstractButton *>(QStringLiteral("setTaxRate"))->click();
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Fiskalne stope nisu ispravno mapirane")));
    QVERIFY(form.messageLabel()->text().startsWith(QStringLiteral("Fiskalne stope nisu ispravno mapirane")));
    QCOMPARE(sent.count(), 0);
    QVERIFY(m_db->exec(QStringLiteral("UPDATE tax SET tax_group = 3 WHERE id = 2")));
    // The SQL above goes past the loaded model, so its row is changed to match. The second row is
    // taken to be tax 2.
    TaxModel::instance()->at(1)->setTaxGroup(3);
    // A printer takes the request itself; this model cannot, and the
    // operator is told so.
    QString told;
    // Set up before the click that brings the box. The text may arrive later, which is why it is
    // checked with QTRY_COMPARE.
    readFailureBox(&told);
    form.findChild<QAbstractButton *>(QStringLiteral("setTaxRate"))->click();
    // One in total: the refused first click has sent nothing.
    QCOMPARE(sent.count(), 1);
    // The warning from the first click must not stay on the form once the groups are consistent.
    QVERIFY(form.messageLabel()->isHidden());
    QCOMPARE(fp.lastError(), QStringLiteral("Komanda nije implementirana za ovaj model stampaca"));
    QTRY_COMPARE(told, QStringLiteral("Porezi nisu poslati fiskalnom uređaju: "
                                      "Komanda nije implementirana za ovaj model stampaca"));
}

void TestTaxMapping::printerGroupsAreShown()
{
    m_db.reset(new MasterFixture(DbFixture::Sqlite));
    ImitatedPrinter fp;
    FiscalPrinterTaxForm form;
    form.setFiscalizer(&fp);
    // Two groups, unlike the three of the shared model, so the row count shows whose rates are on
    // the form.
    fp.taxModel()->setTaxList({18, 10});
    QTRY_COMPARE(form.fpTaxView()->model()->rowCount(), 2);
    QCOMPARE(form.fpTaxView()->model()->index(0, 2).data().toString(), QStringLiteral("18.00"));
    // Key 2 is new after the keys 0 and 1 of the list, so this adds a row; the form must follow
    // single inserts as well as whole lists.
    fp.taxModel()->insert(2, 0);
    QTRY_COMPARE(form.fpTaxView()->model()->rowCount(), 3);
}

// With the Serbian sales data controller as fiscalizer, "load taxes" asks
// it for its status and the form shows its labels and rates; the invoice
// check reads the same table.
void TestTaxMapping::controllerRatesAreShown()
{
    TempWorkDir dir;
    SdcImitation sdc;
    QVERIFY(sdc.isRunning());
    LogCapture log;
    log.setQuiet(true);
    FiscalPrinterTaxForm form;
    // Emptied first, so that the rates found below can only have come from the controller.
    FiscalTaxModel::instance()->clear();
    RSFiscalizer rs;
    rs.setUrl(sdc.url());
    form.setFiscalizer(&rs);
    form.findChild<QAbstractButton *>(QStringLiteral("getTaxRates"))->click();
    // Checked without waiting: the status has to be there by the time click() returns.
    QVERIFY2(rs.isStatusReceived(), qPrintable(rs.lastError()));

    // The imitation's default categories: Ђ 20 and Е 10 (ECAL), Г 0.
    QAbstractItemModel *shown = form.fpTaxView()->model();
    QCOMPARE(shown->rowCount(), 3);
    QCOMPARE(shown->index(0, 2).data().toString(), QStringLiteral("20.00"));
    // The keys are the Unicode values of the Cyrillic labels, 0x0402 for Ђ and 0x0415 for Е; a
    // Latin E would be another key.
    QCOMPARE(FiscalTaxModel::instance()->value(0x0402), 20.0);
    QCOMPARE(FiscalTaxModel::instance()->value(0x0415), 10.0);
    QCOMPARE(TaxRateTable::shared()->value(0x0415), 10.0);
    // The model is shared by the whole program, so these rates would otherwise be left for the
    // next test.
    FiscalTaxModel::instance()->clear();
}

// A controller that does not answer: each click says so, the second one
// (the same failure again) too.
void TestTaxMapping::controllerFailureShownEachTime()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    FiscalPrinterTaxForm form;
    RSFiscalizer rs;
    // Nothing is expected to listen on this port, so the request fails without any imitation
    // running.
    rs.setUrl(QStringLiteral("http://127.0.0.1:1"));
    form.setFiscalizer(&rs);
    auto *message = form.findChild<MessageLine *>();
    QVERIFY(message);
    auto *load = form.findChild<QAbstractButton *>(QStringLiteral("getTaxRates"));
    for (int click = 0; click < 2; ++click) {
        load->click();
        QVERIFY2(!message->text().isEmpty(), qPrintable(QStringLiteral("click %1 shows nothing").arg(click + 1)));
        // The form must show the fiscalizer's own error text, not a general one.
        QCOMPARE(message->text(), rs.lastError());
    }
}

QTEST_MAIN(TestTaxMapping)
#include "tst_taxmapping.moc"
