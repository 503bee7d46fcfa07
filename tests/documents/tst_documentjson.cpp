// The JSON form of a document: what it writes with its child rows, and
// what reading it takes back.
#include "Access.h"
#include "AccessModel.h"
#include "Contact.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPaymentModel.h"
#include "Fiscal.h"
#include "InstallmentModel.h"
#include "LogCapture.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

// Checks both directions of a document's JSON on an SQLite fixture: toJson of an empty, a stored
// and a changed document, then fromJson into a second one. Each test has a database of its own,
// built by init and dropped by cleanup. The round trip saves its sale before writing it, because
// the ids given by the save are what fromJson carries over and later matches lines by. toJson
// writes more than fromJson takes: payments are written but not read back.
class TestDocumentJson : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The new fixture is constructed before reset drops an old one, so cleanup has to leave
        // m_db empty for two fixtures not to overlap.
        m_db.reset(new DocumentFixture(DbFixture::Sqlite));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanup() { m_db.reset(); }

    void newDocument()
    {
        Document d;
        const QJsonObject json = d.toJson();
        QCOMPARE(json.value("documentItem").toArray().size(), 0);
        QCOMPARE(json.value("total").toDouble(), 0.0);
        QCOMPARE(json.value("total_exempt").toDouble(), 0.0);
        // The child lists are arrays even with no rows, so a reader can walk them without testing
        // for the member first. The name given to QVERIFY2 tells which one failed.
        for (const char *member : {"documentGraph", "documentPayment", "documentInstallment", "access"})
            QVERIFY2(json.value(member).isArray(), member);
        for (const char *member : {"fiscal", "deliveryAddress", "contact"})
            QVERIFY2(json.value(member).isObject() && json.value(member).toObject().isEmpty(), member);
        // Unlike the empty objects above, an unset customer leaves its member out altogether.
        QVERIFY(!json.contains("customer"));
    }

    void writesRowsAndReferences()
    {
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        sale->setCustomerId(2);
        auto *relation = new DocumentGraph;
        relation->setLayer("advance");
        relation->setName("P01.13.2026.4");
        relation->setWeight(-3);
        relation->setVersion(1);
        sale->documentGraphModel()->addRow(relation);
        QVERIFY(m_db->exec("INSERT INTO address (id, country_id, city_id, address, name) VALUES "
                           "(5, 1, 1, 'Ulica 1', 'Petar'); INSERT INTO contact (id, name, city_id) VALUES "
                           "(6, 'Ana', 1), (7, 'Bez grada', 99)"));
        // The id columns are set directly, so toJson has to find both rows by id and their city
        // name through city_id 1.
        sale->setValue("delivery_address_id", 5);
        sale->setValue("contact_id", 6);
        QVERIFY(sale->dbSave());

        QJsonObject json = sale->toJson();
        QCOMPARE(json.value("id").toInt(), sale->id());
        QCOMPARE(json.value("documentItem").toArray().size(), 2);
        QCOMPARE(json.value("documentPayment").toArray().at(0).toObject().value("price").toDouble(), 17.10);
        QCOMPARE(json.value("documentGraph").toArray().at(0).toObject().value("layer").toString(),
                 QStringLiteral("advance"));
        QCOMPARE(json.value("customer").toObject().value("name").toString(), QStringLiteral("Kupac"));
        QCOMPARE(json.value("deliveryAddress").toObject().value("city").toString(), QStringLiteral("Podgorica"));
        QCOMPARE(json.value("contact").toObject().value("city").toString(), QStringLiteral("Podgorica"));
        QCOMPARE(json.value("total").toDouble(), sale->total());
        QVERIFY(json.value("issue_date").toString().contains('T'));

        // A contact in an unknown city: no city, no message.
        LogCapture log;
        // Not saved: toJson goes by the column in memory, so the contact changes without a dbSave.
        sale->setValue("contact_id", 7);
        json = sale->toJson();
        QVERIFY(!json.value("contact").toObject().contains("city"));
        // Has to come before the address is deleted, since the same log then receives this very
        // message for the address.
        QVERIFY(!log.contains("Nije pronadjen gradu id"));
        // A deleted address: only the empty city, and the line with id 0.
        QVERIFY(m_db->exec("DELETE FROM address"));
        // The document still holds delivery_address_id 5, which gave Podgorica before; the row is
        // looked up again, so its deletion shows.
        json = sale->toJson();
        QCOMPARE(json.value("deliveryAddress").toObject(), QJsonObject({{"city", ""}}));
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen gradu id  0"));
    }

    // Columns, lines, access events and the fiscal result travel; the
    // relations, payments and installments do not.
    void roundTrip()
    {
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        sale->setDescription("Putovanje");
        sale->setStatus("ok");
        sale->fiscal()->setSignature("SIG");
        auto *event = new Access;
        event->setValue("access_time", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        sale->accessModel()->addRow(event);
        QVERIFY(sale->dbSave());
        const QJsonObject json = sale->toJson();

        Document copy;
        copy.fromJson(json);
        QCOMPARE(copy.id(), sale->id());
        QCOMPARE(copy.description(), QStringLiteral("Putovanje"));
        QCOMPARE(copy.status(), QStringLiteral("ok"));
        QCOMPARE(copy.issueDate(), sale->issueDate());
        QCOMPARE(copy.documentItemModel()->rowCount(), 2);
        QCOMPARE(copy.total(), sale->total());
        QCOMPARE(copy.accessModel()->rowCount(), 1);
        QCOMPARE(copy.fiscal()->signature(), QStringLiteral("SIG"));
        QCOMPARE(copy.documentPaymentModel()->rowCount(), 0);
        QCOMPARE(copy.documentGraphModel()->rowCount(), 0);

        // A line whose id the model holds is updated, not added.
        QJsonObject line = json.value("documentItem").toArray().at(0).toObject();
        line.insert("description", "Izmijenjeno");
        // Members left out of the object leave their part alone, so the second line stays. The
        // payment array holds one empty object and still adds no row.
        copy.fromJson(QJsonObject{{"documentItem", QJsonArray{line}}, {"documentPayment", QJsonArray{QJsonObject{}}}});
        QCOMPARE(copy.documentItemModel()->rowCount(), 2);
        QCOMPARE(copy.documentItemModel()->at(0)->description(), QStringLiteral("Izmijenjeno"));
        QCOMPARE(copy.documentPaymentModel()->rowCount(), 0);

        // An empty object changes nothing.
        copy.fromJson(QJsonObject());
        QCOMPARE(copy.description(), QStringLiteral("Putovanje"));
    }

private:
    QScopedPointer<DocumentFixture> m_db;
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestDocumentJson)
#include "tst_documentjson.moc"
