/*
 * Checks the pane that edits the name and value pairs of one record, kept in a companion table
 * named after the table plus `_property`. The cases follow the order the form needs:
 * setTableName() binds the model to the companion, then setRecordId() narrows it to one record's
 * pairs. Buttons are clicked by object name, and what reached the database is read back through
 * the fixture's clientRows() rather than from the form's model. Log messages are captured, since a
 * refused table or insert is reported there.
 */
#include "AdminDbFixture.h"
#include "AdminTestHelpers.h"
#include "LogCapture.h"

#include "RecordPropertiesAdministrationForm.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QtTest>

class TestRecordProperties : public QObject
{
    Q_OBJECT

private:
    // Needs a button of that object name inside the form, as findChild() gives null for an unknown
    // one.
    static void click(RecordPropertiesAdministrationForm &form, const char *button)
    {
        form.findChild<QPushButton *>(QLatin1String(button))->click();
    }

private slots:
    void bindsToCompanionTable_data() { AdminDbFixture::addEngineRows(); }
    void bindsToCompanionTable()
    {
        ADMIN_FIXTURE(db);
        RecordPropertiesAdministrationForm form;
        form.setObjectName(QStringLiteral("osobine"));
        QSignalSpy ids(&form, &RecordPropertiesAdministrationForm::recordIdChanged);
        QSignalSpy tables(&form, &RecordPropertiesAdministrationForm::tableNameChanged);
        form.setRecordId(QStringLiteral("1"));
        // Without a table the id is not kept, so the same "1" still counts as a change when it is
        // set again further down.
        QCOMPARE(form.recordId(), QString());
        QCOMPARE(ids.count(), 0);

        LogCapture log;
        form.setTableName(QStringLiteral("tax")); // only TAX_PROPERTY exists
        // A name that differs only in case does not count as the companion. The form switches
        // itself off and emits no tableNameChanged, as no binding took place.
        QVERIFY(!form.isEnabled());
        QVERIFY2(log.contains(QtWarningMsg, QStringLiteral("osobine: table `tax_property` not found")), qPrintable(log.dump()));
        QCOMPARE(tables.count(), 0);

        form.setTableName(QStringLiteral("item"));
        form.setTableName(QStringLiteral("item"));
        // The log line comes with each call, the signal only with a change: two calls leave two
        // warnings and one signal.
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("set tbl item")), 2);
        QCOMPARE(tables.count(), 1);
        QVERIFY(form.isEnabled());
        QSqlTableModel *model = form.model();
        QCOMPARE(model->tableName(), QStringLiteral("item_property"));
        // A bound table without a record shows no pairs at all, not the pairs of every record.
        QCOMPARE(model->rowCount(), 0);

        auto *view = form.findChild<QTableView *>(QStringLiteral("table"));
        QStringList shown;
        for (int i = 0; i < model->columnCount(); ++i)
            if (!view->isColumnHidden(i))
                shown << model->record().fieldName(i);
        // The item_id column stays hidden, as it is the same for each pair shown.
        QCOMPARE(shown, QStringList({"id", "name", "value"}));

        form.setRecordId(QStringLiteral("1"));
        form.setRecordId(QStringLiteral("1"));
        QCOMPARE(ids.count(), 1);
        QCOMPARE(sorted(columnValues(model, QStringLiteral("value"))), QStringList({"crna", "jaka"}));
        form.setRecordId(QStringLiteral("2"));
        QCOMPARE(columnValues(model, QStringLiteral("value")), QStringList({"zelena"}));
        form.setRecordId(QString());
        QCOMPARE(model->rowCount(), 0);
    }

    // The record id is a number; any other text shows nothing.
    void recordIdIsANumber()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        RecordPropertiesAdministrationForm form;
        form.setTableName(QStringLiteral("item"));
        // Put into a condition as plain SQL, this text would hold for every row, and the next one
        // for each positive item_id. Both must give 0 rows, while blanks round a real number are
        // accepted: " 2 " finds the one pair of item 2.
        form.setRecordId(QStringLiteral("1 OR 1 = 1"));
        QCOMPARE(form.model()->rowCount(), 0);
        form.setRecordId(QStringLiteral("0 OR item_id > 0"));
        QCOMPARE(form.model()->rowCount(), 0);
        form.setRecordId(QStringLiteral(" 2 "));
        QCOMPARE(form.model()->rowCount(), 1);
    }

    void insertEditDelete_data() { AdminDbFixture::addEngineRows(); }
    void insertEditDelete()
    {
        ADMIN_FIXTURE(db);
        RecordPropertiesAdministrationForm form;
        form.setTableName(QStringLiteral("item"));

        LogCapture log;
        click(form, "insert"); // no record shown: nothing to attach a pair to
        // The fixture starts with 3 pairs, so a count of 3 shows that nothing was inserted.
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item_property")), QStringList({"3"}));
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("no record chosen")));

        form.setRecordId(QStringLiteral("2"));
        click(form, "insert");
        // The condition id > 3 leaves out the fixture's pairs. Tabs part the fields: item_id 2, an
        // empty name and the placeholder value "?".
        QCOMPARE(db.clientRows(QStringLiteral("SELECT item_id, name, value FROM item_property WHERE id > 3")),
                 QStringList({"2\t\t?"}));
        QSqlTableModel *model = form.model();
        QCOMPARE(sorted(columnValues(model, QStringLiteral("value"))), QStringList({"?", "zelena"}));

        // The new pair is found by its placeholder, so the test does not depend on where the model
        // puts it.
        const int row = columnValues(model, QStringLiteral("value")).indexOf(QStringLiteral("?"));
        QVERIFY(model->setData(model->index(row, model->fieldIndex(QStringLiteral("name"))), QStringLiteral("težina")));
        QVERIFY(model->setData(model->index(row, model->fieldIndex(QStringLiteral("value"))), QStringLiteral("0,33 l")));
        click(form, "save");
        QCOMPARE(db.clientRows(QStringLiteral("SELECT item_id, name, value FROM item_property WHERE id > 3")),
                 QStringList({"2\ttežina\t0,33 l"}));

        auto *view = form.findChild<QTableView *>(QStringLiteral("table"));
        const int zelena = columnValues(model, QStringLiteral("value")).indexOf(QStringLiteral("zelena"));
        // Removal works on the view's current row, so the pair is made current first. The two
        // queries after the click show that only this pair went: item 2 keeps its edited one and
        // item 1 both of its own.
        view->setCurrentIndex(model->index(zelena, model->fieldIndex(QStringLiteral("name"))));
        click(form, "remove");
        QCOMPARE(db.clientRows(QStringLiteral("SELECT value FROM item_property WHERE item_id = 2")), QStringList({"0,33 l"}));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item_property WHERE item_id = 1")), QStringList({"2"}));
    }
};

QTEST_MAIN(TestRecordProperties)
#include "tst_recordproperties.moc"
