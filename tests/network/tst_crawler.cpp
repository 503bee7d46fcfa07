// The hotel-site crawler on its own schema `hotel_crawler`, created on the
// test command's throw-away MariaDB; pages come from small fixtures.
#include "BookingComCrawler.h"
#include "LogCapture.h"
#include "TestEnv.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Prefix of the fixture keys as well as the crawler's site address, so the addresses the crawler
// asks for can be looked up in the map unchanged.
const QString site = QStringLiteral("http://site.test");

// Maps full page addresses to page bodies. Addresses without an entry come back from `value()` as
// an empty array, so a page left out here behaves like one with no content; Serbia's landmark page
// is such a case.
QMap<QString, QByteArray> fixturePages()
{
    QMap<QString, QByteArray> pages;
    // Montenegro is linked twice on purpose: the walk counts three country links but stores two
    // countries.
    pages[site + "/destination.html"] =
        "<h4>Europe</h4><ul class=\"flatList\"><li><a href=\"/destination/country/me.html\">Montenegro</a></li>"
        "<li><a href=\"/destination/country/rs.html\">Serbia</a></li>"
        "<li><a href=\"/destination/country/me.html\">Montenegro</a></li></ul><div>kraj</div>";
    // Four comma-separated numbers in a script are the form in which coordinates are found.
    // Serbia's page below has none, so the test expects the missing-coordinates message for Serbia
    // alone.
    pages[site + "/country/me.html"] = "<script>b_map_google_bounding_box = '18.4,41.8,20.3,43.5';</script>";
    pages[site + "/country/rs.html"] = "<p>bez mape</p>";
    pages[site + "/destination/country/me.html"] =
        "<a href=\"/destination/city/me/kotor.html\">Kotor</a>"
        "<h3 class=\"t\"> Popular regions in Montenegro</h3><a href=\"/region/me/boka.html\">Boka</a>"
        "<a href=\"/airport/me/tgd.html\">Podgorica Airport</a>"
        // No "." after the code: the link cannot be read and is passed over.
        "<a href=\"/airport/me/broken";
    // The bold text in front of a link becomes that landmark's group: Mogren is stored under
    // Beaches, Kanli kula under Forts.
    pages[site + "/destination/landmark/me.html"] =
        "<b>Beaches</b><a href=\"/landmark/me/mogren.html\">Mogren</a><b>Forts</b>"
        "<a href=\"/landmark/me/kanli.html\">Kanli kula</a>";
    // The two `vila` links differ only in the case of the country and must end as one row. The
    // last hotel link has no text and no closing tag, and no row is expected for it.
    pages[site + "/destination/city/me/kotor.html"] =
        "<a href=\"/place/me/dobrota.html\">Dobrota</a><a href=\"/district/me/stari-grad.html\">Stari grad</a>"
        "<a href=\"/hotel/me/vila.html\">Vila</a><a href=\"/hotel/ME/vila.html\">Vila opet</a>"
        "<a href=\"/hotel/me/bez-imena.html\">";
    return pages;
}

// Facility names are built as heading, colon, item. The items carry the awkward cases: a tag and a
// line break inside the text give `Besplatan parking`, the quotes around WiFi are dropped, and the
// unclosed `<i` is cut off to leave `kabl`.
const QByteArray hotelPage =
    "<script>hotel_name = 'Vila';</script>"
    "<div class=\"facilitiesChecklistSection\" id=\"a\"><h5>Parking</h5><ul><li class=\"x\"><b>Besplatan</b>\n  parking</li>"
    "<li>Garaža</li></ul></div>"
    "<div class=\"facilitiesChecklistSection\"><h5>Internet</h5><ul><li>\"WiFi\"</li><li>kabl <i</li></ul></div>";

