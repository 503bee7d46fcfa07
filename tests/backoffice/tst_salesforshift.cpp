// Sales per shift on both engines: the period's totals and the status
// line, the X and Z report totals of the imitated fiscal printer checked
// against the application's payments, the sales overview printed on the
// fiscal printer; and the point-of-sale menu that opens these windows.
#include "DialogAnswerer.h"
#include "FakeCore.h"
#include "ImitatedPrinter.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "Object.h"
#include "PointOfSale.h"
#include "Record.h"
#include "SalesData.h"
#include "SalesForShiftForm.h"
#include "TimeZoneScope.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QtTest>

using namespace SalesData;

namespace {
// Store 10 on day 10: sale 1 (line 30, cash 30, fiscalized and synchronised),
// sale 2 (line 20 + 7.50, card 27.50, fiscalized), refund 3 (line -5, cash
// -5); an open sale and an estimate that do not count; store 11's sale 6.
bool addSales()
{
    // All timestamps are nine in the morning of the day the tests open, so the store and document
    // status or type decide what counts. The && chain stops at the first insert that fails and the
    // caller's QVERIFY reports it. What counts for store 10 is 30 + 27.50 - 5 = 52.50, of which
    // cash is 30 - 5 = 25.
    const QDateTime t = day.addSecs(9 * 3600);
    return addDocument(1, 1, "ok", 10, t) && addLine(1, 2, 15, 0, 30) && addPayment(1, 1, 30)
        && addDocument(2, 1, "ok", 10, t) && addLine(2, 2, 1.5, 0, 3) && addLine(2, 1, 24.80, 0.30, 24.50)
        && addPayment(2, 2, 27.50) && addDocument(3, 1, "ok", 10, t) && addLine(3, -1, 5, 0, -5)
        && addPayment(3, 1, -5) && addDocument(4, 1, "open", 10, t) && addLine(4, 1, 99, 0, 99)
        && addPayment(4, 1, 99) && addDocument(5, 2, "ok", 10, t) && addLine(5, 1, 99, 0, 99)
        && addDocument(6, 1, "ok", 11, t) && addLine(6, 1, 40, 0, 40) && addPayment(6, 1, 40);
}

// Returns a form without a parent, so the caller owns it and deletes it. Setting the start is
// enough to choose one day, because the form moves its end to the next midnight.
SalesForShiftForm *openDay(int store)
{
    auto *form = new SalesForShiftForm(store);
    form->findChild<QDateTimeEdit *>(QStringLiteral("dtStart"))->setDateTime(day);
    return form;
}

// Looks the label up by object name and dereferences it at once, so the name must be that of a
// QLabel inside the form.
QString label(QWidget *form, const char *name)
{
    return form->findChild<QLabel *>(QLatin1String(name))->text();
}
} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once for each
// row, so the tests with engine rows build a new database per engine. The dialog answerer and the
// object registry are shared by the whole process, which is why answers are cleared between rows
// and each printer gets its own id.
class TestSalesForShift : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }
    // Runs after each test function and each data row, so an answer left in the queue by a failed
    // row cannot be taken by a dialog of the next one.
    void cleanup() { DialogAnswerer::instance()->clear(); }

    void totals_data() { DbFixture::addEngineRows(); }
    void totals()
    {
        MASTER_FIXTURE(db);
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        QVERIFY(addSales());
        // Refund 3 is left as the one document without a fiscal number, and sale 2 and refund 3 as
        // the two without a remote id. The open sale and the estimate have neither, and must not
        // raise these counts.
        QVERIFY(db.exec("UPDATE document SET fiscal_id = 1, remote_id = 1 WHERE id = 1;"
                        "UPDATE document SET fiscal_id = 2 WHERE id = 2"));
        QPointer<SalesForShiftForm> form = openDay(10);
        QCOMPARE(form->paymentTotal(), 52.5);
        QCOMPARE(form->itemTotal(), 52.5);
        QCOMPARE(form->receiptCount(), 3);
        QCOMPARE(label(form, "paymentSum"), QStringLiteral("Broj izdatih racuna: 3, Ukupno: 52.50"));
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("paymentSum"))->styleSheet().contains(QStringLiteral("green")));
        QCOMPARE(label(form, "nFiscalCount"), QStringLiteral("Broj nefiskalizovanih dokumenata: 1"));
        QCOMPARE(label(form, "nSyncCount"), QStringLiteral("Broj nesinhronizovanih dokumenata: 2"));

        // Lines that do not add up to the payments turn the line red.
        QVERIFY(db.exec("UPDATE document_item SET total = 31 WHERE document_id = 1"));
        QVERIFY(db.exec("UPDATE document SET fiscal_id = 3 WHERE id = 3"));
        // The rows were changed directly in the database, so the filter is run again before the
        // new figures are compared. Sale 1's line went from 30 to 31, which lifts the lines to
        // 53.50 while the payments stay at 52.50.
        form->on_filter_clicked();
        QCOMPARE(label(form, "paymentSum"),
                 QStringLiteral("Broj izdatih racuna: 3, Ukupno po artiklima: 53.50, Ukupno placanja: 52.50"));
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("paymentSum"))->styleSheet().contains(QStringLiteral("red")));
        // Refund 3 now has a fiscal number too, so nothing is left to count and the text is empty,
        // though the style sheet still holds red.
        QCOMPARE(label(form, "nFiscalCount"), QString());
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("nFiscalCount"))->styleSheet().contains(QStringLiteral("red")));

        // Every store.
        QPointer<SalesForShiftForm> all = openDay(0);
        // Store number 0 lifts the store condition: 52.50 of store 10 plus 40 of store 11, and
        // three receipts plus one.
        QCOMPARE(all->paymentTotal(), 92.5);
        QCOMPARE(all->receiptCount(), 4);

        // A sale paid in two parts is one receipt and one document not yet
        // synchronised; a line of no item is not in the lines' total, as it
        // is not in the items' list; a deposit is a receipt, not a sale's
        // payment.
        QVERIFY(db.exec("UPDATE payment SET price = 20 WHERE document_id = 2"));
        // With the first part cut to 20, this 7.50 brings sale 2 back to 27.50. The payment total
        // must not move, and a count made over joined payment rows would show up as one receipt
        // too many.
        QVERIFY(addPayment(2, 1, 7.50));
        QVERIFY(db.exec("INSERT INTO document_item (document_id, item_id, description, quantity, price, discount, total) "
                        "VALUES (1, NULL, 'Usluga', 1, 4, 0, 4)"));
        QVERIFY(addDocument(7, 9, "ok", 10, day.addSecs(10 * 3600)) && addPayment(7, 1, 100));
        form->on_filter_clicked();
        // The deposit's 100 stays out of the payments, which would otherwise be 152.50, and the
        // line without an item stays out of the lines, which would otherwise be 57.50. The deposit
        // does count as the fourth receipt, as the one document not fiscalized, and as the third
        // not synchronised beside 2 and 3.
        QCOMPARE(form->paymentTotal(), 52.5);
        QCOMPARE(form->itemTotal(), 53.5);
        QCOMPARE(form->receiptCount(), 4);
        QCOMPARE(label(form, "nFiscalCount"), QStringLiteral("Broj nefiskalizovanih dokumenata: 1"));
        QCOMPARE(label(form, "nSyncCount"), QStringLiteral("Broj nesinhronizovanih dokumenata: 3"));
        delete form;
        delete all;
    }

    // Montenegro's clocks go back at 2026-10-25 01:00 UTC (03:00 to 02:00):
    // local 02:10 and 02:50 come twice. The day's report and the two shifts
    // on either side of the change count each sale once, on both engines.
    void autumnChangeCountsEachSaleOnce_data() { DbFixture::addEngineRows(); }
    void autumnChangeCountsEachSaleOnce()
    {
        // Must come before the first toLocalTime(), since the stored times and the form's day
        // limits both depend on the local zone.
        TimeZoneScope zone("Europe/Podgorica");
        MASTER_FIXTURE(db);
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        QVERIFY(db.exec("INSERT INTO user (id, username, password_hash) VALUES (1, 'kasir', 'x')"));
        const QDateTime change(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
        // Minutes from the change: the first two fall on October 24 in UTC,
        // the last on October 26 in local time.
        const QList<int> minutes{-130, -110, -50, -10, 10, 50, 1290, 1330};
        // Local times in order: 00:50, 01:10, 02:10 and 02:50 in summer time, 02:10 and 02:50
        // again in winter time, 23:30, and 00:10 of the next day. Each sale is worth 1 in both
        // line and payment, so a sale counted twice or lost changes the receipt count by one.
        for (int i = 0; i < minutes.size(); ++i) {
            const QDateTime at = change.addSecs(minutes.at(i) * 60).toLocalTime();
            QVERIFY(addDocument(i + 1, 1, "ok", 10, at) && addPayment(i + 1, 1, 1) && addLine(i + 1, 1, 1, 0, 1));
        }
        // The shift before the change and the one after it, written as the
        // program writes shifts.
        for (const auto &period : {qMakePair(change.addSecs(-3 * 3600), change), qMakePair(change, QDateTime())}) {
            Record shift;
            shift.setTableName(QStringLiteral("shift"));
            shift.setValue(QStringLiteral("user_id"), 1);
            shift.setValue(QStringLiteral("start"), period.first.toLocalTime());
            shift.setValue(QStringLiteral("end"), period.second.isValid() ? QVariant(period.second.toLocalTime()) : QVariant());
            QVERIFY2(shift.dbSave(), qPrintable(shift.lastError()));
        }

        QPointer<SalesForShiftForm> form = new SalesForShiftForm(10);
        form->findChild<QDateTimeEdit *>(QStringLiteral("dtStart"))->setDateTime(QDateTime(QDate(2026, 10, 25), QTime(0, 0)));
        // The end has to be the next local midnight, not the start plus 24 hours. Adding 24 hours
        // would give 23:00 of the same day, and the sale at 23:30 would drop out, leaving 6
        // instead of 7.
        QCOMPARE(form->findChild<QDateTimeEdit *>(QStringLiteral("dtEnd"))->dateTime(),
                 QDateTime(QDate(2026, 10, 26), QTime(0, 0)));
        QCOMPARE(form->receiptCount(), 7); // 25 hours of a local day: all but the last sale

        // The shifts list the newest first.
        auto *period = form->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        auto *shifts = form->findChild<QComboBox *>(QStringLiteral("selectShift"));
        period->setCurrentIndex(1);
        // Row 1 is the older, closed shift. Taking it first also makes the later move to row 0 a
        // real change of index, as a combo box sends no signal when the index stays the same.
        shifts->setCurrentIndex(1);
        QCOMPARE(form->receiptCount(), 4);
        shifts->setCurrentIndex(0);
        // The open shift has no upper limit, so it includes the sale at 00:10 on October 26 that
        // the day's report left out.
        QCOMPARE(form->receiptCount(), 4);
        // The shift shows its start in local time: 00:00 of October 25.
        auto *shiftTable = qobject_cast<QSqlTableModel *>(shifts->model());
        QVERIFY(shiftTable);
        const QModelIndex start = shiftTable->index(1, shiftTable->fieldIndex(QStringLiteral("start")));
        QCOMPARE(start.data().toDateTime(), QDateTime(QDate(2026, 10, 25), QTime(0, 0)));
        delete form;
    }

    void mismatchTexts_data()
    {
        QTest::addColumn<double>("device");
        QTest::addColumn<double>("application");
        QTest::addColumn<QString>("difference");
        // A difference of 0.004 is less than half a cent, so both amounts read 100.00 and no text
        // is expected.
        QTest::newRow("same after rounding") << 100.004 << 100.0 << QString();
        QTest::newRow("device above") << 150.0 << 100.0 << "(razlika je 50.00)";
        QTest::newRow("device below") << 100.0 << 150.0 << "(razlika je -50.00)";
    }
    void mismatchTexts()
    {
        QFETCH(double, device);
        QFETCH(double, application);
        QFETCH(QString, difference);
        const QString text = SalesForShiftForm::mismatchText(device, application);
        // Needed beside the next check, because every string contains the empty string: without it
        // the first row would pass whatever text came back.
        QCOMPARE(text.isEmpty(), difference.isEmpty());
        QVERIFY(text.contains(difference));
    }

    void reportChecks_data() { DbFixture::addEngineRows(); }
    void reportChecks()
    {
        MASTER_FIXTURE(db);
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        QVERIFY(addSales());
        ImitatedPrinter printer;
        printer.setObjectName(QStringLiteral("fp"));
        // Registered before the form is opened, so that the form can find it. The printer is a
        // local object, and the form is deleted at the end of the test while the printer still
        // exists.
        Object::registerObject(QStringLiteral("/fp-test"), &printer);
        QPointer<SalesForShiftForm> form = openDay(10);
        QCOMPARE(form->fiscalPrinter(), &printer);
        LogCapture log;
        // Remembered as a baseline, so that the check at the end counts just the dialogs of this
        // run.
        const int answeredBefore = DialogAnswerer::instance()->answered().size();

        printer.dayTotal = 52.5;
        // Queued before the report is asked for, because the dialog opens while the report is
        // being handled and the answer must already be waiting.
        DialogAnswerer::instance()->answer(QStringLiteral("salesCheckBox"), QStringLiteral("Ok"));
        printer.xReportInfo();
        printer.runUntilIdle(20);
        QVERIFY(log.contains(QtInfoMsg, QStringLiteral("X Izvjestaj se poklapa sa pregledom prodaje: 52.50")));

        // 50 more than the application's 52.50, so the same report must now be logged as a warning
        // with the difference, not as information.
        printer.dayTotal = 102.5;
        DialogAnswerer::instance()->answer(QStringLiteral("salesCheckBox"), QStringLiteral("Ok"));
        printer.xReportInfo();
        printer.runUntilIdle(20);
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Promet na fiskalnom stampacu 102.50\nse ne poklapa sa "
                                                          "prometom u aplikaciji 52.50\n(razlika je 50.00)")));

        printer.dayTotal = 52.5;
        DialogAnswerer::instance()->answer(QStringLiteral("salesCheckBox"), QStringLiteral("Ok"));
        printer.zReport();
        printer.runUntilIdle(20);
        QVERIFY(log.contains(QtInfoMsg, QStringLiteral("Z Izvjestaj zavrsen: 1 52.50")));
        // Three reports, three answers used: the check dialog appeared for the matching X report,
        // the differing one and the Z report alike.
        QCOMPARE(DialogAnswerer::instance()->answered().size(), answeredBefore + 3);

        // The overview on the fiscal printer, 30 characters a line.
        form->findChild<QTabWidget *>(QStringLiteral("tableTab"))->setCurrentIndex(1);
        // Calls the slot by name through the meta-object; the result is false if no such slot
        // exists, so a renamed slot fails here.
        QVERIFY(QMetaObject::invokeMethod(form, "on_fReport_clicked"));
        QVERIFY(log.contains(QStringLiteral("Pregled prodaje\r\nOd 2026-01-10 00:00:00\r\nDo 2026-01-11 00:00:00\r\n")));
        // Quantity stands at the left, and price and total are pushed to the right edge: 4
        // characters, 14 spaces and 12 characters make 30. The discount appears in brackets just
        // where there is one, as in the next line.
        QVERIFY(log.contains(QStringLiteral("\r\n2.00              *1.50 = 3.00\r\n")));
        QVERIFY(log.contains(QStringLiteral("\r\n1.00     *24.80[-0.30] = 24.50\r\n")));
        QVERIFY(log.contains(QStringLiteral("Gotovina:                25.00\r\n")));
        delete form;
    }

    void pointOfSaleMenu()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        ImitatedPrinter printer;
        printer.setObjectName(QStringLiteral("fp"));
        Object::registerObject(QStringLiteral("/fp-menu"), &printer);
        QObject other;
        other.setObjectName(QStringLiteral("drugo"));
        Object::registerObject(QStringLiteral("/not-a-printer"), &other);

        PointOfSale pos;
        QSignalSpy printerChanged(&pos, &PointOfSale::fiscalPrinterIdChanged);
        pos.setFiscalPrinterId(QStringLiteral("/fp-menu"));
        pos.setFiscalPrinterId(QStringLiteral("/fp-menu"));
        // Setting the same id twice gives a single signal.
        QCOMPARE(printerChanged.size(), 1);
        QCOMPARE(pos.fiscalPrinter(), &printer);
        LogCapture log;
        pos.setFiscalPrinterId(QStringLiteral("/not-a-printer"));
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("nije fiskalni stampac")));
        pos.setFiscalPrinterId(QStringLiteral("/nowhere"));
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Nije pronadjen uredjaj id =  /nowhere")));
        // Both refused ids, one of an object that is no printer and one not registered, leave the
        // earlier printer in place.
        QCOMPARE(pos.fiscalPrinterId(), QStringLiteral("/fp-menu"));

        QSignalSpy homeChanged(&pos, &PointOfSale::homeIdChanged);
        pos.setHomeId(10);
        pos.setHomeId(10);
        QCOMPARE(homeChanged.size(), 1);
        QCOMPARE(pos.home().value(QStringLiteral("name")).toString(), QStringLiteral("Radnja A"));

        // The caller owns the menu. It is declared after the point of sale and so destroyed before
        // it.
        QScopedPointer<QMenu> menu(pos.createMenu());
        QCOMPARE(menu->objectName(), QStringLiteral("menuProdaja"));
        QStringList entries;
        // actions() returns hidden entries as well, so this list fixes order and texts but says
        // nothing about visibility, which is checked separately below.
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(entries, (QStringList{"-", "Pregled prodaje", "Pretraga dokumenata", "-", "Stanje artikala",
                                       "Kartica artikla"}));
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("actionSalesDocument"))->isVisible());

        // Each trigger opens a further window for the home store of that moment.
        const auto salesWindows = [] {
            int count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += qobject_cast<SalesForShiftForm *>(widget) != nullptr;
            return count;
        };
        QAction *sales = menu->findChild<QAction *>(QStringLiteral("actionSalesView"));
        // Compared as a difference, since sales windows may already be open. Two triggers must
        // give two windows, not bring the first one back.
        const int before = salesWindows();
        sales->trigger();
        sales->trigger();
        QCOMPARE(salesWindows(), before + 2);
        // Guarded pointers turn null if a window is destroyed along with another, and deleting a
        // null pointer does nothing.
        QList<QPointer<QWidget>> opened;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<SalesForShiftForm *>(widget))
                opened << widget;
        qDeleteAll(opened);
    }
};

// Creates the application object that the widgets need and runs the slots. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSalesForShift)
#include "tst_salesforshift.moc"
