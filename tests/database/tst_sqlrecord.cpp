/*
 * Takes SqlRecord through insert, load, update and delete on a real table, and checks stored rows
 * with fx.clientRows() as well as through the record itself. A record carries its key twice, as
 * id() and as a field named id, and the tests pin down when each is set. Later steps build on
 * earlier ones: the row saved by fresh is loaded and changed through loaded, then deleted behind
 * its back.
 */
#include "Baza.h"
#include "DbFixture.h"
#include "LogCapture.h"
#include "SqlRecord.h"

#include <QSqlTableModel>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

class TestSqlRecord : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data() { DbFixture::addEngineRows(); }
    void roundTrip()
    {
        ENGINE_FIXTURE(fx);
        QSqlQuery q(fx.db());
        const QString key = fx.engine() == DbFixture::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "INT PRIMARY KEY AUTO_INCREMENT";
        QVERIFY(q.exec("CREATE TABLE `member` (id " + key + ", name VARCHAR(40), note VARCHAR(40))"));

        LogCapture log;
        // The table is still empty, so the load finds no row: the record has no fields and id() is
        // 0, not the 999 asked for.
        SqlRecord missing("member", 999);
        QCOMPARE(missing.count(), 0);
        QCOMPARE(missing.id(), 0);
        QVERIFY(log.contains(QtWarningMsg, "Unable to load record "));

        SqlRecord fresh("member");
        fresh.setValue("name", "Ana");
        fresh.setValue("note", "prva");
        QVERIFY(fresh.save());
        QVERIFY(fresh.id() > 0);
        QCOMPARE(fresh.value("id").toInt(), fresh.id());
        // The new key is added as a field after the existing ones: name is 0, note is 1, id is 2.
        QCOMPARE(fresh.fieldName(2), QString("id"));

        SqlRecord loaded("member", fresh.id());
        QCOMPARE(loaded.id(), fresh.id());
        QCOMPARE(loaded.value("name").toString(), QString("Ana"));
        loaded.setValue("note", "izmijenjena; 'navodnici'");
        QVERIFY(loaded.save());
        QCOMPARE(fx.clientRows("SELECT name, note FROM `member`;"), QStringList{"Ana\tizmijenjena; 'navodnici'"});

        // A record made from a table model names every column, id as NULL.
        QSqlTableModel model(nullptr, fx.db());
        model.setTable("member");
        SqlRecord fromModel(&model);
        QCOMPARE(fromModel.tableName(), QString("member"));
        QVERIFY(fromModel.contains("id"));
        QVERIFY(fromModel.value("id").isNull());
        fromModel.setValue("name", "Boris");
        // A NULL id counts as no id, so save() inserts and the database picks the next key.
        QVERIFY(fromModel.save());
        QVERIFY(fromModel.id() > fresh.id());

        // remove() goes by the field "id", whatever the member holds.
        SqlRecord byField("member");
        byField.setValue("id", fromModel.id());
        QVERIFY(byField.remove());
        QCOMPARE(fx.clientRows("SELECT COUNT(*) FROM `member`;"), QStringList{"1"});

        // Saving a row that is gone is a failure, not a silent success.
        QVERIFY(q.exec("DELETE FROM `member`"));
        log.clear();
        log.setQuiet(true);
        // loaded still has its id, so save() attempts an update, which matches no row.
        QVERIFY(!loaded.save());
        QVERIFY(log.contains(QtCriticalMsg, "unable to set record"));

        // An insert the database refuses leaves id at 0 and adds no id field.
        SqlRecord bad("member");
        bad.setValue("no_such_column", 1);
        QVERIFY(!bad.save());
        QCOMPARE(bad.id(), 0);
        QVERIFY(!bad.contains("id"));
    }

    void setRecordTakesFieldsAndId()
    {
        QSqlRecord source;
        source.append(QSqlField("id", QVariant::Int));
        source.append(QSqlField("name", QVariant::String));
        source.setValue("id", 7);
        source.setValue("name", "x");
        SqlRecord r("user");
        r.setRecord(source);
        QCOMPARE(r.id(), 7);
        QCOMPARE(r.count(), 2);
        QSqlRecord noId;
        noId.append(QSqlField("name", QVariant::String));
        // setRecord() replaces the fields, so the count falls from 2 to 1, but a source without id
        // leaves the earlier id 7 in place.
        r.setRecord(noId);
        QCOMPARE(r.id(), 7);
        QCOMPARE(r.count(), 1);
    }
};

QTEST_MAIN(TestSqlRecord)
#include "tst_sqlrecord.moc"
