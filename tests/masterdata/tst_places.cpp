// Cities, countries and delivery types: loading in id order, the columns
// and icons the address and delivery panels show, and rows merged from
// JSON, on both engines.
#include "City.h"
#include "CityModel.h"
#include "CountryModel.h"
#include "DeliveryType.h"
#include "DeliveryTypeModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"

#include <QIcon>
#include <QImage>
#include <QtTest>

namespace {

// Lists the ids in the order the model holds its rows, without sorting, so comparing the result
// with a literal list checks the loading order and the absence of extra rows at once.
template<typename M>
QList<int> ids(const M *model)
{
    QList<int> list;
    for (const Record *row : model->rows)
        list.append(row->id());
    return list;
}

// Draws the icon at 16 by 16, because two QIcon objects have no equality operator while two QImage
// objects compare by content. resource() uses the same size, otherwise equal pictures would
// differ. A missing icon yields a null image, and two null images are equal, so callers first
// check that the expected picture is not null.
QImage imageOf(const QVariant &icon)
{
    return icon.value<QIcon>().pixmap(16, 16).toImage();
}

QImage resource(const QString &path)
{
    return QIcon(path).pixmap(16, 16).toImage();
}

} // namespace

// The models are shared instances that outlive a single statement: the first instance() call after
// a reset reads the table, later calls return the same rows. Each test therefore puts its rows, or
// its damage to the tables, in place before that call, then compares what the model shows with
// what the table holds.
class TestPlaces : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs citiesAndCountries() once for each row added here, so each expectation below has
    // to hold on every engine listed.
    void citiesAndCountries_data() { DbFixture::addEngineRows(); }
    void citiesAndCountries()
    {
        MASTER_FIXTURE(db);
        {
            LogCapture log;
            // An empty table loads as zero rows, but so does a failed load, as
            // failedLoadKeepsModelsEmpty() shows. The row count alone cannot tell them apart,
            // hence the look at the log.
            QCOMPARE(CityModel::instance()->rowCount(), 0);
            QVERIFY(!log.contains(QtCriticalMsg, ""));
            // Without this the model would stay as loaded from the empty table, and the rows
            // inserted next would not appear in it.
            MasterFixture::resetModels();
        }
        QVERIFY(db.exec("INSERT INTO country (id, name, iso_alpha_2, iso_alpha_3) VALUES "
                        "(472, 'Srbija', 'RS', 'SRB'), (1, 'Crna Gora', 'ME', 'MNE'), (5, 'Hrvatska', 'HR', 'HRV');"
                        "INSERT INTO city (id, country_id, name) VALUES (12, 1, 'Cetinje'), (1, 1, 'Andrijevica'), "
                        "(-1, 472, 'Beograd'), (3, 1, 'Budva')"));
        CityModel *cities = CityModel::instance();
        CountryModel *countries = CountryModel::instance();
        // Inserted as 12, 1, -1, 3, so this order can only come from sorting by id; the negative
        // id goes first.
        QCOMPARE(ids(cities), (QList<int>{-1, 1, 3, 12}));
        QCOMPARE(cities->lowestId, -1);
        QCOMPARE(ids(countries), (QList<int>{1, 5, 472}));

        QCOMPARE(cities->columnCount(), 2);
        QCOMPARE(cities->data(cities->index(0, 0)), QVariant(-1));
        QCOMPARE(cities->data(cities->index(0, 1)).toString(), QStringLiteral("Beograd"));
        // Column 2 is one past the last of the two columns and must give no value.
        QVERIFY(!cities->data(cities->index(0, 2)).isValid());
        QVERIFY(!cities->data(cities->index(0, 1), Qt::ToolTipRole).isValid());
        const QImage cityIcon = resource(":/RES/city.png");
        QVERIFY(!cityIcon.isNull());
        QCOMPARE(imageOf(cities->data(cities->index(0, 0), Qt::DecorationRole)), cityIcon);
        QCOMPARE(imageOf(cities->data(cities->index(3, 1), Qt::DecorationRole)), cityIcon);

        QCOMPARE(countries->columnCount(), 4);
        // Row 2 is Srbija: its id 472 is the highest of the three, although it was inserted first.
        QCOMPARE(countries->data(countries->index(2, 2)).toString(), QStringLiteral("RS"));
        QCOMPARE(countries->data(countries->index(2, 3)).toString(), QStringLiteral("SRB"));
        // The flag of the lower-case code, on every column; none for HR.
        const QImage me = resource(":/country/me.svg");
        const QImage rs = resource(":/country/rs.svg");
        // Guards the comparisons below: with null or identical flags they would pass whatever icon
        // the model returned.
        QVERIFY(!me.isNull() && !rs.isNull() && me != rs);
        QCOMPARE(imageOf(countries->data(countries->index(0, 1), Qt::DecorationRole)), me);
        QCOMPARE(imageOf(countries->data(countries->index(2, 3), Qt::DecorationRole)), rs);
        // Row 1 is Hrvatska, id 5. With no flag to show, the model gives a null icon.
        QVERIFY(countries->data(countries->index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());

        // A NULL name shows as no value, not as a text.
        City unnamed;
        unnamed.setValue("id", 40);
        // The new row lands at index 4, after the four loaded ones, which is the row the next
        // check reads.
        cities->addRow(new City(unnamed));
        QVERIFY(!cities->data(cities->index(4, 1)).isValid());
        // The argument is the id, not a row index: the model has only five rows here, and 40 is
        // gone from the id list checked after the JSON load.
        cities->removeRow(40);

        // JSON: the later of two objects of one id wins; without replace
        // nothing is deleted.
        LogCapture log;
        QVERIFY(QMetaObject::invokeMethod(cities, "loadJson", Q_ARG(QJsonArray, jsonArray(R"([
            {"id": 3, "country_id": 1, "name": "Budva stara"},
            {"id": 3, "country_id": 1, "name": "Budva"},
            {"id": 23, "country_id": 1, "name": "Žabljak"}])")), Q_ARG(bool, false)));
        // Id 3 is already in the model, so its objects change the existing row instead of adding
        // another.
        QVERIFY(log.contains(QtDebugMsg, "json update 3"));
        QCOMPARE(cities->commitErrors, 0);
        // Four rows plus the new 23 make five; the two objects for id 3 leave a single row.
        QCOMPARE(ids(cities), (QList<int>{-1, 1, 3, 12, 23}));
        QCOMPARE(cities->rowsById.value(3)->name(), QStringLiteral("Budva"));
        // Reads the table itself, since a change could reach the model's rows without being saved.
        QCOMPARE(db.cli("SELECT id, name FROM city ORDER BY id"),
                 (QStringList{"-1|Beograd", "1|Andrijevica", "3|Budva", "12|Cetinje", "23|Žabljak"}));

        // Replace with nothing: every city leaves model and table.
        cities->loadJson(QJsonArray(), true);
        QCOMPARE(cities->rowCount(), 0);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM city"), QStringList{"0"});
    }

    void deliveryTypes_data() { DbFixture::addEngineRows(); }
    void deliveryTypes()
    {
        MASTER_FIXTURE(db);
        QCOMPARE(DeliveryTypeModel::instance()->rowCount(), 0);
        MasterFixture::resetModels();

        QVERIFY(db.exec("INSERT INTO delivery_type (id, name, version) VALUES (3, 'Kurir', 4), (2, 'Pošta', NULL), "
                        "(1, 'Lično', 1)"));
        LogCapture log;
        DeliveryTypeModel *types = DeliveryTypeModel::instance();
        QVERIFY(log.contains(QtDebugMsg, "\"DeliveryTypeModel\" Učitavanje nacina isporuke..."));
        QCOMPARE(ids(types), (QList<int>{1, 2, 3}));
        QCOMPARE(types->columnCount(), 3);
        // Row 1 holds id 2, which was inserted between 3 and 1.
        QCOMPARE(types->data(types->index(1, 0)), QVariant(2));
        QCOMPARE(types->data(types->index(1, 1)).toString(), QStringLiteral("Pošta"));
        QCOMPARE(types->data(types->index(1, 2)), QVariant(0)); // NULL version
        QCOMPARE(types->data(types->index(2, 2)), QVariant(4));
        const QImage icon = resource(":/RES/Delivery.png");
        QVERIFY(!icon.isNull());
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                QCOMPARE(imageOf(types->data(types->index(row, column), Qt::DecorationRole)), icon);
        // Only the display and decoration roles are answered for this cell; asking for an edit
        // value gives nothing.
        QVERIFY(!types->data(types->index(0, 1), Qt::EditRole).isValid());

        // The server's rows with replace: 2 is gone, 3 renamed, 4 new.
        QVERIFY(QMetaObject::invokeMethod(types, "update", Q_ARG(QJsonArray, jsonArray(R"([
            {"id": 1, "name": "Lično", "version": 1},
            {"id": 3, "name": "Brza pošta", "version": 5},
            {"id": 4, "name": "Dostava", "version": 1}])")), Q_ARG(bool, true)));
        QCOMPARE(types->commitErrors, 0);
        // Id 2 is absent from the array, and with replace set a missing id means deletion.
        QCOMPARE(ids(types), (QList<int>{1, 3, 4}));
        QCOMPARE(db.cli("SELECT id, name, version FROM delivery_type ORDER BY id"),
                 (QStringList{"1|Lično|1", "3|Brza pošta|5", "4|Dostava|1"}));
        QVERIFY(!types->rowsById.value(2));
    }

    void failedLoadKeepsModelsEmpty()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The tables must go before the first instance() call, because that call does the reading.
        QVERIFY(db.exec("DROP TABLE address; DROP TABLE city; DROP TABLE delivery_type"));
        // Has to exist before the models are first used, or the messages of the failed loads would
        // be missed.
        LogCapture log;
        QCOMPARE(CityModel::instance()->rowCount(), 0);
        QCOMPARE(DeliveryTypeModel::instance()->rowCount(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja gradova iz baze"));
        QVERIFY(log.contains(QtCriticalMsg, "\"DeliveryTypeModel\" Greska ucitavanja nacina isporuke iz baze"));
        // A lookup after a failed load finds nothing, just as in an empty model.
        QVERIFY(!DeliveryTypeModel::instance()->rowsById.value(1));
    }
};

// The generated main() creates the GUI application object that QPixmap needs, which imageOf() and
// resource() depend on.
QTEST_MAIN(TestPlaces)
#include "tst_places.moc"