// Runs the statement on the default connection and turns each row into one string, such as
// `7769|me|Montenegro|Europe`. NULL reads as an empty field, and a statement that fails gives an
// empty list. Rows keep the order of the result, so a comparison of several rows needs an ORDER
// BY.
QStringList rows(const QString &sql)
{
    QStringList out;
    QSqlQuery query(sql);
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields.append(query.value(i).toString());
        out.append(fields.join('|'));
    }
    return out;
}

} // namespace

// The slots run in the order they are declared and share one database, so they build on each
// other. The walk expects Europe to be the sole continent, which holds only before the next test
// adds another, and the facilities test relies on a row the walk inserts.
class TestCrawler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_MYSQL();
        // Starts as a failure value, so a run that leaves it untouched does not pass the check
        // below.
        int code = -1;
        QFile schema(TestEnv::sourceFile("network/sql/hotel_crawler.sql"));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        // The DROP goes in front of the schema script so that tables left by an interrupted run
        // cannot mix with the new ones.
        TestEnv::run("mariadb", TestEnv::mariadbClientArgs(), "DROP DATABASE IF EXISTS `hotel_crawler`;\n" + schema.readAll(), &code);
        QCOMPARE(code, 0);
        // No connection name is given, which makes this the default connection; the queries in
        // these tests are built without naming a database and therefore use it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL");
        db.setHostName(TestEnv::mysqlHost());
        db.setPort(TestEnv::mysqlPort());
        db.setUserName(TestEnv::mysqlUser());
        db.setPassword(TestEnv::mysqlPassword());
        db.setDatabaseName("hotel_crawler");
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    }

    void cleanupTestCase()
    {
        // Qt runs this slot even when `initTestCase` failed or was skipped, so the server has to
        // be checked for again before the client is started.
        if (TestEnv::hasMysql())
            TestEnv::run("mariadb", TestEnv::mariadbClientArgs(), "DROP DATABASE IF EXISTS `hotel_crawler`;");
    }

    void countryNumbers()
    {
        // The number is the character codes of the two capital letters side by side: M is 77 and E
        // is 69, giving 77 * 100 + 69 = 7769. Lower case gives the same number, and `countryCode`
        // splits it back into capitals.
        QCOMPARE(BookingComCrawler::countryNumber("ME"), 7769);
        QCOMPARE(BookingComCrawler::countryNumber("me"), 7769);
        QCOMPARE(BookingComCrawler::countryNumber("RS"), 8283);
        QCOMPARE(BookingComCrawler::countryCode(7769), QString("ME"));
        QCOMPARE(BookingComCrawler::countryCode(8283), QString("RS"));
    }

    void walkRecordsWhatItRecognises()
    {
        // Id 5 is picked up later by `facilitiesFromHotelPages`, where this name must keep it
        // while names missing from the table show 0.
        QSqlQuery("INSERT INTO facility (id, booking_name) VALUES (5, 'Parking:Garaža')");
        const QMap<QString, QByteArray> pages = fixturePages();
        QStringList asked;
        BookingComCrawler crawler;
        crawler.setObjectName("crawler");
        crawler.setSiteAddress(site);
        // Stands in for the network: each address is noted before the lookup, so `asked` also
        // holds addresses that have no fixture. The lambda refers to local variables, which must
        // live until the crawl is over.
        crawler.setPageSource([&](const QString &url) {
            asked.append(url);
            return pages.value(url);
        });
        LogCapture log;
        crawler.crawlEarth();

        // Countries are counted per link, the repeated Montenegro included, so this is 3 although
        // the table below holds two.
        QCOMPARE(crawler.countriesFound(), qint64(3));
        QCOMPARE(crawler.citiesFound(), qint64(2));
        QCOMPARE(crawler.hotelsFound(), qint64(4));
        QVERIFY(log.contains(QtCriticalMsg, "Serbia nisu pronadjene koordinate"));
        QVERIFY(!log.contains(QtCriticalMsg, "Montenegro nisu pronadjene"));
        QVERIFY(log.contains(QtDebugMsg, "Prepoznato ukupno  3  drzava,  2 gradova,  0 / 4  hotela, "));

        QCOMPARE(rows("SELECT name FROM continent"), QStringList{"Europe"});
        // The code is stored in lower case as the link writes it, while the id comes from the
        // capitals: RS becomes 8283.
        QCOMPARE(rows("SELECT c.id, c.code, c.name, k.name FROM country c JOIN continent k ON k.id = c.continent_id ORDER BY c.id"),
                 (QStringList{"7769|me|Montenegro|Europe", "8283|rs|Serbia|Europe"}));
        // One row per key: the repeated country and the hotel whose link
        // writes its country in capitals are saved once.
        QCOMPARE(rows("SELECT CHAR(`type` USING utf8), code, country_id, name, `group`, latitude IS NULL FROM location ORDER BY `type`, code"),
                 (QStringList{"A|tgd|7769|Podgorica Airport|Airport|1",
                              "D|me|7769|Montenegro|Europe|1",
                              "D|rs|8283|Serbia|Europe|1",
                              "G|kotor|7769|Kotor|City|1",
                              "H|vila|7769|Vila|Hotels|1",
                              "M|dobrota|7769|Dobrota|Places|1",
                              "O|stari-grad|7769|Stari grad|Districts|1",
                              "R|boka|7769|Boka|Popular regions|1",
                              "Z|kanli|7769|Kanli kula|Forts|1",
                              "Z|mogren|7769|Mogren|Beaches|1"}));
        // Serbia has neither coordinates nor a landmark fixture, so this shows that a country
        // without a position is still walked further.
        QVERIFY(asked.contains(site + "/destination/landmark/rs.html"));
        // The key is the type letter, the country in capitals and the code from the link: H, ME,
        // vila. Writing the country in capitals is what lets `/hotel/me/` and `/hotel/ME/` meet in
        // one key.
        QVERIFY(BookingComCrawler::locations().contains("HMEvila"));
    }

    void valuesAreBoundNeverSpliced()
    {
        BookingComCrawler crawler;
        // Pasted into a double-quoted SQL literal, this name would end the literal and begin a
        // second statement. As a bound value it is plain text, which the read-back below confirms
        // character by character.
        const QString name = "Oceania\"); DROP TABLE country; --";
        const int id = crawler.getContinent(name);
        QVERIFY(id > 0);
        // Asking again for a known name returns the existing id instead of adding another row.
        QCOMPARE(crawler.getContinent(name), id);
        // Both kinds of quotes are in the name, so neither quoting style could carry it unescaped.
        // The expected number is 90 * 100 + 90 = 9090.
        QCOMPARE(crawler.checkCountry("zz", "Zemlja \"x\" 'y'", id), BookingComCrawler::countryNumber("zz"));
        QCOMPARE(rows("SELECT name FROM country WHERE code = 'zz'"), QStringList{"Zemlja \"x\" 'y'"});
        QCOMPARE(rows(QString("SELECT name FROM continent WHERE id = %1").arg(id)), QStringList{name});
        // A second crawler knows the country from the table.
        BookingComCrawler again;
        again.loadCountries();
        QCOMPARE(again.codes().value("zz"), BookingComCrawler::countryNumber("zz"));
    }

    void facilitiesFromHotelPages()
    {
        BookingComCrawler crawler;
        crawler.setObjectName("crawler");
        // Has to come before parsing: it brings in the ids of stored facilities, without which
        // `Parking:Garaža` would not be known as 5.
        crawler.loadFacilities();
        // A page with neither a hotel name nor facility sections must leave the count alone.
        crawler.parseHotel("<p>nije hotel</p>");
        QCOMPARE(crawler.hotelsParsed(), qint64(0));
        crawler.parseHotel(hotelPage);
        QCOMPARE(crawler.hotelsParsed(), qint64(1));
        QCOMPARE(crawler.facilities(), (QMap<QString, int>{{"Internet:WiFi", 0}, {"Internet:kabl", 0},
                                                          {"Parking:Besplatan parking", 0}, {"Parking:Garaža", 5}}));
        LogCapture log;
        crawler.listFacilities();
        QVERIFY(log.contains("Parking:Garaža  # 5"));
    }

    void cachePassesReadEveryRowBounded()
    {
        QSqlQuery insert;
        QVERIFY(insert.prepare("INSERT INTO cache (url, data) VALUES (?, ?)"));
        // The first row alone should count as a hotel. The second holds the same page under a city
        // address, the third has no data. `qCompress` puts the unpacked size in four bytes before
        // the packed data; the last row swaps those for ffffffff, a claim of 4294967295 bytes.
        const QList<QPair<QString, QByteArray>> cached{
            {site + "/hotel/me/vila.html", qCompress(hotelPage)},
            {site + "/city/me/kotor.html", qCompress(hotelPage)},
            {site + "/hotel/me/prazno.html", QByteArray()},
            // Claims 4 GB: not unpacked.
            {site + "/hotel/me/bomba.html", QByteArray::fromHex("ffffffff") + qCompress("x").mid(4)}};
        // One prepared statement serves all four rows; values are bound by position, address
        // first, and each `exec` starts the positions afresh.
        for (const auto &row : cached) {
            insert.addBindValue(row.first);
            insert.addBindValue(row.second);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        // More than one page of 1000 rows.
        QVERIFY(QSqlQuery().exec("INSERT INTO cache (url, data) SELECT CONCAT('/x/', seq), NULL FROM seq_1_to_1200"));

        BookingComCrawler crawler;
        crawler.setObjectName("crawler");
        LogCapture log;
        log.setQuiet(true);
        // Called by name through the meta-object, which fails if no invokable method has that
        // name. Caller and object share a thread, so the pass is finished when the call returns.
        QVERIFY(QMetaObject::invokeMethod(&crawler, "parseCache"));
        QCOMPARE(crawler.hotelsParsed(), qint64(1));
        // Absent data and data that claims too large a size end in the same message, and neither
        // stops the pass.
        QVERIFY(log.contains(QtCriticalMsg, "!Empty  " + site + "/hotel/me/prazno.html"));
        QVERIFY(log.contains(QtCriticalMsg, "!Empty  " + site + "/hotel/me/bomba.html"));
        // The 4 rows bound above plus 1200 generated ones make 1204, so reaching this number means
        // reading beyond the first 1000.
        QVERIFY(log.contains(QtDebugMsg, "1204 Links found"));
        QCOMPARE(log.count(QtDebugMsg, "Loaded objects..."), 3);

        // Both passes log the same total; without clearing, the line from `parseCache` would
        // satisfy the check meant for `findAllLinkTypes`.
        log.clear();
        crawler.findAllLinkTypes();
        QCOMPARE(crawler.hotelsParsed(), qint64(1));
        QVERIFY(log.contains(QtDebugMsg, "1204 Links found"));
    }

    void hotelCountLogsProgress()
    {
        // With 250 rows one percent is 2.5 rows, so a line per row would be told apart from a line
        // per percent. The total of 250 also relies on the earlier tests leaving this table empty.
        QVERIFY(QSqlQuery().exec("INSERT INTO hotel (name) SELECT CONCAT('h', seq) FROM seq_1_to_250"));
        BookingComCrawler crawler;
        crawler.setObjectName("crawler");
        LogCapture log;
        log.setQuiet(true);
        crawler.loadHotels();
        QVERIFY(log.contains(QtDebugMsg, "250 Hotels found"));
        // Once per whole percent, counting down from 99 to 0.
        QCOMPARE(log.count(QtDebugMsg, "Loading hotels..."), 101);
        QVERIFY(log.contains(QtDebugMsg, "Loading hotels... 99"));
        QVERIFY(log.contains(QtDebugMsg, "Loading hotels... 0"));
    }
};

QTEST_MAIN(TestCrawler)
#include "tst_crawler.moc"
