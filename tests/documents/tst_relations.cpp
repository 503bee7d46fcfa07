// Relations between documents (one model per document) and the document
// options delivered by the central server.
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentOption.h"
#include "DocumentOptionModel.h"
#include "LogCapture.h"
#include "PaymentsFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Builds a relation without id or parent: the id comes from dbSave(), the parent from the model's
// document. A child of 0 means that the relation points to no document. The callers here pass the
// new row straight to addRow().
DocumentGraph *relation(const QString &layer, int child, const QString &name, double weight, int version)
{
    auto *row = new DocumentGraph;
    row->setLayer(layer);
    row->setChildId(child);
    row->setName(name);
    row->setWeight(weight);
    row->setVersion(version);
    return row;
}

// Drops the shared options model so that the next instance() reads the table again. With no model
// there, deleting a null pointer does nothing.
void resetOptions()
{
    delete DocumentOptionModel::existing();
}
}

// Relation models are plain objects, made by each test for itself, while the options model is one
// shared instance. That is why cleanup() deals with the options alone.
class TestRelations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { resetOptions(); }

    void presentation()
    {
        DocumentGraphModel model;
        QCOMPARE(model.objectName(), QStringLiteral("DocumentGraphModel"));
        QCOMPARE(model.columnCount(), 1);
        // The version column carries the time as seconds since the epoch. The time is built and
        // shown as local time, so the expected text holds in any time zone.
        const QDateTime when(QDate(2026, 4, 2), QTime(9, 30, 5));
        model.addRow(relation("advance", 17, "P01.13.2026.4", -14.5, int(when.toSecsSinceEpoch())));
        // relation() leaves the id unset, so it is given here by hand for the text below.
        model.at(0)->setId(3);
        QCOMPARE(model.data(model.index(0, 0)).toString(),
                 QStringLiteral("id: 3 (advance 17)\n2026-04-02T09:30:05\nP01.13.2026.4 (-14.50)"));
        QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
        // Row 1 lies past the single row, so index() gives an invalid index and data() must answer
        // it with an empty value.
        QVERIFY(!model.data(model.index(1, 0)).isValid());
        QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // The headers name seven record fields although the model has one column, whose text
        // gathers the fields of a relation.
        const QStringList headers{"id", "layer", "parent", "child", "name", "weight", "version"};
        for (int section = 0; section < headers.size(); ++section)
            QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    }

    void documentIdNamesTheModel()
    {
        DocumentGraphModel model;
        model.addRow(relation("comment", 0, "Hvala", 0, 1));
        QSignalSpy changed(&model, &DocumentGraphModel::documentIdChanged);
        // A new model already has document 0, so this is no change and must send no signal; the
        // same holds for the second call with 12.
        model.setDocumentId(0);
        QCOMPARE(changed.count(), 0);
        model.setDocumentId(12);
        model.setDocumentId(12);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.objectName(), QStringLiteral("DocumentGraphModel - 12"));
        // Setting the document also gives the parent to rows added earlier, so rows may be
        // collected before the document has an id.
        QCOMPARE(model.at(0)->parentId(), 12);
        model.setDocumentId(13);
        // The number is appended to the present name, so a model moved from 12 to 13 shows both.
        QCOMPARE(model.objectName(), QStringLiteral("DocumentGraphModel - 12 - 13"));
        // Child 0 is no document: stored as NULL.
        QVERIFY(model.at(0)->value("child_id").isNull());
    }

    void savedAndLoaded_data() { DbFixture::addEngineRows(); }
    void savedAndLoaded()
    {
        PAYMENTS_FIXTURE(db);
        // The documents are made first because the relations below refer to 1 as parent and 2 as
        // child.
        QVERIFY(db.addDocuments({1, 2, 3}));
        {
            // A document without relations is an ordinary case: loading gives no rows, and saving
            // nothing counts as success.
            DocumentGraphModel empty;
            empty.load(1);
            QCOMPARE(empty.rowCount(), 0);
            QVERIFY(empty.dbSave());
        }
        DocumentGraphModel model;
        model.addRow(relation("summary", 2, "IKOF-2", 20.5, 1700000000));
        model.addRow(relation("buyer-option", 0, "10:12345", 0, 1700000001));
        model.setDocumentId(1);
        QVERIFY(model.dbSave());
        const int first = model.at(0)->id();
        QVERIFY(first > 0 && model.at(1)->id() > first);
        // The ids are assigned by the save, so the index by id has to be brought up to date at
        // that moment.
        QCOMPARE(model.rowsById.value(model.at(1)->id()), model.at(1));
        // The weight is read as a whole number of tenths, 20.5 as 205, so that both engines print
        // the same text.
        QCOMPARE(db.cli("SELECT parent_id, child_id, layer, name, " + db.whole("weight * 10") + ", version "
                        "FROM document_graph ORDER BY id"),
                 (QStringList{"1|2|summary|IKOF-2|205|1700000000", "1|NULL|buyer-option|10:12345|0|1700000001"}));

        // A relation added to the saved document gets its parent and id on
        // the next save.
        model.addRow(relation("comment", 0, "Hvala", 0, 1700000002));
        QVERIFY(model.dbSave());
        QVERIFY(model.at(2)->id() > model.at(1)->id());
        QCOMPARE(model.at(2)->parentId(), 1);

        DocumentGraphModel loaded;
        loaded.load(1);
        QCOMPARE(loaded.rowCount(), 3);
        // load() fills the rows but does not set the model's document: documentId() stays 0
        // although document 1 was loaded.
        QCOMPARE(loaded.documentId(), 0);
        QCOMPARE(loaded.at(0)->layer(), QStringLiteral("summary"));
        QCOMPARE(loaded.at(0)->childId(), 2);
        QCOMPARE(loaded.at(2)->name(), QStringLiteral("Hvala"));
        // A freshly loaded row counts as equal to its table row.
        QCOMPARE(loaded.at(0)->state(), int(Record::InStep));

        // A failed load keeps the rows.
        QVERIFY(db.exec(db.isSqlite() ? "DROP TABLE document_graph"
                                      : "SET FOREIGN_KEY_CHECKS = 0; DROP TABLE document_graph; SET FOREIGN_KEY_CHECKS = 1"));
        LogCapture log;
        loaded.load(1);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja relacija za dokument "));
        // The three rows loaded before are still there: the failure is reported in the log and
        // does not empty the model.
        QCOMPARE(loaded.rowCount(), 3);
    }

    void options_data() { DbFixture::addEngineRows(); }
    void options()
    {
        PAYMENTS_FIXTURE(db);
        // Option 5 below refers to document type 3, so that type has to be in the table first.
        QVERIFY(db.exec("INSERT INTO document_type (id, name, type, customer, stock, payment, code, report, fiscal, "
                        "sync) VALUES (3, 'Refundacija', 'refund', 0, 1, 1, 1, 0, 3, 1)"));
        DocumentOptionModel *empty = DocumentOptionModel::instance();
        QCOMPARE(empty->rowCount(), 0);
        QCOMPARE(empty->objectName(), QStringLiteral("DocumentOptionModel"));
        // The empty model would not notice rows inserted behind its back, so it is dropped before
        // the options are added.
        resetOptions();

        QVERIFY(db.exec("INSERT INTO document_option (id, document_type_id, name, version) VALUES "
                        "(5, 3, 'Reklamacija', 2), (2, NULL, 'Greška kasira', NULL)"));
        DocumentOptionModel *model = DocumentOptionModel::instance();
        QCOMPARE(model->rowCount(), 2);
        // Option 5 was inserted before option 2, yet 2 comes first: the rows are ordered by id.
        QCOMPARE(model->at(0)->id(), 2);
        QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("Greška kasira"));
        // The NULL version of option 2 reads as 0 in the model.
        QCOMPARE(model->data(model->index(0, 3)).toInt(), 0);
        QCOMPARE(model->data(model->index(1, 2)).toInt(), 3);
        QCOMPARE(model->data(model->index(1, 1), Qt::DecorationRole).toString(), QStringLiteral("opcija"));
        QVERIFY(!model->data(model->index(1, 0), Qt::DecorationRole).isValid());
        QVERIFY(!model->data(model->index(1, 1), Qt::ToolTipRole).isValid());
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("naziv"));
        QCOMPARE(model->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
        // The model takes no edits through the view interface; its content changes through
        // loadJson().
        QVERIFY(!model->setData(model->index(0, 1), "x"));

        // Without replace an option the array lacks stays; two objects of
        // one id: the second wins.
        model->loadJson(jsonArray(R"([{"id": 7, "name": "Storno", "version": 1},
                                      {"id": 7, "name": "Storno računa", "version": 2},
                                      {"id": 5, "document_type_id": 3, "name": "Reklamacija kupca", "version": 3}])"),
                        false);
        QCOMPARE(model->rowCount(), 3);
        // Option 2 still has NULL as version in the table, so reading it as 0 in the model did not
        // write a 0 back.
        QCOMPARE(db.cli("SELECT id, name, version FROM document_option ORDER BY id"),
                 (QStringList{"2|Greška kasira|NULL", "5|Reklamacija kupca|3", "7|Storno računa|2"}));
        // With replace the array is the full list, so options 2 and 5 are deleted from model and
        // table.
        model->loadJson(jsonArray(R"([{"id": 7, "name": "Storno računa", "version": 2}])"), true);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(db.cli("SELECT id FROM document_option"), QStringList{"7"});

        DocumentOption a;
        a.setId(7);
        a.setName("Storno");
        // The copy has values of its own: changing b below leaves a as it was, otherwise the two
        // could not differ.
        DocumentOption b = a;
        QVERIFY(!a.differs(b));
        b.setValue("document_type_id", 3);
        QVERIFY(a.differs(b));
        b.setId(8);
        // differs() compares two states of one option. Once the ids are 7 and 8 it answers false,
        // although the document types still differ, so false does not mean that the records are
        // equal.
        QVERIFY(!a.differs(b));
    }
};

QTEST_MAIN(TestRelations)
#include "tst_relations.moc"
