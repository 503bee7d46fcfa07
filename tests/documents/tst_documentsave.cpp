// Saving a document with everything it owns in one transaction, on both
// engines: a failure in the middle leaves the tables and the document in
// memory as they were; copies, detaching, reversal and numbering.
#include "Access.h"
#include "AccessModel.h"
#include "Address.h"
#include "Baza.h"
#include "Contact.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemDiscount.h"
#include "DocumentItemDiscountModel.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "Fiscal.h"
#include "Installment.h"
#include "InstallmentModel.h"
#include "LogCapture.h"
#include "PaymentTypeModel.h"
#include "Shift.h"
#include "TimeZoneScope.h"

#include <QtTest>

#include <memory>

namespace {

Address *address()
{
    auto *a = new Address;
    a->setValue("address", "Ulica 1");
    a->setValue("name", "Petar");
    a->setValue("city_id", 1);
    a->setValue("country_id", 1);
    return a;
}

// What the tables a document writes hold, row by row.
QStringList tables(DocumentFixture &db)
{
    MasterFixture &m = db.master();
    const QStringList selects{
        "SELECT id, type_id, status, shift_id, delivery_address_id, contact_id FROM document ORDER BY id",
        "SELECT id, document_id, item_id, " + m.whole("quantity * 1000") + " FROM document_item ORDER BY id",
        "SELECT id, document_id, payment_type_id, " + m.whole("price * 100") + " FROM payment ORDER BY id",
        "SELECT id, document_id, " + m.whole("amount * 100") + " FROM installment ORDER BY id",
        "SELECT id, parent_id, layer FROM document_graph ORDER BY id",
        "SELECT id, address FROM address ORDER BY id",
        "SELECT id, name FROM contact ORDER BY id",
        "SELECT id, document_id FROM access ORDER BY id",
        "SELECT id, signature FROM fiscal ORDER BY id"};
    QStringList all;
    for (const QString &select : selects)
        all << select << db.cli(select);
    return all;
}

// A sale with a delivery address, a contact and a comment relation.
Document *saleWithRows()
{
    Document *sale = DocumentFixture::sale();
    sale->setDeliveryAddress(address());
    auto *contact = new Contact;
    contact->setName("Petar");
    sale->setContact(contact);
    auto *relation = new DocumentGraph;
    relation->setLayer("comment");
    relation->setName("Hvala");
    relation->setVersion(1);
    relation->setWeight(0);
    sale->documentGraphModel()->addRow(relation);
    return sale;
}

// Makes every insert into the table fail with "<table> odbijeno"; the
// trigger is "<table>_fails".
bool failInserts(DocumentFixture &db, const QString &table)
{
    const QString head = QStringLiteral("CREATE TRIGGER %1_fails BEFORE INSERT ON %1 ").arg(table);
    if (db.isSqlite())
        return db.execOne(head + QStringLiteral("BEGIN SELECT RAISE(ABORT, '%1 odbijeno'); END").arg(table));
    return db.execOne(head + QStringLiteral("FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%1 odbijeno'")
                                 .arg(table));
}

// The ids and states of the document and its rows.
QStringList memory(Document *d)
{
    QStringList state{QStringLiteral("doc %1/%2").arg(d->id()).arg(d->state())};
    for (int i = 0; i < d->documentItemModel()->rowCount(); ++i) {
        const DocumentItem *line = d->documentItemModel()->at(i);
        state << QStringLiteral("line %1/%2/%3").arg(line->id()).arg(line->state()).arg(line->quantity());
    }
    for (int i = 0; i < d->documentPaymentModel()->rowCount(); ++i) {
        const DocumentPayment *p = d->documentPaymentModel()->at(i);
        state << QStringLiteral("payment %1/%2/%3").arg(p->id()).arg(p->state()).arg(p->price());
    }
    if (d->deliveryAddress())
        state << QStringLiteral("address %1/%2").arg(d->deliveryAddress()->id()).arg(d->deliveryAddress()->state());
    return state;
}

} // namespace

