// The shift form and the shift-user selection on an SQLite file.
#include "LineEdit.h"
#include "LogCapture.h"
#include "SelectShiftUser.h"
#include "Shift.h"
#include "ShiftForm.h"
#include "ShiftUserModel.h"
#include "User.h"
#include "UsersFixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Reads the column the view displays and sorts the result, so comparisons depend on which names
// are listed and not on their row order.
QStringList names(QListView *list)
{
    QStringList result;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        result << list->model()->index(row, list->modelColumn()).data().toString();
    result.sort();
    return result;
}

// Leaves exactly the wanted rows selected: the old selection is cleared first, then each match is
// added. A name that is not in the list is skipped silently.
void select(QListView *list, const QStringList &wanted)
{
    list->clearSelection();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, list->modelColumn());
        if (wanted.contains(index.data().toString()))
            list->selectionModel()->select(index, QItemSelectionModel::Select);
    }
}

} // namespace

// Qt Test calls init() before and cleanup() after every test function and every data row, so each
// one starts from the same users and the same shift.
class TestShiftForm : public QObject
{
    Q_OBJECT

private:
    struct Users {
        int ana, boris, cica, dejan, neaktivan, tacka;
    };
    Users m_users{};
    int m_shift = 0;
    // Held by pointer so that cleanup() can destroy the fixture and init() can build a new one for
    // the next run.
    QScopedPointer<UsersFixture> m_fx;

private slots:
    void init()
    {
        m_fx.reset(new UsersFixture(DbFixture::Sqlite));
        QVERIFY(m_fx->isValid());
        m_users.ana = m_fx->addUser("ana", "a");
        m_users.boris = m_fx->addUser("boris", "b");
        m_users.cica = m_fx->addUser("cica", "c");
        m_users.dejan = m_fx->addUser("dejan", "d");
        // Inactive, yet put into the shift by the INSERT below: the tests need a user who is
        // listed inside the shift but is not offered outside it.
        m_users.neaktivan = m_fx->addUser("neaktivan", "e", 0, false);
        // The only name with a dot, which the "." filter row relies on.
        m_users.tacka = m_fx->addUser("t.ana", "f");
        m_shift = m_fx->addShift(m_users.ana, "kasa-1");
        QVERIFY(m_fx->exec(QString("UPDATE shift SET confirm_login = 1 WHERE id = %1").arg(m_shift)));
        QVERIFY(m_fx->exec(QString("INSERT INTO shift_user (shift_id, user_id) VALUES (%1, %2)")
                               .arg(m_shift).arg(m_users.neaktivan)));
        // Comes after all rows are written, so that the user model is loaded with the users of
        // this run.
        UsersFixture::reloadUsers();
    }
    // Also runs after a failed check, so a fixture does not leak into the next test.
    void cleanup() { m_fx.reset(); }

