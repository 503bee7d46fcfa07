// The open documents of the sales screen with their current and waiting
// documents, the closed orders, and the model registry.
#include "ActiveMask.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItemModel.h"
#include "LogCapture.h"
#include "OpenDocumentModel.h"
#include "OrderDocumentModel.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {
// Documents 4 (with a line of 5.00), 7 and 9 (without value) open under
// mask 3; 10 open under mask 5; 11 completed. The invoices are stored as
// the till stores a new one: with the type's name.
bool seed(DocumentFixture &db)
{
    // Only document 4 has a description and a line, so 7 and 9 are as empty as new ones, which the
    // waiting list tests rely on. The UPDATE reaches 4, 7, 9 and 10 but not 11, which has another
    // type.
    return db.exec("INSERT INTO document (id, type_id, status, active, issue_date, description) VALUES "
                   "(4, 1, 'open', 3, '2026-03-01 10:00:00', 'cetiri'), (7, 1, 'open', 3, '2026-03-01 10:00:00', ''),"
                   "(9, 1, 'open', 3, '2026-03-01 10:00:00', ''), (10, 1, 'open', 5, '2026-03-01 10:00:00', ''),"
                   "(11, 11, 'ok', 3, '2026-03-01 10:00:00', 'narudzba');"
                   "UPDATE document SET type = 'invoice' WHERE type_id = 1;"
                   "INSERT INTO document_item (document_id, item_id, quantity, price, discount, total) VALUES "
                   "(4, 3, 1, 5, 0, 5)");
}

// Reads the ids through data(), as a view does, so the result also shows the order of the rows.
QList<int> ids(const DocumentModel &model)
{
    QList<int> list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.data(model.index(row, 0)).toInt();
    return list;
}

// The same for a plain list such as waiting(), where the order tells which document comes next.
QList<int> ids(const QList<Document *> &documents)
{
    QList<int> list;
    for (const Document *d : documents)
        list << d->id();
    return list;
}
} // namespace