class TestDocumentSave : public QObject
{
    Q_OBJECT

private slots:
    void savesEverything_data() { DbFixture::addEngineRows(); }
    void savesEverything()
    {
        DOCUMENT_FIXTURE(db);
        std::unique_ptr<Document> sale(saleWithRows());
        QVERIFY(sale->dbSave());
        const int id = sale->id();
        QVERIFY(id > 0);
        // New address and contact: the row names them.
        QCOMPARE(db.cli(QString("SELECT shift_id, delivery_address_id = (SELECT max(id) FROM address), "
                                "contact_id = (SELECT max(id) FROM contact) FROM document WHERE id = %1")
                            .arg(id)),
                 QStringList{"1|1|1"});
        QCOMPARE(db.cli(QString("SELECT item_id, %1 FROM document_item WHERE document_id = %2 ORDER BY id")
                            .arg(db.master().whole("quantity"))
                            .arg(id)),
                 (QStringList{"2|2", "1|1"}));
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM payment WHERE document_id = %1").arg(id)), QStringList{"1"});
        QCOMPARE(db.cli(QString("SELECT layer FROM document_graph WHERE parent_id = %1").arg(id)),
                 QStringList{"comment"});
        // Not fiscalized: no fiscal row.
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal"), QStringList{"0"});

        // Loaded again, everything is there.
        Document loaded;
        loaded.dbLoad(id);
        QCOMPARE(loaded.documentItemModel()->rowCount(), 2);
        QCOMPARE(loaded.documentPaymentModel()->rowCount(), 1);
        QCOMPARE(loaded.documentGraphModel()->rowCount(), 1);
        QVERIFY(loaded.contact());
        QCOMPARE(loaded.total(), sale->total());
    }