    void joinAndLeave()
    {
        ShiftForm form;
        // "out" lists the users who can join, "in" those already in the shift.
        auto *out = form.findChild<QListView *>("out");
        auto *in = form.findChild<QListView *>("in");
        auto *confirm = form.findChild<QCheckBox *>("confirmLogin");
        QVERIFY(out && in && confirm);
        // Opening shows the flag and writes nothing.
        QVERIFY(confirm->isChecked());
        QCOMPARE(m_fx->clientValue(QString("SELECT remote_version FROM shift WHERE id = %1").arg(m_shift)), QString("7"));
        // Inactive users are not offered; one already in the shift stays listed.
        QCOMPARE(names(out), QStringList({"ana", "boris", "cica", "dejan", "t.ana"}));
        QCOMPARE(names(in), QStringList({"neaktivan"}));

        // Nothing selected: the lists refresh, the shift is not marked.
        form.findChild<QToolButton *>("join")->click();
        QCOMPARE(m_fx->clientValue(QString("SELECT remote_version FROM shift WHERE id = %1").arg(m_shift)), QString("7"));

        // Three users at once: "in" grows from one name to four, and "out" shrinks from five to
        // two.
        select(out, {"boris", "cica", "dejan"});
        form.findChild<QToolButton *>("join")->click();
        QCOMPARE(names(in), QStringList({"boris", "cica", "dejan", "neaktivan"}));
        QCOMPARE(names(out), QStringList({"ana", "t.ana"}));
        QCOMPARE(m_fx->clientValue(QString("SELECT COUNT(*) FROM shift_user WHERE shift_id = %1").arg(m_shift)), QString("4"));
        // NULL in place of the earlier 7 marks the shift for synchronisation; it happens only once
        // a user has really joined.
        QCOMPARE(m_fx->clientValue(QString("SELECT remote_version IS NULL FROM shift WHERE id = %1").arg(m_shift)), QString("1"));
        QCOMPARE(Shift::instance()->shiftUsers()->rowCount(), 4);

        // Both leave, but only cica returns to "out": neaktivan is inactive and so disappears from
        // both lists.
        select(in, {"cica", "neaktivan"});
        form.findChild<QToolButton *>("leave")->click();
        QCOMPARE(names(in), QStringList({"boris", "dejan"}));
        QCOMPARE(names(out), QStringList({"ana", "cica", "t.ana"}));

        // The box stores the flag at once.
        confirm->setChecked(false);
        QCOMPARE(m_fx->clientValue(QString("SELECT confirm_login FROM shift WHERE id = %1").arg(m_shift)), QString("0"));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << "" << QStringList({"ana", "boris", "cica", "dejan", "t.ana"});
        // The text may match anywhere in the name: "an" is found in "ana", "dejan" and "t.ana".
        QTest::newRow("two letters, any case") << "AN" << QStringList({"ana", "dejan", "t.ana"});
        // Read as a regular expression, the dot would match every name.
        QTest::newRow("dot is a dot") << "." << QStringList({"t.ana"});
        // Read as a pattern this would match names with an "a"; taken literally it matches none.
        QTest::newRow("no wildcard") << "a*" << QStringList();
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        ShiftForm form;
        form.findChild<LineEdit *>("outFilter")->setText(filter);
        QCOMPARE(names(form.findChild<QListView *>("out")), shown);
        // A refresh keeps the filter.
        form.refresh();
        QCOMPARE(names(form.findChild<QListView *>("out")), shown);
    }

    void selectShiftUser()
    {
        Shift *shift = Shift::instance();
        // The shift already holds neaktivan from init(), so boris becomes row 1, the row chosen
        // below.
        shift->userJoin(m_users.boris);
        // The dialog is destroyed when the lambda returns, while the caller goes on using the
        // user, so selectedUser() must not return an object owned by the dialog. A negative row
        // means no selection.
        const auto choose = [](int row, QDialogButtonBox::StandardButton which, int *result) {
            SelectShiftUser dialog;
            auto *view = dialog.findChild<QTableView *>("tableView");
            if (row >= 0)
                view->selectRow(row);
            dialog.show();
            dialog.findChild<QDialogButtonBox *>("buttonBox")->button(which)->click();
            *result = dialog.result();
            return dialog.selectedUser();
        };
        // Neither Accepted (1) nor Rejected (0), so a result that was never written would be
        // noticed.
        int result = -1;
        LogCapture log;
        QCOMPARE(choose(-1, QDialogButtonBox::Ok, &result), static_cast<User *>(nullptr));
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(log.contains(QtWarningMsg, "Nije odabran korisnik"));

        User *chosen = choose(1, QDialogButtonBox::Ok, &result);
        QVERIFY(chosen);
        QCOMPARE(chosen->id(), m_users.boris);
        QCOMPARE(result, int(QDialog::Accepted));

        // Reset gives no user although a row is selected, and still counts as accepted. Cancel
        // gives no user either, so a caller can tell the two apart only by the dialog's result.
        QCOMPARE(choose(1, QDialogButtonBox::Reset, &result), static_cast<User *>(nullptr));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(choose(1, QDialogButtonBox::Cancel, &result), static_cast<User *>(nullptr));
        QCOMPARE(result, int(QDialog::Rejected));

        // The user columns only.
        SelectShiftUser dialog;
        auto *view = dialog.findChild<QTableView *>("tableView");
        // Column 2 holds the user's id; columns 3 and 4 hold the user name and the full name.
        QVERIFY(view->isColumnHidden(2) && !view->isColumnHidden(3) && !view->isColumnHidden(4));
    }
};

QTEST_MAIN(TestShiftForm)
#include "tst_shiftform.moc"