// Each test starts from a new seeded database under mask 3, so ids and counts can be written out
// as fixed numbers, and no test depends on what another one saved or deleted.
class TestOpenDocuments : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The mask is shared by the whole program and outlives a test. It is set here and again in
        // cleanup(), because activeMaskSelects() leaves another text in it.
        ActiveMask::setText("3");
        m_db.reset(new DocumentFixture(DbFixture::Sqlite));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(seed(*m_db));
    }
    void cleanup()
    {
        m_db.reset();
        ActiveMask::setText("3");
    }

    void loadAndWaitingList()
    {
        OpenDocumentModel model;
        QSignalSpy current(&model, &OpenDocumentModel::currentChanged);
        model.load();
        QCOMPARE(ids(model), (QList<int>{4, 7, 9}));
        // Document 4 has a value and does not wait. nextDocument() takes from the end of this
        // list, so 9 comes before 7.
        QCOMPARE(ids(model.waiting()), (QList<int>{7, 9}));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Račun"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("cetiri"));
        QCOMPARE(model.data(model.index(0, 5)).toDouble(), 5.0);
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("ukupno"));
        QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());

        model.nextDocument();
        QCOMPARE(model.current()->id(), 9);
        model.nextDocument();
        QCOMPARE(model.current()->id(), 7);
        QCOMPARE(current.count(), 2);
        // Nothing waits, and the current one is as empty as a new one: it is
        // the new one, no other piles up; then the other empty one.
        const int before = model.rowCount();
        model.nextDocument();
        QCOMPARE(model.current()->id(), 7);
        // With a description the document no longer passes for a new one, so the next call has to
        // look further and finds 9, which is still empty.
        model.current()->setDescription(QStringLiteral("sedam"));
        QVERIFY(model.saveCurrent());
        model.nextDocument();
        QCOMPARE(model.current()->id(), 9);
        QCOMPARE(model.rowCount(), before);
        // None left: a new document, saved, first row, current.
        model.current()->setDescription(QStringLiteral("devet"));
        QVERIFY(model.saveCurrent());
        model.nextDocument();
        Document *fresh = model.current();
        // The highest seeded id is 11, so a larger one proves that a row was inserted. The new
        // document stands first although its id is the largest, and it carries the mask set in
        // init().
        QVERIFY(fresh->id() > 11);
        QCOMPARE(ids(model).first(), fresh->id());
        QCOMPARE(fresh->value("active").toInt(), 3);

        // The current one again: announced, nothing added.
        const int rows = model.rowCount();
        model.setCurrent(fresh);
        QCOMPARE(model.rowCount(), rows);
        // Five calls of nextDocument() after the first check of the list, counting the one that
        // stayed on 7, and one setCurrent() with the same document. Loading and saving do not
        // announce a current document.
        QCOMPARE(current.count(), 6);
    }

    void activeMaskSelects()
    {
        ActiveMask::setText("5");
        OpenDocumentModel model;
        // The condition lets all documents through, but the mask still applies, and only 10 is
        // stored under 5.
        model.load("(1=1)");
        QCOMPARE(ids(model), QList<int>{10});
        // A mask that is no number selects nothing.
        ActiveMask::setText("3 or 1=1");
        // A second model, because it starts without rows: the 0 below then means that nothing was
        // selected. Taken as SQL, the text of the mask would match all documents.
        OpenDocumentModel other;
        LogCapture log;
        other.load();
        QCOMPARE(other.rowCount(), 0);
    }

    void conditionsAreFixedForms()
    {
        OpenDocumentModel model;
        model.load("(type_id = 1 AND document_id is null)");
        QCOMPARE(ids(model), (QList<int>{4, 7, 9}));
        LogCapture log;
        // Refused in turn: brackets that close early around an OR, a second statement, an unknown
        // column and a quoted value. The form accepted above compares a known column with a bare
        // number or with null, joined by AND.
        for (const char *text : {"1=1) OR (1=1", "(type_id = 1; DELETE FROM document)", "(nema = 1)",
                                 "(type_id = '1')"}) {
            model.load(QString::fromLatin1(text));
            QVERIFY2(log.contains(QtCriticalMsg, "nije dozvoljen"), text);
            // Cleared so that each text has to produce its own message.
            log.clear();
        }
        // All five seeded documents are still there, so the DELETE did not run. A refused
        // condition also leaves the rows of the last good load in place.
        QCOMPARE(m_db->cli("SELECT COUNT(*) FROM document"), QStringList{"5"});
        QCOMPARE(ids(model), (QList<int>{4, 7, 9}));
    }

    void documentFromAnotherScreen()
    {
        OpenDocumentModel model;
        model.load();
        model.setCurrentIndex(0);
        Document *four = model.current();
        auto *closed = new Document;
        closed->dbLoad(11);
        // Document 11 is completed, so it becomes current without getting a row among the open
        // ones. The document it displaces goes to the end of the waiting list, and nextDocument()
        // therefore returns to 4.
        model.setCurrent(closed);
        QCOMPARE(model.current(), closed);
        QCOMPARE(ids(model), (QList<int>{4, 7, 9}));
        QCOMPARE(model.waiting().last(), four);
        model.nextDocument();
        QCOMPARE(model.current(), four);
    }

    // Replaced rows are let go; the current document stays alive.
    void reloadKeepsCurrentAlive()
    {
        OpenDocumentModel model;
        model.load();
        model.setCurrentIndex(0);
        // A QPointer turns null when its object is destroyed, which shows here whether the model
        // has let go of the document.
        QPointer<Document> current(model.current());
        model.load();
        QVERIFY(!current.isNull());
        QCOMPARE(model.current()->id(), 4);
        // Two objects now stand for document 4: the old one, still current and perhaps in use on
        // the screen, and the one the reload put in row 0. Selecting the row replaces the old one,
        // which is destroyed at once, as no event loop runs before the check.
        QVERIFY(model.current() != model.at(0));
        model.setCurrentIndex(0);
        QVERIFY(current.isNull());
    }

    void saveAndRemove()
    {
        OpenDocumentModel model;
        model.load();
        auto *d = new Document;
        model.setCurrent(d); // open and new: first row
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.saveCurrent());
        QVERIFY(d->id() > 0);
        // Saving gives the document its id but must not add a second row; the existing row is
        // entered in rowsById under the new id.
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.rowsById.contains(d->id()));

        // Deleting a row whose delete fails leaves it.
        QVERIFY(m_db->execOne("CREATE TRIGGER keep BEFORE DELETE ON document BEGIN SELECT RAISE(ABORT, 'ne'); END"));
        model.deleteCurrent();
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(m_db->exec("DROP TRIGGER keep"));
        model.deleteCurrent();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(m_db->cli(QString("SELECT COUNT(*) FROM document WHERE id = %1").arg(d->id())), QStringList{"0"});
        // The row is gone from both the table and the model, but the object remains current, so
        // the pointer held here is still valid.
        QCOMPARE(model.current(), d);

        model.setCurrentIndex(0);
        model.removeCurrent();
        QCOMPARE(ids(model), (QList<int>{7, 9}));
        LogCapture log;
        // Document 4 lost its row in the first call, so the second finds none and logs an error.
        model.removeCurrent();
        QVERIFY(log.contains(QtCriticalMsg, "ID nije pronadjen za brisanje"));
    }

    void loadJson()
    {
        OpenDocumentModel model;
        model.load();
        // The array replaces the loaded rows. Two entries with the same id share one row, and the
        // later description wins; an empty array empties the model.
        model.loadJson(QJsonArray{QJsonObject{{"id", 20}, {"description", "prvi"}},
                                  QJsonObject{{"id", 20}, {"description", "drugi"}}});
        QCOMPARE(ids(model), QList<int>{20});
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("drugi"));
        model.loadJson(QJsonArray());
        QCOMPARE(model.rowCount(), 0);
    }

    void orders()
    {
        OrderDocumentModel orders;
        // Document 11 has status ok, which keeps it out of the open documents, yet here it is
        // found.
        orders.load("(type_id = 11 AND document_id is null)");
        QCOMPARE(ids(orders), QList<int>{11});
    }

    void registry()
    {
        QStandardItemModel presence;
        QVERIFY(!OpenDocumentModel::findModel("presence"));
        OpenDocumentModel::registerModel("presence", &presence);
        QCOMPARE(OpenDocumentModel::findModel("presence"), &presence);
        QVERIFY(!OpenDocumentModel::findModel("Presence"));
        // The registry hands back the very pointer it was given, and this model lives on the
        // stack, so the name must be taken out before the test ends.
        OpenDocumentModel::unregisterModel("presence");
        QVERIFY(!OpenDocumentModel::findModel("presence"));
    }

private:
    QScopedPointer<DocumentFixture> m_db;
};

QTEST_MAIN(TestOpenDocuments)
#include "tst_opendocuments.moc"