    // A failure in the middle of the save (the payment insert) leaves every
    // table as it was and the document as before the save; the next save
    // succeeds and writes each row once.
    void failureInTheMiddle_data() { DbFixture::addEngineRows(); }
    void failureInTheMiddle()
    {
        DOCUMENT_FIXTURE(db);
        std::unique_ptr<Document> stored(DocumentFixture::sale());
        QVERIFY(stored->dbSave());

        std::unique_ptr<Document> sale(DocumentFixture::sale());
        sale->setDeliveryAddress(address());
        sale->installmentModel()->addRow(new Installment);
        sale->installmentModel()->at(0)->setValue("amount", 5);
        sale->installmentModel()->at(0)->setValue("due_date", QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        QVERIFY(failInserts(db, "payment"));
        const QStringList before = tables(db);
        const QStringList inMemory = memory(sale.get());
        {
            LogCapture log;
            log.setQuiet(true);
            QVERIFY(!sale->dbSave());
            QVERIFY(log.contains(QtCriticalMsg, "greska cuvanja placanja za dokument"));
        }
        QCOMPARE(tables(db), before);
        QCOMPARE(memory(sale.get()), inMemory);
        QCOMPARE(sale->installmentModel()->at(0)->id(), 0);

        // A stored document changed and saved into the same failure.
        stored->documentItemModel()->merge(LinesFixture::line(3, 1));
        stored->documentItemModel()->at(0)->setQuantity(5);
        auto *card = new DocumentPayment;
        card->setPaymentType(PaymentTypeModel::instance()->type(2));
        card->setPrice(1);
        stored->documentPaymentModel()->addRow(card);
        const QStringList storedInMemory = memory(stored.get());
        {
            LogCapture log;
            log.setQuiet(true);
            QVERIFY(!stored->dbSave());
        }
        QCOMPARE(tables(db), before);
        QCOMPARE(memory(stored.get()), storedInMemory);

        QVERIFY(db.exec("DROP TRIGGER payment_fails"));
        QVERIFY(sale->dbSave());
        QVERIFY(stored->dbSave());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document"), QStringList{"2"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document_item"), QStringList{"5"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM payment"), QStringList{"3"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM address"), QStringList{"1"});
        QCOMPARE(db.cli(QString("SELECT %1 FROM document_item WHERE document_id = %2 AND item_id = 2")
                            .arg(db.master().whole("quantity")).arg(stored->id())),
                 QStringList{"5"});
        QVERIFY(!sale->isModified());
        QVERIFY(!stored->isModified());
    }

    // Whatever row the save cannot write, the document's error names it
    // with the database's reason, the log has both, nothing of the
    // document is stored, and the next save after the cause is gone
    // succeeds with no error left over.
    void failedRowIsNamed_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("what");
        const QList<QPair<QString, QString>> cases{
            {"address", "Adresa isporuke nije sačuvana"},
            {"contact", "Kontakt dokumenta nije sačuvan"},
            {"document", "Dokument nije sačuvan"},
            {"document_graph", "Relacije dokumenta nisu sačuvane"},
            {"document_item", "Stavke dokumenta nisu sačuvane"},
            {"document_item_discount", "Stavke dokumenta nisu sačuvane: popust stavke nije sačuvan"},
            {"payment", "Plaćanja dokumenta nisu sačuvana"},
            {"installment", "Rate dokumenta nisu sačuvane"},
            {"fiscal", "Fiskalni podaci dokumenta nisu sačuvani"}};
        for (const auto &engine : {qMakePair(QString("sqlite"), int(DbFixture::Sqlite)),
                                   qMakePair(QString("mysql"), int(DbFixture::Mysql))}) {
            for (const auto &c : cases)
                QTest::newRow(qPrintable(engine.first + " " + c.first)) << engine.second << c.first << c.second;
        }
    }
    void failedRowIsNamed()
    {
        QFETCH(QString, table);
        QFETCH(QString, what);
        DOCUMENT_FIXTURE(db);
        std::unique_ptr<Document> sale(saleWithRows());
        sale->installmentModel()->addRow(new Installment);
        sale->installmentModel()->at(0)->setValue("amount", 5);
        sale->installmentModel()->at(0)->setValue("due_date", QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        auto *discount = new DocumentItemDiscount;
        discount->setValue("name", "Deset");
        discount->setDiscountId(1);
        discount->setPercent(10);
        discount->setAmount(0);
        discount->setApply(1);
        sale->documentItemModel()->at(0)->discounts()->append(discount);
        sale->fiscal()->setSignature("ABC");
        QVERIFY(failInserts(db, table));
        const QStringList before = tables(db);
        const QString discounts = "SELECT COUNT(*) FROM document_item_discount";
        const QStringList discountsBefore = db.cli(discounts);
        const QStringList inMemory = memory(sale.get());
        const QString reason = table + " odbijeno";
        {
            LogCapture log;
            log.setQuiet(true);
            QVERIFY(!sale->dbSave());
            QVERIFY2(sale->lastError().startsWith(what + ": "), qPrintable(sale->lastError()));
            QVERIFY2(sale->lastError().contains(reason), qPrintable(sale->lastError()));
            QVERIFY(log.contains(QtCriticalMsg, reason));
        }
        QCOMPARE(tables(db), before);
        QCOMPARE(db.cli(discounts), discountsBefore);
        QCOMPARE(memory(sale.get()), inMemory);

        QVERIFY(db.exec(QString("DROP TRIGGER %1_fails").arg(table)));
        QVERIFY2(sale->dbSave(), qPrintable(sale->lastError()));
        QVERIFY(sale->lastError().isEmpty());
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(sale->id())),
                 QStringList{"2"});
        QCOMPARE(db.cli(discounts), QStringList{"1"});
        QCOMPARE(db.cli(QString("SELECT signature FROM fiscal WHERE document_id = %1").arg(sale->id())),
                 QStringList{"ABC"});
    }

    // Saved inside a transaction the caller holds: the caller's rollback
    // takes the document's rows with it and endSave(false) puts the document
    // back as it was; after a commit the rows stay and the document is in
    // step. While the caller's transaction runs, no second save starts.
    void callerTransaction_data() { DbFixture::addEngineRows(); }
    void callerTransaction()
    {
        DOCUMENT_FIXTURE(db);
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        const QStringList before = tables(db);
        const QStringList inMemory = memory(sale.get());
        QSqlDatabase connection = Baza::instance()->database();
        QVERIFY(connection.transaction());
        QVERIFY(sale->dbSaveInTransaction());
        QVERIFY(sale->id() > 0);
        {
            LogCapture log;
            QVERIFY(!sale->dbSave());
            QVERIFY(log.contains(QtWarningMsg, "Dokument se vec cuva"));
        }
        QVERIFY(connection.rollback());
        sale->endSave(false);
        QCOMPARE(tables(db), before);
        QCOMPARE(memory(sale.get()), inMemory);

        QVERIFY(connection.transaction());
        QVERIFY(sale->dbSaveInTransaction());
        QVERIFY(connection.commit());
        sale->endSave(true);
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(sale->id())),
                 QStringList{"2"});
        QVERIFY(!sale->isModified());
    }

    void issueDateAndShift_data() { DbFixture::addEngineRows(); }
    void issueDateAndShift()
    {
        DOCUMENT_FIXTURE(db);
        const QDateTime old(QDate(2025, 5, 1), QTime(10, 0));
        std::unique_ptr<Document> open(DocumentFixture::sale());
        open->setIssueDate(old);
        QVERIFY(open->dbSave());
        QVERIFY(open->issueDate().secsTo(QDateTime::currentDateTime()) < 60);

        // Completed with a code: keeps its date and the shift it was
        // completed in.
        std::unique_ptr<Document> done(DocumentFixture::sale());
        done->setStatus("ok");
        done->setCode("P01.1.2025.7");
        done->setIssueDate(old);
        QVERIFY(done->dbSave());
        QVERIFY(db.exec("INSERT INTO shift (id, user_id, active_user_id, start) VALUES (2, 7, 7, '2026-03-02 08:00:00')"));
        Shift::instance()->loadLast();
        QCOMPARE(Shift::instance()->id(), 2);
        done->setDescription("ponovo");
        QVERIFY(done->dbSave());
        QCOMPARE(db.cli(QString("SELECT shift_id FROM document WHERE id = %1").arg(done->id())), QStringList{"1"});
        QCOMPARE(done->issueDate(), old);

        // Completed without a code: the date of each save.
        done->setCode(QString());
        QVERIFY(done->dbSave());
        QVERIFY(done->issueDate() != old);

        // The open one moves on with the shift.
        QVERIFY(open->dbSave());
        QCOMPARE(db.cli(QString("SELECT shift_id FROM document WHERE id = %1").arg(open->id())), QStringList{"2"});
        Shift::instance()->loadLast();
    }

    void fiscalRowTakesTheDocumentId_data() { DbFixture::addEngineRows(); }
    void fiscalRowTakesTheDocumentId()
    {
        DOCUMENT_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO document (id, issue_date, status) VALUES (40, '2026-01-01 10:00:00', 'ok')"));
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        QVERIFY(sale->dbSave());
        sale->fiscal()->setSignature("ABC");
        QVERIFY(sale->dbSave());
        QCOMPARE(db.cli("SELECT id, document_id, signature FROM fiscal"),
                 QStringList{QString("%1|%1|ABC").arg(sale->id())});
        Document loaded;
        loaded.dbLoad(sale->id());
        QCOMPARE(loaded.fiscal()->signature(), QStringLiteral("ABC"));
    }

    void duplicateAndDetach_data() { DbFixture::addEngineRows(); }
    void duplicateAndDetach()
    {
        DOCUMENT_FIXTURE(db);
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        auto *relation = new DocumentGraph;
        relation->setLayer("comment");
        relation->setName("x");
        relation->setVersion(1);
        relation->setWeight(0);
        sale->documentGraphModel()->addRow(relation);
        sale->setStatus("ok");
        sale->setCode("P01.1.2026.3");
        sale->setNumber(3);
        sale->setRemoteId(77);
        sale->fiscal()->setSignature("SIG");
        QVERIFY(sale->dbSave());
        sale->setFiscalId(12);
        QVERIFY(sale->dbSave());
        auto *event = new Access;
        event->setValue("access_time", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        sale->accessModel()->addRow(event);
        QVERIFY(sale->dbSave());
        sale->setDescription("nesacuvano");

        std::unique_ptr<Document> copy(sale->duplicate());
        QCOMPARE(copy->id(), 0);
        QCOMPARE(copy->status(), QStringLiteral("open"));
        for (const char *column : {"code", "number", "fiscal_id", "remote_id"})
            QVERIFY2(!copy->contains(column), column);
        QCOMPARE(copy->description(), QString());
        QCOMPARE(copy->documentItemModel()->rowCount(), 2);
        QCOMPARE(copy->documentItemModel()->at(0)->id(), 0);
        QCOMPARE(copy->documentPaymentModel()->at(0)->id(), 0);
        QCOMPARE(copy->documentGraphModel()->rowCount(), 0);
        QVERIFY(copy->fiscal()->isEmpty());
        QVERIFY(copy->dbSave());
        QVERIFY(copy->id() != sale->id());
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(copy->id())),
                 QStringList{"2"});
        // The copy has its own access events and lines; the original keeps
        // its own.
        QCOMPARE(db.cli("SELECT document_id FROM access ORDER BY id"),
                 (QStringList{QString::number(sale->id()), QString::number(copy->id())}));
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(sale->id())),
                 QStringList{"2"});
    }

    // A sale another program closed, numbered or deleted since this one read
    // it open: a save writes nothing of it (neither a changed line nor a
    // note), says why, and clearing it deletes none of its rows.
    void closedElsewhereIsNotWrittenOver_data() { DbFixture::addEngineRows(); }
    void closedElsewhereIsNotWrittenOver()
    {
        DOCUMENT_FIXTURE(db);
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        sale->setStatus("open");
        QVERIFY(sale->dbSave());
        QVERIFY(!sale->isClosedElsewhere());
        QVERIFY(db.execOne(QString("UPDATE document SET status = 'ok', number = 999 WHERE id = %1").arg(sale->id())));
        const QStringList before = tables(db);
        sale->documentItemModel()->at(0)->setQuantity(3);
        sale->setNote("druga kasa");
        QVERIFY(!sale->dbSave());
        QVERIFY(sale->isClosedElsewhere());
        QCOMPARE(sale->lastError(), QString::fromUtf8("Dokument je u međuvremenu zaključen"));
        sale->clear();
        QCOMPARE(tables(db), before);
        QCOMPARE(db.cli(QString("SELECT number, note IS NULL FROM document WHERE id = %1").arg(sale->id())),
                 QStringList{"999|1"});

        // Deleted: the row is gone, and the save says so.
        std::unique_ptr<Document> other(DocumentFixture::sale());
        other->setStatus("open");
        QVERIFY(other->dbSave());
        const int otherId = other->id();
        QVERIFY(db.execOne(QString("DELETE FROM payment WHERE document_id = %1").arg(otherId)));
        QVERIFY(db.execOne(QString("DELETE FROM document_item WHERE document_id = %1").arg(otherId)));
        QVERIFY(db.execOne(QString("DELETE FROM document WHERE id = %1").arg(otherId)));
        other->setNote("druga kasa");
        QVERIFY(!other->dbSave());
        QCOMPARE(other->lastError(), QString::fromUtf8("Dokument je u međuvremenu obrisan"));
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(otherId)),
                 QStringList{"0"});

        // An open row takes the save, also one with nothing new for the
        // document's own row.
        std::unique_ptr<Document> open(DocumentFixture::sale());
        open->setStatus("open");
        QVERIFY(open->dbSave());
        open->documentItemModel()->at(0)->setQuantity(4);
        QVERIFY2(open->dbSave(), qPrintable(open->lastError()));
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1 AND quantity = 4")
                            .arg(open->id())),
                 QStringList{"1"});
    }

    // Clearing a sale ("Poništi") and the payments deleted when its lines
    // change go with the document's save, whose update of the row holds
    // only while it is stored open: a sale closed or marked deleted
    // meanwhile keeps every row, and the reason names what became of it.
    void deletesWaitForTheGuardedSave_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("what");   // "clear" or "payments"
        QTest::addColumn<QString>("status"); // what the other program stored
        QTest::addColumn<QString>("reason");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const char *e = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::addRow("%s cleared, closed meanwhile", e)
                << engine << "clear" << "ok" << QString::fromUtf8("Dokument je u međuvremenu zaključen");
            QTest::addRow("%s cleared, marked deleted meanwhile", e)
                << engine << "clear" << "deleted" << QString::fromUtf8("Dokument je u međuvremenu obrisan");
            QTest::addRow("%s payments, closed meanwhile", e)
                << engine << "payments" << "ok" << QString::fromUtf8("Dokument je u međuvremenu zaključen");
        }
    }

    void deletesWaitForTheGuardedSave()
    {
        QFETCH(int, engine);
        QFETCH(QString, what);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        std::unique_ptr<Document> sale(saleWithRows());
        sale->setStatus("open");
        if (what == QLatin1String("payments")) {
            // Money given back: a change of the lines drops such payments.
            sale->documentPaymentModel()->at(0)->setPrice(-5);
        }
        QVERIFY2(sale->dbSave(), qPrintable(sale->lastError()));
        const QStringList before = tables(db);
        if (what == QLatin1String("clear")) {
            // Asked first, the row is still open; it is closed before the
            // save that would delete the rows.
            sale->clear();
            sale->init();
        } else {
            sale->documentItemModel()->merge(LinesFixture::line(3, 1));
            QCOMPARE(sale->documentPaymentModel()->rowCount(), 0);
        }
        QVERIFY(db.execOne(QString("UPDATE document SET status = '%1' WHERE id = %2").arg(status).arg(sale->id())));
        const QStringList closed = tables(db);
        QVERIFY(!sale->dbSave());
        QVERIFY(sale->isClosedElsewhere());
        QCOMPARE(sale->lastError(), reason);
        QCOMPARE(tables(db), closed);
        // Every row of the sale is still there.
        QCOMPARE(closed.size(), before.size());
        QCOMPARE(db.cli(QString("SELECT (SELECT COUNT(*) FROM document_item WHERE document_id = %1), (SELECT COUNT(*) "
                                "FROM payment WHERE document_id = %1), (SELECT COUNT(*) FROM document_graph WHERE "
                                "parent_id = %1), contact_id IS NOT NULL, delivery_address_id IS NOT NULL FROM "
                                "document WHERE id = %1")
                            .arg(sale->id())),
                 QStringList{"2|1|1|1|1"});
        Q_UNUSED(what)
    }

    void reverse()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        d.documentItemModel()->merge(LinesFixture::line(2, 2, 5));
        auto *cash = new DocumentPayment;
        cash->setValue("payment_type_id", 1);
        cash->setPrice(10);
        cash->setReceived(20);
        d.documentPaymentModel()->addRow(cash);
        d.installmentModel()->addRow(new Installment);
        d.installmentModel()->at(0)->setValue("amount", 4);
        d.reverse();
        QCOMPARE(d.documentItemModel()->at(0)->quantity(), -2.0);
        QCOMPARE(d.documentItemModel()->at(0)->price(), 5.0);
        QCOMPARE(d.documentPaymentModel()->at(0)->price(), -10.0);
        QCOMPARE(d.documentPaymentModel()->at(0)->received(), -20.0);
        QCOMPARE(d.installmentModel()->at(0)->value("amount").toDouble(), -4.0);
        QCOMPARE(d.total(), -10.0);
    }

    void numbering_data() { DbFixture::addEngineRows(); }
    void numbering()
    {
        DOCUMENT_FIXTURE(db);
        const auto completed = [](int type, const QDateTime &issued) {
            auto *d = new Document;
            d->setTypeId(type);
            d->setSupplierId(1);
            d->setStatus("ok");
            d->setIssueDate(issued);
            return d;
        };
        const QDateTime march(QDate(2026, 3, 1), QTime(10, 0));
        std::unique_ptr<Document> first(completed(1, march));
        QVERIFY(first->generateNumber());
        QCOMPARE(first->number(), 1);
        QCOMPARE(first->code(), QStringLiteral("P01.1.2026.1"));
        QVERIFY(first->dbSave());
        // Type 2 shares code 1 and continues its sequence with its own id.
        std::unique_ptr<Document> advance(completed(2, march));
        QVERIFY(advance->generateNumber());
        QCOMPARE(advance->code(), QStringLiteral("P01.2.2026.2"));
        QVERIFY(advance->dbSave());
        // Numbered once only.
        {
            LogCapture log;
            QVERIFY(!advance->generateNumber());
            QCOMPARE(advance->number(), 2);
        }
        // Issued on 31 December: counted in that year, whose year it carries.
        std::unique_ptr<Document> late(completed(1, QDateTime(QDate(2025, 12, 31), QTime(23, 59))));
        QVERIFY(late->generateNumber());
        QCOMPARE(late->code(), QStringLiteral("P01.1.2025.1"));
        // The year is the shop's local one: in Montenegro 23:30 UTC on 31
        // December is already the new year, 22:30 UTC is not.
        {
            TimeZoneScope zone("Europe/Podgorica");
            const auto utc = [](int hour) { return QDateTime(QDate(2026, 12, 31), QTime(hour, 30), Qt::UTC).toLocalTime(); };
            std::unique_ptr<Document> newYear(completed(1, utc(23)));
            QVERIFY(newYear->generateNumber());
            QCOMPARE(newYear->code(), QStringLiteral("P01.1.2027.1"));
            std::unique_ptr<Document> oldYear(completed(1, utc(22)));
            QVERIFY(oldYear->generateNumber());
            QCOMPARE(oldYear->code(), QStringLiteral("P01.1.2026.3"));
        }

        LogCapture log;
        std::unique_ptr<Document> open(completed(1, march));
        open->setStatus("open");
        QVERIFY(!open->generateNumber());
        QCOMPARE(open->number(), 0);
        std::unique_ptr<Document> noStore(completed(1, march));
        noStore->setSupplierId(9);
        QVERIFY(!noStore->generateNumber());
        QVERIFY(log.contains(QtCriticalMsg, "Nije podešen magacin"));
        // An unnumbered type: true, nothing written.
        std::unique_ptr<Document> order(completed(11, march));
        QVERIFY(order->generateNumber());
        QVERIFY(order->code().isEmpty());
        // A failing query gives no number (never a default one).
        QVERIFY(db.exec("DROP TABLE document_number"));
        std::unique_ptr<Document> failed(completed(1, march));
        QVERIFY(!failed->generateNumber());
        QCOMPARE(failed->number(), 0);
        QVERIFY(failed->code().isEmpty());
    }
};

QTEST_MAIN(TestDocumentSave)
#include "tst_documentsave.moc"
