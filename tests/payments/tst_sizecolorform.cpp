// The variant dialog of a document line: which fields the item's flags ask
// for, picking a stock row or typing the variant, the markers of what is
// missing, the exclusion of withheld rows and what confirming writes.
#include "DocumentItem.h"
#include "FixedClock.h"
#include "ItemModel.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "SizeColorForm.h"
#include "TableView.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Item 1 has no flags; 2 needs a stock row and a size; 3 a colour and both
// dates; 4 a stock row and a size, with a single stock row; 5 is like 2 with
// one ordinary and one withheld row.
const char *rows =
    "INSERT INTO subject (id, name) VALUES (10, 'Magacin A'), (11, 'Magacin B');"
    "INSERT INTO item (id, code, name, price, flags) VALUES (1, 'P1', 'Prsten', 10, 0), (2, 'M2', 'Majica', 20, 3),"
    " (3, 'L3', 'Lijek', 5, 52), (4, 'G4', 'Guma', 80, 3), (5, 'C5', 'Cipele', 60, 3);"
    "INSERT INTO item_stock (id, type_flag, subject_id, item_id, size, color, quantity, batch) VALUES"
    " (401, 0, 10, 4, '205/55', 'crna', 4, 'B1'),"
    " (501, 0, 10, 5, '42', 'smeđa', 1, NULL), (502, 1, 11, 5, '43', 'crna', 2, NULL)";

// Looks for a label first and then for a line edit, so one helper reads both the markers and the
// input fields. The name must exist as one of the two, since the second result is used unchecked.
QString text(QWidget *form, const char *name)
{
    if (auto *label = form->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    return form->findChild<QLineEdit *>(QLatin1String(name))->text();
}

bool enabled(QWidget *form, const char *name)
{
    return form->findChild<QWidget *>(QLatin1String(name))->isEnabled();
}

// The pages are told apart by object name: "tab", at index 0, holds the stock list and "tab_2" the
// manual entry.
QString currentTab(SizeColorForm &form)
{
    return form.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentWidget()->objectName();
}

// Sends real key presses and does not call setText(), because QLineEdit emits textEdited only for
// changes made by the user.
void typeInto(SizeColorForm &form, const char *name, const QString &typed)
{
    QTest::keyClicks(form.findChild<QLineEdit *>(QLatin1String(name)), typed);
}

} // namespace

