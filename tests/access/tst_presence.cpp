// The presence model's own views on a site (SQLite; the model reads the
// subject cache only): who may edit a location, the location icon, the
// home icon, the vehicle of a presence, and the look-ups the decision uses.
#include "AccessFixture.h"
#include "Document.h"
#include "Presence.h"
#include "PresenceModel.h"
#include "SubjectModel.h"

#include <QIcon>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A presence of a subject at a location, held by the model.
Document *present(PresenceModel &model, int id, int customer, int location)
{
    auto *document = new Document(&model);
    document->setValue("id", id);
    document->setValue("customer_id", customer);
    document->setValue("location_id", location);
    document->setValue("status", "open");
    model.addRow(document, false);
    return document;
}

// The resource a decoration icon was made from, compared by its pixels.
bool sameIcon(const QVariant &decoration, const QString &resource)
{
    const QIcon icon = decoration.value<QIcon>();
    if (icon.isNull())
        return false;
    return icon.pixmap(32, 32).toImage() == QIcon(resource).pixmap(32, 32).toImage();
}

} // namespace

class TestPresence : public QObject
{
    Q_OBJECT

private slots:
    void editLocations()
    {
        PresenceModel model;
        QSignalSpy changed(&model, &PresenceModel::editLocationsChanged);
        model.setEditLocations(QString());
        QCOMPARE(changed.count(), 0);
        model.setProperty("editLocations", "A,,B");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("A,,B"));
        QCOMPARE(model.editLocations(), QStringList({"A", "", "B"}));
        QCOMPARE(model.property("editLocations").toString(), QString("A,,B"));
        model.setEditLocations("A,,B");
        QCOMPARE(changed.count(), 1);
    }

    void columns()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // Parking (A1) is red, Hala (A2) has a property without colour,
        // a third area has none at all.
        QVERIFY(db.exec("UPDATE subject SET property = '{\"color\": \"red\"}' WHERE id = 120;"
                        "UPDATE subject SET property = '{\"places\": 4}' WHERE id = 121;"
                        "INSERT INTO subject (id, name, code) VALUES (122, 'Dvoriste', 'A3');"
                        "INSERT INTO subject (id, name, code) VALUES (140, 'Kombi', 'PG-123-AB')"));
        delete SubjectModel::existing();

        PresenceModel model;
        Document *parking = present(model, 1, 100, 120);
        present(model, 2, 101, 121);
        present(model, 3, 103, 122);
        Document *nowhere = present(model, 4, 0, 0);
        Document *unknown = present(model, 5, 100, 999);
        parking->setValue("vehicle_id", 140);
        parking->setValue("company_id", 100);
        parking->setValue("issue_date", QDateTime(QDate(2026, 3, 2), QTime(7, 30)));
        QCOMPARE(model.columnCount(), 6);

        auto cell = [&model](int row, int column, int role = Qt::DisplayRole) {
            return model.data(model.index(row, column), role);
        };
        // Column 0: exact, case-sensitive codes.
        model.setEditLocations("A1");
        QCOMPARE(cell(0, 0).toInt(), 1);
        QCOMPARE(cell(1, 0).toInt(), 0);
        model.setEditLocations("a1");
        QCOMPARE(cell(0, 0).toInt(), 0);

        QCOMPARE(cell(0, 1, Qt::EditRole), QVariant(QString("1")));
        QCOMPARE(cell(0, 2).toString(), QString("120 Parking"));
        QCOMPARE(cell(3, 2).toString(), QString("0 "));
        QCOMPARE(cell(4, 2).toString(), QString("999 "));
        QCOMPARE(cell(0, 3).toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(7, 30)));
        QCOMPARE(cell(0, 4).toString(), QString("PG-123-AB"));
        QCOMPARE(cell(1, 4).toString(), QString());
        QCOMPARE(cell(0, 5).toString(), QString("Ana"));

        // The location icon: star where this station edits, else box, in
        // the location's colour; no property, no icon.
        model.setEditLocations("A1,A2");
        QCOMPARE(model.locationIconPath(parking), QString(":/color/star_red.png"));
        QVERIFY(sameIcon(cell(0, 2, Qt::DecorationRole), ":/color/star_red.png"));
        QCOMPARE(model.locationIconPath(model.at(1)), QString(":/color/star_white.png"));
        QVERIFY(sameIcon(cell(1, 2, Qt::DecorationRole), ":/color/star_white.png"));
        model.setEditLocations("A2");
        QCOMPARE(model.locationIconPath(parking), QString(":/color/box_red.png"));
        QVERIFY(!cell(2, 2, Qt::DecorationRole).isValid());
        QVERIFY(!cell(4, 2, Qt::DecorationRole).isValid());

        // Home icon where the customer is the company, 0 and 0 included.
        QVERIFY(sameIcon(cell(0, 5, Qt::DecorationRole), ":/RES/home.png"));
        QVERIFY(!cell(1, 5, Qt::DecorationRole).isValid());
        QVERIFY(sameIcon(cell(3, 5, Qt::DecorationRole), ":/RES/home.png"));

        // Other roles, columns and rows are empty.
        QVERIFY(!cell(0, 1, Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(model.index(0, 6)).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
        Q_UNUSED(nowhere)
        Q_UNUSED(unknown)
    }

    void headers()
    {
        PresenceModel model;
        QStringList texts;
        for (int section = 0; section < 6; ++section)
            texts << model.headerData(section, Qt::Horizontal).toString();
        QCOMPARE(texts, QStringList({"edit", "id", "lokacija", "vrijeme ulaza", "vozilo", "zaposleni"}));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
        QVERIFY(!model.headerData(6, Qt::Horizontal).isValid());
    }

    void lookups()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        PresenceModel model;
        Document *first = present(model, 7, 100, 120);
        present(model, 8, 100, 121);
        present(model, 9, 101, 0);
        present(model, 10, 103, 0);
        QCOMPARE(model.customerPresence(100), first);
        QVERIFY(!model.customerPresence(102));
        QCOMPARE(model.occupied(120), 1);
        QCOMPARE(model.occupied(0), 2);
        QCOMPARE(model.occupied(122), 0);
    }

    // Driver, vehicle and trailer of a presence, also of a plain document
    // received as JSON.
    void presenceSubjects()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO subject (id, name, code) VALUES (140, 'Kombi', 'PG-123-AB');"
                        "INSERT INTO subject (id, name, code) VALUES (141, 'Prikolica', 'PG-9-XY')"));
        delete SubjectModel::existing();
        Presence presence;
        presence.setValue("driver_id", 103);
        presence.setValue("vehicle_id", 140);
        QCOMPARE(presence.driverName(), QString("Dejan"));
        QCOMPARE(presence.vehicleName(), QString("Kombi"));
        QCOMPARE(presence.vehicleCode(), QString("PG-123-AB"));
        QVERIFY(!presence.trailer());
        QCOMPARE(presence.trailerCode(), QString());
        presence.setValue("trailer_id", 555);
        QVERIFY(!presence.trailer());
        QCOMPARE(presence.trailerName(), QString());

        Document received;
        received.fromJson(QJsonObject{{"id", 3}, {"trailer_id", 141}});
        QCOMPARE(Presence::trailerCode(&received), QString("PG-9-XY"));
        QCOMPARE(Presence::trailerName(&received), QString("Prikolica"));
        QCOMPARE(Presence::driverName(&received), QString());
    }
};

QTEST_MAIN(TestPresence)
#include "tst_presence.moc"
