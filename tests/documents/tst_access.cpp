// Access events: NULL for empty values, the decision, names from the subject
// cache, the events of a document, and the look-ups over the whole table.
#include "Access.h"
#include "AccessModel.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "PaymentsFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Subjects 1 and 4 pass as card holders, 2 is the area entered and 3 the checkpoint. The ids 9 and
// 77 are left out, and the tests below use them as subjects that nobody knows.
const char *subjects = "INSERT INTO subject (id, name, code) VALUES (1, 'Marko', 'P1'), (2, 'Gate', 'Z1'), "
                       "(3, 'Ulaz', 'C1'), (4, 'Ana', 'P2')";
}

// Each test opens a database of its own, so no event carries over to the next. The two tests with
// a _data slot run once for each row that addEngineRows() gives, while valuesAndDecision() uses
// SQLite alone.
class TestAccess : public QObject
{
    Q_OBJECT

private slots:
    void valuesAndDecision()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(subjects));

        Access fresh;
        // An event without a decision is neither granted nor denied, so isDenied() is not simply
        // the opposite of isGranted().
        QVERIFY(!fresh.isGranted() && !fresh.isDenied());
        QCOMPARE(fresh.subjectName(), QStringLiteral("(NEPOZNAT SUBJEKAT)"));
        QCOMPARE(fresh.name(), QString());

        Access a;
        a.setSubjectId(0);
        a.setCardType(QString());
        a.setCardCode(QStringLiteral("X"));
        // Both halves are needed: value() of a column that was never set is null too, and
        // contains() shows that the column is there and holds NULL.
        QVERIFY(a.contains("subject_id") && a.value("subject_id").isNull());
        QVERIFY(a.value("card_type").isNull());
        QCOMPARE(a.value("card_code").toString(), QStringLiteral("X"));
        a.setGranted(false);
        // A denial is stored as 0 and not as NULL, which keeps it apart from an event that has no
        // decision yet.
        QCOMPARE(a.value("granted").toInt(), 0);
        QVERIFY(a.isDenied() && !a.isGranted());
        a.setGranted(true);
        QVERIFY(a.isGranted() && !a.isDenied());

        a.setSubjectId(1);
        a.setEnterAreaId(2);
        a.setCheckpointId(3);
        QCOMPARE(a.subjectName(), QStringLiteral("Marko"));
        // The name of an event is the code and the name of the area entered, here subject 2, and
        // not the name of the card holder.
        QCOMPARE(a.name(), QStringLiteral("Z1 Gate"));
        QCOMPARE(a.checkpointId(), 3);
        a.setSubjectId(77);
        QCOMPARE(a.subjectName(), QStringLiteral("(NEPOZNAT SUBJEKAT)"));
        a.setMessage("Marko Zabranjen pristup");
        QCOMPARE(a.message(), QStringLiteral("Marko Zabranjen pristup"));
        // The message can be read back from the event but stays out of its JSON.
        QVERIFY(!a.toJson().contains("message"));

        // The duration up to now when none is given.
        FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(8, 0, 0)));
        // With the clock held at 8:00:00 the access time becomes 7:58:30, so a duration of 0 turns
        // into exactly 90 seconds. The access time has to be set first, since the duration is
        // counted from it.
        a.setAccessTime(TimeSource::now().addSecs(-90));
        a.setDuration(0);
        QCOMPARE(a.value("duration").toLongLong(), 90LL);
        a.setDuration(15);
        QCOMPARE(a.value("duration").toInt(), 15);
    }

    void eventsOfADocument_data() { DbFixture::addEngineRows(); }
    void eventsOfADocument()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(subjects));
        QVERIFY(db.addDocuments({3, 5, 6}));
        {
            AccessModel model;
            // The subject id also serves as minute, card code and decision: subject 1 enters at
            // 8:01 with code 1 and is granted, subject 4 comes at 8:04 with code 4 and is denied.
            // The expected rows below follow from that.
            for (int subject : {1, 4}) {
                auto *a = new Access;
                a->setSubjectId(subject);
                a->setEnterAreaId(2);
                a->setAccessTime(QDateTime(QDate(2026, 5, 4), QTime(8, subject)));
                a->setGranted(subject == 1);
                a->setCardType("mifare");
                a->setCardCode(QString::number(subject));
                model.addRow(a);
            }
            // The id is given after the rows were added and still reaches both of them before the
            // save.
            model.setDocumentId(3);
            QVERIFY(model.dbSave());
        }
        QCOMPARE(db.cli("SELECT document_id, subject_id, granted, card_code FROM access ORDER BY id"),
                 (QStringList{"3|1|1|1", "3|4|0|4"}));

        AccessModel loaded;
        QSignalSpy changed(&loaded, &AccessModel::documentIdChanged);
        loaded.loadTable(3);
        QCOMPARE(loaded.rowCount(), 2);
        // Loading the events of document 3 is not reported as a change of the document id.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(loaded.columnCount(), 9);
        QCOMPARE(loaded.data(loaded.index(0, 1)).toString(), QStringLiteral("Z1 Gate"));
        QCOMPARE(loaded.data(loaded.index(1, 0), Qt::EditRole).toInt(), loaded.at(1)->id());
        for (int column = 2; column < 9; ++column)
            QVERIFY(!loaded.data(loaded.index(0, column)).isValid());
        QCOMPARE(loaded.at(0)->accessTime(), QDateTime(QDate(2026, 5, 4), QTime(8, 1)));

        // An event that lost its time reads it again from the table.
        Access *first = loaded.at(0);
        first->removeValue("access_time");
        QCOMPARE(first->accessTime(), QDateTime(QDate(2026, 5, 4), QTime(8, 1)));

        // The document id goes into every row, stored as given (0 is 0).
        loaded.setDocumentId(0);
        QCOMPARE(loaded.at(0)->value("document_id").toInt(), 0);
        QVERIFY(!loaded.at(0)->value("document_id").isNull());
        loaded.setDocumentId(5);
        loaded.setDocumentId(5);
        loaded.setDocumentId(6);
        // Four calls give two signals, for the step to 5 and the step from 5 to 6; the repeated 5
        // gives none. The call with 0 wrote the rows without counting as a change. The object name
        // shows the last step, old id first.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(loaded.objectName(), QStringLiteral("AccessModel - 5 - 6"));

        // A copy of the document: new rows of no document.
        loaded.clearDocumentId();
        // The rows stay in the model but lose their ids, so the index by id has to be emptied with
        // them. The document_id column is removed altogether, unlike the 0 stored above.
        QVERIFY(loaded.rowsById.isEmpty());
        QCOMPARE(loaded.at(1)->id(), 0);
        QCOMPARE(loaded.at(1)->state(), int(Record::New));
        QVERIFY(!loaded.at(1)->contains("document_id"));

        // Without its table the next load must fail. The failure is logged and the two rows
        // already in the model stay.
        QVERIFY(db.exec("DROP TABLE access"));
        LogCapture log;
        loaded.loadTable(3);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja pristupa za dokument "));
        QCOMPARE(loaded.rowCount(), 2);
    }

    void lookUpsOverTheTable_data() { DbFixture::addEngineRows(); }
    void lookUpsOverTheTable()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(subjects));
        QVERIFY(!AccessModel::lastAccess());
        QVERIFY(!AccessModel::firstUnsynced());
        // Row 5 is the newest of subject 1 but denied, so the last granted one is row 3. Rows 3
        // and 7 have no remote_id, and the older of them is the one to be found.
        QVERIFY(db.exec("INSERT INTO access (id, subject_id, granted, remote_id, access_time) VALUES "
                        "(1, 1, 1, 501, '2026-05-04 08:00:00'), (2, 4, 1, 502, '2026-05-04 08:01:00'),"
                        "(3, 1, 1, NULL, '2026-05-04 08:02:00'), (5, 1, 0, 505, '2026-05-04 08:03:00'),"
                        "(7, 4, 0, NULL, '2026-05-04 08:04:00')"));
        // The look-ups run while the array is being filled, before the first check. An id of 0
        // means that nothing may be found.
        const struct {
            const char *name;
            Access *found;
            int id;
        } cases[] = {
            {"last granted of 1 skips its denied row", AccessModel::lastGranted(1), 3},
            {"last granted of 4", AccessModel::lastGranted(4), 2},
            {"nobody", AccessModel::lastGranted(9), 0},
            {"last access", AccessModel::lastAccess(), 7},
            {"oldest not uploaded", AccessModel::firstUnsynced(), 3},
        };
        for (const auto &c : cases) {
            // The objects found belong to the caller, so each one is deleted at the end of its
            // round.
            QScopedPointer<Access> owned(c.found);
            QVERIFY2(c.id == 0 ? !c.found : (c.found && c.found->id() == c.id), c.name);
            if (c.found)
                QCOMPARE(c.found->state(), int(Record::InStep));
        }
        // Once each row has a remote_id nothing is left to upload, and the answer is a null
        // pointer again, as with the empty table.
        QVERIFY(db.exec("UPDATE access SET remote_id = 600 + id"));
        QVERIFY(!AccessModel::firstUnsynced());
        QVERIFY(db.exec("UPDATE access SET granted = 0"));
        QVERIFY(!AccessModel::lastGranted(1));
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