// Each test fills a document line, hands it to the dialog and looks at what the dialog shows and
// what it writes back. The line is declared before the form, so it outlives the form that points
// to it.
class TestSizeColorForm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db.reset(new MasterFixture(DbFixture::Sqlite));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY2(m_db->exec(rows), qPrintable(m_db->error()));
        // Asked for only after the rows are inserted, so that a model created here can find the
        // five items.
        ItemModel::instance();
    }
    void cleanup() { m_db.reset(); }

    // With no flags on the item all fields and their labels are disabled, but the variant already
    // on the line is still shown and survives confirming.
    void itemWithoutFlagsKeepsTheLinesVariant()
    {
        DocumentItem line;
        line.setItemId(1);
        line.setSize(QStringLiteral("M"));
        line.setColor(QStringLiteral("plava"));
        SizeColorForm form;
        form.setDocumentItem(&line);
        for (const char *name : {"stockId", "size", "color", "serial", "batch", "dot", "produced", "expires",
                                 "producedCB", "expiresCB", "stockIdL", "sizeL"})
            QVERIFY2(!enabled(&form, name), name);
        QCOMPARE(text(&form, "size"), QStringLiteral("M"));
        QVERIFY(form.check());
        form.confirm();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(line.size(), QStringLiteral("M"));
        QCOMPARE(line.color(), QStringLiteral("plava"));
        // 0 stands for no stock row.
        QCOMPARE(line.itemStockId(), 0);
    }

    // Shows the path without a visible dialog: set the line, select the only row, check, confirm.
    void singleStockRowConfirmsWithoutShowing()
    {
        DocumentItem line;
        line.setItemId(4);
        SizeColorForm form;
        form.setDocumentItem(&line);
        QCOMPARE(form.rowCount(), 1);
        // Since there is a stock row, the dialog opens on the list.
        QCOMPARE(currentTab(form), QStringLiteral("tab"));
        QVERIFY(enabled(&form, "size"));
        QVERIFY(!enabled(&form, "color"));
        QVERIFY(!enabled(&form, "stockId"));
        // A single row is not chosen on its own; until selectSingleRow() is called the variant is
        // empty and fails the check.
        QVERIFY(!form.check());
        QCOMPARE(text(&form, "stockIdM"), QStringLiteral("Zalihe nisu odabrane već ručno unijete"));

        form.selectSingleRow();
        QVERIFY(form.check());
        form.confirm();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(line.itemStockId(), 401);
        QCOMPARE(line.size(), QStringLiteral("205/55"));
        // The colour and batch are copied from the stock row too, although the item's flags do not
        // ask for them and the colour field is disabled.
        QCOMPARE(line.color(), QStringLiteral("crna"));
        QCOMPARE(line.batch(), QStringLiteral("B1"));
        QCOMPARE(text(&form, "itemName"), QStringLiteral("G4 (id: 4)\nGuma"));
    }

    void typedVariantWithoutStockRowIsRefused()
    {
        DocumentItem line;
        line.setItemId(2);
        SizeColorForm form;
        QSignalSpy rows(&form, &SizeColorForm::rowCountChanged);
        form.setDocumentItem(&line);
        // Item 2 has no stock rows, so the count stays at 0, no change is signalled, and the
        // dialog opens on manual entry.
        QCOMPARE(rows.count(), 0);
        QCOMPARE(currentTab(form), QStringLiteral("tab_2"));
        QVERIFY(!form.check());
        QCOMPARE(text(&form, "sizeM"), QStringLiteral("Potrebno je unijeti/odabrati veličinu"));

        typeInto(form, "size", QStringLiteral("XL"));
        QCOMPARE(text(&form, "sizeM"), QString());
        // The typed size satisfies check(), which alone does not decide: confirm() still refuses
        // an item that needs a stock row when none is chosen.
        QVERIFY(form.check());
        // Moves to the list page first, so that the jump back to manual entry can be seen to come
        // from confirm().
        form.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
        form.confirm();
        QCOMPARE(currentTab(form), QStringLiteral("tab_2"));
        // Rejected is also the result a dialog starts with, so this shows that confirm() never
        // accepted. The line was not written either.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(line.size(), QString());
    }

    void typingDropsTheChosenRow()
    {
        DocumentItem line;
        line.setItemId(5);
        SizeColorForm form;
        form.setDocumentItem(&line);
        QCOMPARE(form.rowCount(), 2);
        auto *table = form.findChild<TableView *>(QStringLiteral("tableView"));
        table->selectRow(1);
        const int chosen = form.variant()->id();
        // The order of the listed rows is not fixed here, so either of the item's two rows may be
        // the second one.
        QVERIFY(chosen == 501 || chosen == 502);
        QCOMPARE(text(&form, "stockId"), QString::number(chosen));

        // A single typed character is enough to turn the chosen row into a manual variant. Keeping
        // the id would tie a stock row to a size it does not have.
        typeInto(form, "size", QStringLiteral("4"));
        QCOMPARE(form.variant()->id(), 0);
        QCOMPARE(text(&form, "stockId"), QStringLiteral("0"));
        QCOMPARE(text(&form, "stockIdM"), QStringLiteral("Zalihe nisu odabrane već ručno unijete"));

        // A negative row empties the variant.
        form.selectRow(-1);
        QCOMPARE(form.variant()->size(), QString());
    }

    void datesAgainstNow_data()
    {
        QTest::addColumn<QDateTime>("produced");
        QTest::addColumn<QDateTime>("expires");
        QTest::addColumn<QString>("producedMarker");
        QTest::addColumn<QString>("expiresMarker");
        const QString madeLater = QStringLiteral("Potrebno je unijeti/odabrati datum proizvodnje");
        const QString expired = QStringLiteral("Potrebno je unijeti/odabrati rok trajanja");
        // All dates in the table are offsets from this moment. It has to agree with the time
        // FixedClock gives the form, or the one-day cases could change sides.
        const QDateTime now(QDate(2026, 1, 15), QTime(10, 0));
        QTest::newRow("both fine") << now.addDays(-30) << now.addDays(30) << QString() << QString();
        QTest::newRow("expired") << now.addDays(-30) << now.addDays(-1) << QString() << expired;
        QTest::newRow("made later") << now.addDays(1) << now.addDays(30) << madeLater << QString();
        // Null dates count as missing, so both markers appear.
        QTest::newRow("no dates") << QDateTime() << QDateTime() << madeLater << expired;
    }
    void datesAgainstNow()
    {
        QFETCH(QDateTime, produced);
        QFETCH(QDateTime, expires);
        QFETCH(QString, producedMarker);
        QFETCH(QString, expiresMarker);
        // Created before the form and kept until the end, so the dialog checks the dates against a
        // fixed time and not the real one.
        FixedClock clock;
        DocumentItem line;
        line.setItemId(3);
        // Item 3 also requires a colour. Without one check() would fail for that reason and say
        // nothing about the dates.
        line.setColor(QStringLiteral("bijela"));
        line.setProduced(produced);
        line.setExpires(expires);
        SizeColorForm form;
        form.setDocumentItem(&line);
        // check() passes exactly when both expected markers are empty; a single bad date is enough
        // to fail it.
        QVERIFY(form.check() == (producedMarker.isEmpty() && expiresMarker.isEmpty()));
        QCOMPARE(text(&form, "producedM"), producedMarker);
        QCOMPARE(text(&form, "expiresM"), expiresMarker);
    }

    // Changes the expiry field once while it is disabled and once while it is enabled; only the
    // second change may reach the variant.
    void handChangedDateCountsOnlyWhileEnabled()
    {
        FixedClock clock;
        DocumentItem line;
        line.setItemId(3);
        line.setColor(QStringLiteral("bijela"));
        SizeColorForm form;
        form.setDocumentItem(&line);
        auto *expires = form.findChild<QDateTimeEdit *>(QStringLiteral("expires"));
        auto *box = form.findChild<QCheckBox *>(QStringLiteral("expiresCB"));
        box->setChecked(true);
        // Switched on and off again, so the field has been active once and must still ignore what
        // follows.
        box->setChecked(false);
        QVERIFY(!expires->isEnabled());
        // setDateTime() works on a disabled field and still signals the change, so the form itself
        // has to disregard it.
        expires->setDateTime(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        QVERIFY(form.variant()->expires().isNull());
        box->setChecked(true);
        expires->setDateTime(QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
        QCOMPARE(form.variant()->expires(), QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
        // The new expiry lies in the future of the fixed clock, so its marker is gone.
        QCOMPARE(text(&form, "expiresM"), QString());
    }

    void exclusionMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("listed");
        // Mask 1 matches the type_flag 1 of row 502, so only row 501 is listed. Mask 0 matches
        // nothing and leaves both.
        QTest::newRow("withheld left out") << 1 << 1;
        QTest::newRow("everything") << 0 << 2;
    }
    void exclusionMask()
    {
        QFETCH(int, mask);
        QFETCH(int, listed);
        DocumentItem line;
        line.setItemId(5);
        SizeColorForm form;
        QSignalSpy changed(&form, &SizeColorForm::excludeFlagChanged);
        // Set before the document line, so the rows are filtered when they are first listed.
        form.setExcludeFlag(ItemStock::Options(mask));
        form.setExcludeFlag(ItemStock::Options(mask));
        // Setting the same mask twice signals once. Mask 0 is the value the form starts with, so
        // it signals nothing at all.
        QCOMPARE(changed.count(), mask == 0 ? 0 : 1);
        form.setDocumentItem(&line);
        QCOMPARE(form.rowCount(), listed);
        // selectSingleRow() is only used where the filter leaves one row, and that row must be the
        // ordinary one.
        if (mask) {
            form.selectSingleRow();
            QCOMPARE(form.variant()->id(), 501);
        }
    }

    // Item 99 is not among the inserted items. The form stays usable but lists no rows, fails its
    // check and does not accept a confirm.
    void unknownItemIsLoggedAndNeverConfirmed()
    {
        DocumentItem line;
        line.setItemId(99);
        SizeColorForm form;
        LogCapture log;
        form.setDocumentItem(&line);
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Nije pronadjen artikal id: ")));
        QCOMPARE(form.rowCount(), 0);
        QVERIFY(!form.check());
        form.confirm();
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void keysCancelAndConfirm()
    {
        DocumentItem line;
        line.setItemId(4);
        SizeColorForm form;
        form.setDocumentItem(&line);
        // Buttons that take no focus leave the keyboard with the table and the fields, even after
        // a click on them.
        for (const char *button : {"cancel", "confirm"})
            QCOMPARE(form.findChild<QToolButton *>(QLatin1String(button))->focusPolicy(), Qt::NoFocus);
        form.findChild<TableView *>(QStringLiteral("tableView"))->selectRow(0);
        QCOMPARE(form.variant()->id(), 401);

        // The window must be shown and active before keys are sent: windowHandle() is null until
        // the native window exists, and keys go to whatever has the focus.
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        // Waits with the event loop running, because the key may be handled only after keyClick()
        // returns.
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // Row 401 was selected, yet Escape must leave the line without it.
        QCOMPARE(line.itemStockId(), 0);

        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Qt::Key_Enter is the Enter key of the number pad; the main one is Key_Return. The row
        // selected before the first showing is still the variant, so confirming now writes 401.
        QTest::keyClick(form.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(line.itemStockId(), 401);
    }

private:
    // Replaced for each test function and each data row, so what one of them does to the stock
    // rows cannot reach the next.
    QScopedPointer<MasterFixture> m_db;
};

QTEST_MAIN(TestSizeColorForm)
#include "tst_sizecolorform.moc"
